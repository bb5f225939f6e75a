// Loading the SDL2_mixer backend from its module, libhall_soundsdl.so.
#include "SoundSdlModule.h"

#include <dlfcn.h>

// Opens the shared library, looks up its C factory function and hands the caller ownership of the
// backend it makes; the module is never closed, because the backend's code lives in it.
std::unique_ptr<ISoundBackend> LoadSdlSoundBackend(const std::string& path, std::string* error)
{
    using Create = ISoundBackend* (*)();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto create = module ? reinterpret_cast<Create>(dlsym(module, "CreateSdlSoundBackend")) : nullptr;
    if (!create) {
        const char* why = dlerror();
        *error = path + ": " + (why ? why : "no CreateSdlSoundBackend");
        return nullptr;
    }
    return std::unique_ptr<ISoundBackend>(create());
}
