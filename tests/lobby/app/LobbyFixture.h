// A fixture program folder for the lobby: configuration, the word module and test UI packages.
#pragma once

#include "tools/skingen/DefaultSkin.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace lobbytest {

// The ten objects, in their order, as the test package reports them.
inline const char* kObjectLine = "CLuaLog = objects: Quarn.LuaListener,Quarn.UserRecord,Quarn.Login,Quarn.Log,Quarn.Me,"
                                 "Quarn.Downloader,Quarn.Speaker,Quarn.Bank,Quarn.Mall,Quarn.Lottery";
inline const char* kLotteryLine = "CLuaLog = lottery loaded";

inline void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Random cipher settings for the folder's "deploy.ini", so the main window can make its pool.
inline std::string DeploymentFile()
{
    std::random_device random;
    auto hex = [&](int digits) {
        std::string text;
        for (int i = 0; i < digits; ++i)
            text.push_back("0123456789abcdef"[random() % 16]);
        return text;
    };
    return "[cipher]\nkey=" + hex(64) + "\niv=" + hex(32) + "\n[login]\ndigestsuffix=@abcdefghij\n";
}

// Fills folder (ending in "/"): the built word module and list unless told, the skin, the
// deployment settings, the configuration with the given lobby avatar count, and the packages
// asked for.
inline void FillProgramFolder(const std::string& folder, const std::string& built, bool wordModule, int lobbyLogoCount,
                              bool newLobby, bool lottery)
{
    namespace fs = std::filesystem;
    if (wordModule) {
        fs::copy_file(built + "/liblexguard.so", folder + "liblexguard.so", fs::copy_options::overwrite_existing);
        fs::copy_file(built + "/lexguard.txt", folder + "lexguard.txt", fs::copy_options::overwrite_existing);
    }
    WriteDefaultSkin(folder + "resource/");
    Write(folder + "deploy.ini", DeploymentFile());
    Write(folder + "baseconfig.dat", "config = { lobbyversion = \"1.0.0.1\" }\n");
    Write(folder + "stringtable.dat",
          "config = { areaid = 7, hall = { title = \"测试大厅\" }, lobbylogocount = " + std::to_string(lobbyLogoCount) +
              ", vipclientlogocount = 1 }\n");
    if (newLobby) {
        Write(folder + "XAR/NewLobby/onload.lua", R"(
local names = {"Quarn.LuaListener", "Quarn.UserRecord", "Quarn.Login", "Quarn.Log", "Quarn.Me",
               "Quarn.Downloader", "Quarn.Speaker", "Quarn.Bank", "Quarn.Mall", "Quarn.Lottery"}
local found = {}
for i, name in ipairs(names) do
    if GetObject(name) then found[#found + 1] = name end
end
GetObject("Quarn.Log"):LOGI("objects: " .. table.concat(found, ","))
)");
    }
    if (lottery)
        Write(folder + "XAR/Lottery/onload.lua", "GetObject(\"Quarn.Log\"):LOGI(\"lottery loaded\")\n");
}

// Everything the lobby logged today in the folder (all of its log files).
inline std::string ReadLogs(const std::string& folder)
{
    std::string all;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder + "log", error);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file())
            all += Read(it->path().string());
    }
    return all;
}

}  // namespace lobbytest
