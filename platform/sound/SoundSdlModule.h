// Loading the SDL2_mixer backend from its module, libhall_soundsdl.so.
#pragma once

#include "SoundBackend.h"

#include <memory>
#include <string>

// The module's file name.
inline constexpr const char* kSoundSdlModule = "libhall_soundsdl.so";

// A new backend from the module at the path (it stays loaded); null, with *error saying why, when
// the module cannot be loaded. Safe from any thread; logs nothing (a program may call it before its
// log runs).
std::unique_ptr<ISoundBackend> LoadSdlSoundBackend(const std::string& path, std::string* error);
