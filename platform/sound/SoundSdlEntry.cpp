// The entry of libhall_soundsdl.so: the SDL2_mixer backend, made for the program that loaded it.
#include "SoundSdl.h"

extern "C" __attribute__((visibility("default"))) ISoundBackend* CreateSdlSoundBackend()
{
    return new CSoundSdl;
}
