// One module of the update manifest: identity, paths, version and what the updater reported.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Texts are GBK as stored in the manifest.
struct UpdateModuleRecord {
    std::string key;  // "Lobby" for the lobby package, a game's short name otherwise
    std::string name;  // display name
    std::string type;
    std::string desc;
    std::string localpath;  // install folder, relative to the program folder
    std::string netpath;  // download path, relative to the update server's address
    std::string temppath;  // download folder
    int32_t needsUpdate = 0;
    int32_t finished = 0;  // set when the updater reported a status for the record
    int32_t status = 3;  // 3 until a status arrives, then 0 success, 1 failed, 2 cancelled (or kUpdateInterrupted)
    std::string statusText;
    std::string version;
    std::string checksum;
    std::vector<std::pair<std::string, std::string>> compatible;  // (version, checksum), carried only
};
