// Reads configuration files written as Lua chunks and answers lookups by dotted path.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_set>
#include <string>
#include <vector>

struct lua_State;

// One private script state into which configuration files are run. The state has only the
// base, string, table and math libraries, without the base functions that load code
// (dofile, loadfile, load, loadstring); precompiled chunks are refused. Numbers are read and
// written in the "C" locale whatever the process locale is. Each file runs under an instruction
// budget and the state's memory is capped (see LuaSandbox.h).
// Not shared between threads: the owner serialises every call.
class CLuaConfig {
public:
    CLuaConfig();
    ~CLuaConfig();
    CLuaConfig(const CLuaConfig&) = delete;
    CLuaConfig& operator=(const CLuaConfig&) = delete;

    // Runs the file; false when it is missing, does not compile or fails while it runs (what it
    // assigned before the failure stays). Later files see and may overwrite earlier globals.
    bool LoadFile(const std::string& path);
    // Instructions one LoadFile may run before it fails like a broken file (0: no limit).
    void SetInstructionBudget(int64_t budget) { m_instructionBudget = budget; }

    // Live lookups by dotted path ("config.hall.title"); empty parts are dropped. The value must
    // have the asked type: numbers are not read as texts or texts as numbers. out is written
    // only on success, except that GetString empties it first.
    bool GetInt(const std::string& path, int32_t* out);
    bool GetBool(const std::string& path, bool* out);
    bool GetString(const std::string& path, std::string* out);

    // Empties both caches and fills them from the global table name: every string under its
    // dotted key in the text cache, every number (fraction dropped) and boolean (0 or 1) in the
    // integer cache. True also when the global is missing or not a table; false, with both caches
    // empty, when the copies would pass the state's memory cap (a text under many keys).
    bool LoadTable(const std::string& name);
    // Exact lookups of a full dotted key in the caches; out is untouched on a miss.
    bool GetCachedInt(const std::string& key, int32_t* out) const;
    bool GetCachedString(const std::string& key, std::string* out) const;

private:
    // The text form of the value at the end of a non-empty path, when it has the type.
    bool FindValue(const std::vector<std::string>& parts, int type, std::string* valueText);
    // False once what the caches hold would pass room (bytes left, lowered as they fill).
    bool FlattenTable(const std::string& prefix, std::unordered_set<const void*>& visited, size_t* room);
    void PushGlobal(const std::string& name);

    std::map<std::string, std::string> m_stringCache;
    std::map<std::string, int32_t> m_intCache;
    lua_State* m_state;
    int64_t m_instructionBudget;
};
