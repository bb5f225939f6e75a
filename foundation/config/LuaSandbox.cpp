// The restricted Lua state that runs configuration files, game files and interface scripts.
#include "LuaSandbox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace LuaSandbox {
namespace {

// The budget hook runs once per this many instructions of each thread.
constexpr int kHookStep = 1000;

// What the allocator and the hook know of one state; the allocator's user data.
struct StateData {
    size_t used = 0;
    size_t limit = 0;
    int64_t remaining = 0;
    bool limited = false;
    bool exhausted = false;
};

StateData* DataOf(lua_State* state)
{
    void* data = nullptr;
    lua_getallocf(state, &data);
    return static_cast<StateData*>(data);
}

// Counts the state's bytes and refuses growth past the limit. The state's own block is the
// first allocation and the last release, so the data goes with it.
void* Allocate(void* userData, void* block, size_t oldSize, size_t newSize)
{
    StateData* data = static_cast<StateData*>(userData);
    if (newSize == 0) {
        std::free(block);
        data->used -= oldSize;
        if (data->used == 0)
            delete data;
        return nullptr;
    }
    if (newSize > oldSize && newSize - oldSize > data->limit - data->used)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown)
        data->used = data->used - oldSize + newSize;
    return grown;
}

void BudgetHook(lua_State* state, lua_Debug*)
{
    StateData* data = DataOf(state);
    if (!data->limited)
        return;
    if (!data->exhausted) {
        // A thread left firing at every instruction by an earlier exhaustion goes back to the step.
        if (lua_gethookcount(state) != kHookStep) {
            lua_sethook(state, BudgetHook, LUA_MASKCOUNT, kHookStep);
            data->remaining -= 1;
        } else {
            data->remaining -= kHookStep;
        }
        if (data->remaining > 0)
            return;
        data->exhausted = true;
    }
    // From now on every instruction of this thread raises again, so a pcall inside the script
    // only delays the end by the instructions of its own handler.
    lua_sethook(state, BudgetHook, LUA_MASKCOUNT, 1);
    luaL_error(state, "instruction budget exhausted");
}

// The class that closes a set at p ('[' already passed), or the pattern's end.
size_t SkipSet(const char* pattern, size_t length, size_t p)
{
    if (p < length && pattern[p] == '^')
        ++p;
    // The first character of a set is literal, even ']'.
    do {
        if (p >= length)
            return length;
        if (pattern[p] == '%' && p + 1 < length)
            ++p;
        ++p;
    } while (p < length && pattern[p] != ']');
    return p < length ? p + 1 : length;
}

// How deep the matcher may nest for the pattern: one level for each capture bracket and each
// item followed by '?', '*', '+' or '-'; counts up, never down, where the pattern is unusual.
int PatternDepth(const char* pattern, size_t length)
{
    int depth = 0;
    size_t p = (length > 0 && pattern[0] == '^') ? 1 : 0;
    while (p < length) {
        const char c = pattern[p];
        if (c == '(' || c == ')') {
            ++depth;
            ++p;
            continue;
        }
        size_t end;
        if (c == '%' && p + 1 < length) {
            const char next = pattern[p + 1];
            if (next == 'b') {
                p += 4;
                continue;
            }
            if (next == 'f') {
                p += 2;
                if (p < length && pattern[p] == '[')
                    p = SkipSet(pattern, length, p + 1);
                continue;
            }
            end = p + 2;
        } else if (c == '[') {
            end = SkipSet(pattern, length, p + 1);
        } else {
            end = p + 1;
        }
        if (end < length && std::strchr("?*+-", pattern[end]) != nullptr) {
            ++depth;
            ++end;
        }
        p = end;
    }
    return depth;
}

// string.find, match, gmatch and gsub: checks the pattern, then calls the library's function
// (upvalue 1) with the same arguments.
int GuardedPatternCall(lua_State* state)
{
    size_t length = 0;
    const char* pattern = lua_type(state, 2) == LUA_TSTRING || lua_type(state, 2) == LUA_TNUMBER
                              ? lua_tolstring(state, 2, &length)
                              : nullptr;
    if (pattern && PatternDepth(pattern, length) > kPatternDepthLimit)
        return luaL_error(state, "pattern too complex");
    const int count = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, count, LUA_MULTRET);
    return lua_gettop(state);
}

void GuardPatternFunction(lua_State* state, const char* name)
{
    lua_getfield(state, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    lua_getfield(state, -1, name);
    lua_pushcclosure(state, GuardedPatternCall, 1);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}

void OpenLibrary(lua_State* state, lua_CFunction open, const char* name)
{
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

} // namespace

lua_State* NewState(size_t memoryLimit)
{
    StateData* data = new StateData;
    data->limit = memoryLimit;
    lua_State* state = lua_newstate(Allocate, data);
    if (!state) {
        if (data->used == 0)
            delete data;
        return nullptr;
    }
    lua_atpanic(state, [](lua_State* panicking) -> int {
        // Only reached by an error outside any protected call: a fault of the host code.
        const char* message = lua_tostring(panicking, -1);
        std::fprintf(stderr, "Lua panic: %s\n", message ? message : "?");
        std::abort();
    });
    lua_sethook(state, BudgetHook, LUA_MASKCOUNT, kHookStep);
    return state;
}

void OpenLibraries(lua_State* state)
{
    OpenLibrary(state, luaopen_base, "");
    OpenLibrary(state, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(state, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(state, luaopen_math, LUA_MATHLIBNAME);
    for (const char* name : {"dofile", "loadfile", "load", "loadstring", "require", "module"}) {
        lua_pushnil(state);
        lua_setfield(state, LUA_GLOBALSINDEX, name);
    }
    for (const char* name : {"find", "match", "gmatch", "gsub"})
        GuardPatternFunction(state, name);
}

int PCall(lua_State* state, int argumentCount, int resultCount, int64_t budget)
{
    CBudgetScope scope(state, budget);
    const int result = lua_pcall(state, argumentCount, resultCount, 0);
    // The library never collects when an allocation fails: what the failed call left unreachable
    // would keep later calls at the cap.
    if (result == LUA_ERRMEM)
        lua_gc(state, LUA_GCCOLLECT, 0);
    return result;
}

CBudgetScope::CBudgetScope(lua_State* state, int64_t budget) : m_state(state)
{
    StateData* data = DataOf(state);
    m_previousRemaining = data->remaining;
    m_previousLimited = data->limited;
    data->remaining = budget;
    data->limited = budget != kUnlimited;
    data->exhausted = false;
}

CBudgetScope::~CBudgetScope()
{
    StateData* data = DataOf(m_state);
    data->remaining = m_previousRemaining;
    data->limited = m_previousLimited;
    data->exhausted = false;
    lua_sethook(m_state, BudgetHook, LUA_MASKCOUNT, kHookStep);
}

} // namespace LuaSandbox
