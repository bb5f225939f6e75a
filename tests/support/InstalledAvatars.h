// The avatars and room figures the build installed in its program folder, loaded by the lobby's preloader.
#pragma once

#include <filesystem>
#include <string>

#include "foundation/base/SystemUtil.h"
#include "lobby/startup/AvatarPreloader.h"
#include "platform/draw/AvatarMap.h"
#include "tools/testkit/WinTestApp.h"

// Empties the shared avatar table and fills it from the program folder as the lobby does at
// start: "head/<n>.png" from 0 up to the first number without a file, then the room's pictures
// (the figures among them). The module path is the folder's meanwhile. The count of head
// pictures, or 0 when the loading did not finish.
inline int LoadInstalledAvatars(const std::string& programFolder)
{
    int heads = 0;
    while (std::filesystem::exists(programFolder + "head/" + std::to_string(heads) + ".png"))
        ++heads;
    const std::string before = GetModulePath();
    SetModulePath(programFolder);
    CAvatarMap::Instance().FreeAll();
    bool loaded = false;
    {
        CAvatarPreloader loader(heads);
        loaded = loader.Start() &&
            PumpUntil([] { return CAvatarMap::Instance().Find(CAvatarPreloader::kRoomIconNumber) != nullptr; });
    }
    SetModulePath(before);
    return loaded ? heads : 0;
}
