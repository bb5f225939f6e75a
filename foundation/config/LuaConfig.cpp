// Reads configuration files written as Lua chunks and answers lookups by dotted path.
#include "LuaConfig.h"

#include "ConfigChunk.h"
#include "FileBytes.h"
#include "LuaSandbox.h"
#include "foundation/base/Diagnostics.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unordered_set>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Tables are read only while the stack holds fewer than 18 values: with an empty stack, the
// global's own table and eight levels below it. LUA_MINSTACK (20) slots are always available.
constexpr int kStackLimit = 20;

// What one cached entry is charged beside its key and text: about a map node's own size.
constexpr size_t kCacheEntryCost = 64;

// The parts of a dotted path, empty ones dropped.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string FormatNumber(lua_Number number)
{
    int size = std::snprintf(nullptr, 0, "%f", number);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", number);
    return text;
}

int32_t ClampToInt32(long long value)
{
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// The integer part of a number's "%f" text (toward zero), held to the int32 range; "nan" and
// "inf" give 0.
int32_t IntegerOfText(const std::string& text)
{
    return ClampToInt32(std::strtoll(text.c_str(), nullptr, 10));
}

// The text a table entry is known by: a string key unchanged, a number key as "%d" of its integer.
bool KeyText(lua_State* state, int index, std::string* text)
{
    int type = lua_type(state, index);
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(state, index, &length);
        text->assign(bytes, length);
        return true;
    }
    if (type == LUA_TNUMBER) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%td", lua_tointeger(state, index));
        *text = buffer;
        return true;
    }
    return false;
}

// The value text of the stack top: boolean "%d", number "%f", string itself, others empty.
std::string ValueText(lua_State* state)
{
    switch (lua_type(state, -1)) {
    case LUA_TBOOLEAN:
        return lua_toboolean(state, -1) ? "1" : "0";
    case LUA_TNUMBER:
        return FormatNumber(lua_tonumber(state, -1));
    case LUA_TSTRING: {
        size_t length = 0;
        const char* bytes = lua_tolstring(state, -1, &length);
        return std::string(bytes, length);
    }
    default:
        return std::string();
    }
}

// False for a value type outside the nine Lua types, after the line the reader has always written.
bool KnownType(int type)
{
    if (type >= LUA_TNIL && type <= LUA_TTHREAD)
        return true;
    Diagnose("Lua GetList Err\n", Console::Output);
    return false;
}

}  // namespace

CLuaConfig::CLuaConfig() : m_state(LuaSandbox::NewState()), m_instructionBudget(LuaSandbox::kConfigBudget)
{
    if (!m_state)
        throw std::bad_alloc();
    // Configuration files only assign tables: nothing that loads code or reaches files.
    LuaSandbox::OpenLibraries(m_state);
}

CLuaConfig::~CLuaConfig()
{
    lua_close(m_state);
}

bool CLuaConfig::LoadFile(const std::string& path)
{
    ConfigChunk::CNumberLocale locale;
    std::string source;
    return ReadFileBytes(path, &source) &&
        ConfigChunk::Run(m_state, source, path, m_instructionBudget) == ConfigChunk::Outcome::Ran;
}

void CLuaConfig::PushGlobal(const std::string& name)
{
    lua_pushlstring(m_state, name.data(), name.size());
    lua_rawget(m_state, LUA_GLOBALSINDEX);
}

bool CLuaConfig::FindValue(const std::vector<std::string>& parts, int type, std::string* valueText)
{
    const int top = lua_gettop(m_state);
    PushGlobal(parts[0]);
    bool found = lua_type(m_state, -1) == (parts.size() == 1 ? type : LUA_TTABLE);
    // Each step leaves the entry's key and value on the stack, as reading the tree would.
    for (size_t i = 1; found && i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const int wanted = last ? type : LUA_TTABLE;
        found = false;
        if (lua_gettop(m_state) + 2 >= kStackLimit)
            break;
        lua_pushnil(m_state);
        std::string key;
        while (lua_next(m_state, -2) != 0) {
            int valueType = lua_type(m_state, -1);
            if (KnownType(valueType) && valueType == wanted && KeyText(m_state, -2, &key) && key == parts[i]) {
                found = true;
                break;
            }
            lua_pop(m_state, 1);
        }
    }
    if (found)
        *valueText = ValueText(m_state);
    lua_settop(m_state, top);
    return found;
}

bool CLuaConfig::GetInt(const std::string& path, int32_t* out)
{
    ConfigChunk::CNumberLocale locale;
    const std::vector<std::string> parts = Split(path, '.');
    std::string text;
    if (parts.empty() || !FindValue(parts, LUA_TNUMBER, &text))
        return false;
    *out = IntegerOfText(text);
    return true;
}

bool CLuaConfig::GetBool(const std::string& path, bool* out)
{
    ConfigChunk::CNumberLocale locale;
    const std::vector<std::string> parts = Split(path, '.');
    std::string text;
    if (parts.empty() || !FindValue(parts, LUA_TBOOLEAN, &text))
        return false;
    *out = text == "1";
    return true;
}

bool CLuaConfig::GetString(const std::string& path, std::string* out)
{
    ConfigChunk::CNumberLocale locale;
    out->clear();
    const std::vector<std::string> parts = Split(path, '.');
    return !parts.empty() && FindValue(parts, LUA_TSTRING, out);
}

bool CLuaConfig::LoadTable(const std::string& name)
{
    ConfigChunk::CNumberLocale locale;
    m_stringCache.clear();
    m_intCache.clear();
    const int top = lua_gettop(m_state);
    PushGlobal(name);
    bool held = true;
    if (lua_type(m_state, -1) == LUA_TTABLE) {
        std::unordered_set<const void*> visited{lua_topointer(m_state, -1)};
        size_t room = LuaSandbox::kDefaultMemoryLimit;
        held = FlattenTable(name, visited, &room);
    }
    lua_settop(m_state, top);
    if (!held) {
        m_stringCache.clear();
        m_intCache.clear();
    }
    return held;
}

bool CLuaConfig::FlattenTable(const std::string& prefix, std::unordered_set<const void*>& visited, size_t* room)
{
    if (lua_gettop(m_state) + 2 >= kStackLimit)
        return true;
    lua_pushnil(m_state);
    std::string key;
    while (lua_next(m_state, -2) != 0) {
        int type = lua_type(m_state, -1);
        if (KnownType(type) && KeyText(m_state, -2, &key)) {
            const std::string dotted = prefix + "." + key;
            // The state holds a text once however many keys name it; the caches hold a copy per
            // key, and every key whole: what they hold is charged to the state's memory cap.
            const size_t size = dotted.size() + kCacheEntryCost + (type == LUA_TSTRING ? lua_objlen(m_state, -1) : 0);
            if (type != LUA_TTABLE && size > *room) {
                lua_pop(m_state, 2);
                return false;
            }
            switch (type) {
            case LUA_TBOOLEAN:
                m_intCache[dotted] = lua_toboolean(m_state, -1) ? 1 : 0;
                *room -= size;
                break;
            case LUA_TNUMBER:
                m_intCache[dotted] = ConfigChunk::TruncateToInt32(lua_tonumber(m_state, -1));
                *room -= size;
                break;
            case LUA_TSTRING:
                m_stringCache[dotted] = ValueText(m_state);
                *room -= size;
                break;
            case LUA_TTABLE:
                // A table met again (a cycle, or one table under several keys) is read once, at
                // its first key: repeated tables would otherwise multiply the work per level.
                if (visited.insert(lua_topointer(m_state, -1)).second && !FlattenTable(dotted, visited, room)) {
                    lua_pop(m_state, 2);
                    return false;
                }
                break;
            default:
                break;
            }
        }
        lua_pop(m_state, 1);
    }
    return true;
}

bool CLuaConfig::GetCachedInt(const std::string& key, int32_t* out) const
{
    auto found = m_intCache.find(key);
    if (found == m_intCache.end())
        return false;
    *out = found->second;
    return true;
}

bool CLuaConfig::GetCachedString(const std::string& key, std::string* out) const
{
    auto found = m_stringCache.find(key);
    if (found == m_stringCache.end())
        return false;
    *out = found->second;
    return true;
}
