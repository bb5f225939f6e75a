// The sensitive-word module of the program folder, loaded at start-up and freed at the end.
#include "lobby/startup/SensitiveWordModule.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "lobby/startup/LobbyGlobals.h"

#include <dlfcn.h>

#include <string>

namespace {

// Holds the library's handle and publishes its function through SetSensitiveWordCheck, so users of
// the check do not handle the library; loading again while the handle is set changes nothing.
void* g_module = nullptr;

}  // namespace

bool LoadSensitiveWordModule()
{
    if (g_module)
        return true;
    std::string path = GetModulePath() + "liblexguard.so";
    g_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!g_module) {
        LogFormat(LOG_ERROR, "cannot load the sensitive-word module: %s", dlerror());
        return false;
    }
    SetSensitiveWordCheck(reinterpret_cast<SensitiveWordCheck>(dlsym(g_module, "HasSensitiveWord")));
    return true;
}

void FreeSensitiveWordModule()
{
    // Null is published before dlclose, so that later readers cannot get a pointer into unloaded
    // code.
    SetSensitiveWordCheck(nullptr);
    if (g_module)
        dlclose(g_module);
    g_module = nullptr;
}
