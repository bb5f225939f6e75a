// The updater's own files, as the built program folder's "Update.xml" lists them.
#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

// Copies "Update.xml" and every file and folder it lists from the built program folder into the
// folder (ending in "/"), where the lobby packs them from.
inline void InstallUpdaterFiles(const std::string& builtFolder, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::stringstream text;
    text << std::ifstream(builtFolder + "Update.xml").rdbuf();
    const std::string list = text.str();
    std::ofstream(folder + "Update.xml", std::ios::binary) << list;
    const std::regex item("<(File|Directory) Name=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), item); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[2];
        for (char& c : name)
            if (c == '\\')
                c = '/';
        const fs::path to = fs::path(folder) / name;
        fs::create_directories(to.parent_path());
        fs::copy(fs::path(builtFolder) / name, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}
