// The lobby's process-wide configuration: "baseconfig.dat" and "stringtable.dat" of the program folder.
#pragma once

#include <cstdint>
#include <string>

// One instance for the process, reached through static members. Load runs on the UI thread at
// start-up; every getter is safe from any thread (one lock guards the script state).
class CGlobalConfig {
public:
    // Loads both files; true whatever Load returned.
    static bool Init();
    // Runs "baseconfig.dat" for its five version texts and "stringtable.dat" into the reader every
    // getter asks. False, after the message box, when "stringtable.dat" cannot be run.
    static bool Load();

    // The number under the dotted key in "stringtable.dat"; the default when it is missing or not a number.
    static int32_t GetInt(const std::string& key, int32_t defValue);
    // The text under the dotted key; empty when it is missing or not a text.
    static std::string GetString(const std::string& key);
    // The site key's text followed directly by the path key's text.
    static std::string GetLink(const std::string& siteKey, const std::string& pathKey);

    // The five texts read from "baseconfig.dat".
    static std::string GetSyncAddress();
    static std::string GetLobbyVersion();
    static std::string GetUpdateVersion();
    static std::string GetStringTableAddress();
    static std::string GetStringTableVersion();
};
