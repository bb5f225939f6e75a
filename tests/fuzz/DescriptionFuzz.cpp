// A module description fetched from an update server, read as the lobby reads it.
#include "common/update/UpdateModule.h"
#include "common/update/VersionIni.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CUpdateModule module;
    if (module.ReadDescription(std::string(reinterpret_cast<const char*>(data), size))) {
        module.Covers(module.m_main.key);
        module.PendingCount();
        std::vector<ModuleUpdateResult> results;
        module.BuildResults(results);
    }
    return 0;
}
