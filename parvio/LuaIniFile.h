// The game client's configuration reader: a Lua file flattened into text and integer maps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>

struct lua_State;

// Runs a configuration file (config.ini, pun.ini) in the restricted script state of the
// configuration readers and copies every string and number found in its global tables under
// dotted keys ("resource.respath"). Lookups never consult the script again. Each load writes
// its own log next to the file (<path>.log). Used on one thread at a time (the UI thread).
class CLuaIniFile {
public:
    CLuaIniFile();
    virtual ~CLuaIniFile();
    CLuaIniFile(const CLuaIniFile&) = delete;
    CLuaIniFile& operator=(const CLuaIniFile&) = delete;

    // True when the script ran and its values were copied. Fails while the log of an earlier
    // load is still open (Close first).
    bool Load(const std::string& path);
    // Closes the script state and the log; the maps keep their values.
    void Close();

    // Each getter reads only its own map: a number is missing for GetString and a text for
    // GetInt. A missing key gives the default and, with logMissing, a line in the log.
    std::string GetString(const std::string& key, const std::string& defaultValue, bool logMissing);
    int32_t GetInt(const std::string& key, int32_t defaultValue, bool logMissing);
    // One line (the text and a line end) written through to the log.
    void WriteLog(const std::string& text);

    const std::map<std::string, std::string>& Strings() const { return m_strings; }
    const std::map<std::string, int32_t>& Numbers() const { return m_numbers; }
    const std::map<std::string, int32_t>& Functions() const { return m_functions; }

protected:
    // The number of values stored (texts and numbers).
    int32_t ReadGlobals();
    // Walks the table on the top of the stack under the key prefix.
    void ReadTable(const std::string& prefix);

private:
    // Loads and runs the file in the state; false (with its line) when it cannot.
    bool RunScript(const std::string& path);
    void LogMissing(const std::string& key);

    std::FILE* m_log = nullptr;
    lua_State* m_state = nullptr;
    bool m_loaded = false;
    bool m_ownsState = true;
    std::map<std::string, std::string> m_strings;
    std::map<std::string, int32_t> m_numbers;
    std::map<std::string, int32_t> m_functions;
    std::set<const void*> m_walked;  // tables walked during one load: each is read once
};
