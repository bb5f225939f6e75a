// The game client's configuration reader: a Lua file flattened into text and integer maps.
#include "LuaIniFile.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "foundation/base/MessageBoxHook.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/ConfigChunk.h"
#include "foundation/config/FileBytes.h"
#include "foundation/config/LuaSandbox.h"
#include "foundation/util/PathUtil.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// The globals the Lua libraries define themselves: never walked, even when a script replaced them.
const char kLibraryGlobals[] =
    "string,xpcall,package,tostring,print,os,unpack,require,getfenv,setmetatable,next,assert,tonumber,io,"
    "rawequal,collectgarbage,getmetatable,module,rawset,load,gcinfo,math,debug,pcall,newproxy,table,type,"
    "coroutine,_G,select,pairs,rawget,loadstring,ipairs,_VERSION,dofile,setfenv,error,loadfile";

// Nested tables deeper than this are not walked: the stack and the time stay bounded.
constexpr int kMaxDepth = 32;

// The explicit length keeps zero bytes inside a Lua string. lua_tolstring turns a number into a
// string in place, which would confuse lua_next if that number were a key, so callers check for
// LUA_TSTRING first.
std::string StackText(lua_State* state, int index)
{
    size_t length = 0;
    const char* bytes = lua_tolstring(state, index, &length);
    return std::string(bytes, length);
}

// Nesting is read off the dotted key: "resource" gives 0 and "resource.link" gives 1. A dot inside
// a key's own name counts as well, so the result can be higher than the real nesting but not
// lower.
int Depth(const std::string& prefix)
{
    int depth = 0;
    for (char c : prefix)
        depth += c == '.';
    return depth;
}

}  // namespace

CLuaIniFile::CLuaIniFile() = default;

CLuaIniFile::~CLuaIniFile()
{
    Close();
    m_strings.clear();
    m_numbers.clear();
    m_functions.clear();
}

// A failure after the log has opened leaves the log, and the script state if one was made, in
// place; Close must release them before another Load can succeed. The value maps are not emptied
// here, so a second load adds to them and overwrites equal keys.
bool CLuaIniFile::Load(const std::string& path)
{
    const std::string logPath = path + ".log";
    // The log of a load that was not closed is still open: this load cannot open its own.
    const bool stillOpen = m_log != nullptr;
    // No system call has failed on this path, so errno is given a value for the message below to
    // show.
    if (stillOpen)
        errno = EBUSY;
    else
        m_log = std::fopen(NativePath(logPath).c_str(), "we");  // close-on-exec: no child inherits it
    if (stillOpen || !m_log) {
        // Saved at once, because the calls below may change errno.
        const int error = errno;
        char text[1200];
        std::snprintf(text, sizeof text, "log file = %s open failed, id = %d!", logPath.c_str(), error);
        ShowMessageBoxA(text, nullptr);
        return false;
    }
    WriteLog("---Start Log---------------------");
    if (m_state)
        return false;
    m_state = LuaSandbox::NewState();
    if (!m_state) {
        WriteLog(" error loading Lua file.  ");
        return false;
    }
    LuaSandbox::OpenLibraries(m_state);
    if (!RunScript(path))
        return false;
    ConfigChunk::CNumberLocale locale;
    ReadGlobals();
    m_loaded = true;
    return true;
}

bool CLuaIniFile::RunScript(const std::string& path)
{
    ConfigChunk::CNumberLocale locale;
    std::string source;
    if (!ReadFileBytes(NativePath(path), &source)) {
        WriteLog("cannot open Lua file. ");
        return false;
    }
    // The chunk runs under the budget of configuration files: a script that loops fails.
    switch (ConfigChunk::Run(m_state, source, path, LuaSandbox::kConfigBudget)) {
    case ConfigChunk::Outcome::Ran:
        // Drops anything left on the stack, so ReadGlobals starts from an empty one.
        lua_settop(m_state, 0);
        return true;
    case ConfigChunk::Outcome::SyntaxError:
        WriteLog("syntax error in Lua file. ");
        return false;
    case ConfigChunk::Outcome::RunError:
        WriteLog("  error in pcall.  ");
        return false;
    // Both outcomes share the general message after the switch.
    case ConfigChunk::Outcome::Precompiled:
    case ConfigChunk::Outcome::LoadError:
        break;
    }
    WriteLog(" error loading Lua file.  ");
    return false;
}

// The pointers are set to null, so a second call, or the destructor after an explicit Close,
// releases nothing twice. The end line has to be written before fclose. Lookups still work from
// the maps afterwards, but missing keys are no longer logged.
void CLuaIniFile::Close()
{
    if (m_ownsState && m_state) {
        lua_close(m_state);
        m_state = nullptr;
    }
    m_loaded = false;
    if (m_log) {
        WriteLog("---End Log---------------------");
        std::fclose(m_log);
        m_log = nullptr;
    }
}

// Works in two passes: the first collects the names of global tables and functions, the second
// reads each table under its name. A global number or string outside a table is not stored:
// "volume = 5" is ignored, while "sound = { volume = 5 }" becomes "sound.volume".
int32_t CLuaIniFile::ReadGlobals()
{
    std::vector<std::string> skipList;
    SplitString(kLibraryGlobals, ',', &skipList);
    const std::set<std::string> skip(skipList.begin(), skipList.end());
    std::vector<std::string> tables;
    m_walked.clear();
    lua_pushnil(m_state);
    while (lua_next(m_state, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(m_state, -2) == LUA_TSTRING) {
            const std::string name = StackText(m_state, -2);
            if (!skip.count(name)) {
                if (lua_type(m_state, -1) == LUA_TTABLE)
                    tables.push_back(name);
                else if (lua_type(m_state, -1) == LUA_TFUNCTION)
                    m_functions[name] = 1;
            }
        }
        // Pops the value but leaves the key, which lua_next needs to find the next pair.
        lua_pop(m_state, 1);
    }
    for (const std::string& name : tables) {
        lua_getfield(m_state, LUA_GLOBALSINDEX, name.c_str());
        ReadTable(name);
        lua_pop(m_state, 1);
    }
    const int32_t values = static_cast<int32_t>(m_numbers.size() + m_strings.size());
    char line[256];
    std::snprintf(line, sizeof line, "%d functions & %d tables & %d values have loaded.",
                  static_cast<int>(m_functions.size()), static_cast<int>(tables.size()), values);
    WriteLog(line);
    return values;
}

// Leaves the stack as it found it. For resource = { link = { shop = "x" } } the call with
// "resource" meets a table, calls itself with "resource.link" and stores "resource.link.shop". A
// table reachable by two paths is stored under the first one met, and lua_next promises no order.
void CLuaIniFile::ReadTable(const std::string& prefix)
{
    // A table met again (a script whose tables refer to each other) is not walked twice.
    if (!m_walked.insert(lua_topointer(m_state, -1)).second || Depth(prefix) >= kMaxDepth ||
        !lua_checkstack(m_state, 4)) {
        WriteLog("err in read table = " + prefix + ": table already read or nested too deep");
        return;
    }
    lua_pushnil(m_state);
    while (lua_next(m_state, -2) != 0) {
        // Array entries end here: { 10, 20 } gives two log lines and no values.
        if (lua_type(m_state, -2) != LUA_TSTRING) {
            WriteLog("err in read table = " + prefix + ": unknown data type");
            lua_pop(m_state, 1);
            continue;
        }
        const std::string key = prefix + "." + StackText(m_state, -2);
        switch (lua_type(m_state, -1)) {
        case LUA_TNUMBER:
            m_numbers[key] = ConfigChunk::TruncateToInt32(lua_tonumber(m_state, -1));
            break;
        case LUA_TSTRING:
            m_strings[key] = StackText(m_state, -1);
            break;
        case LUA_TTABLE:
            // The nested table is on top, as the call expects, and is still there afterwards for
            // the pop below.
            ReadTable(key);
            break;
        default:
            // Booleans and functions inside a table land here: they are logged but not stored.
            WriteLog("err in read section = " + key +
                     ": no support type typename = " + lua_typename(m_state, lua_type(m_state, -1)));
            break;
        }
        lua_pop(m_state, 1);
    }
}

std::string CLuaIniFile::GetString(const std::string& key, const std::string& defaultValue, bool logMissing)
{
    auto found = m_strings.find(key);
    if (found != m_strings.end())
        return found->second;
    if (logMissing)
        LogMissing(key);
    return defaultValue;
}

int32_t CLuaIniFile::GetInt(const std::string& key, int32_t defaultValue, bool logMissing)
{
    auto found = m_numbers.find(key);
    if (found != m_numbers.end())
        return found->second;
    if (logMissing)
        LogMissing(key);
    return defaultValue;
}

void CLuaIniFile::LogMissing(const std::string& key)
{
    char line[1024];
    std::snprintf(line, sizeof line, "section = %s not found.", key.c_str());
    WriteLog(line);
}

void CLuaIniFile::WriteLog(const std::string& text)
{
    if (!m_log)
        return;
    // The text is an argument, not the format, so a percent sign in a key prints as it is.
    // Flushing each line keeps what was logged if the process dies.
    std::fprintf(m_log, "%s\n", text.c_str());
    std::fflush(m_log);
}
