// The restricted Lua state that runs configuration files, game files and interface scripts.
#include "LuaSandbox.h"

#include "LuaPatterns.h"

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

void Exhaust(lua_State* state, StateData* data);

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
    }
    Exhaust(state, data);
}

void OpenLibrary(lua_State* state, lua_CFunction open, const char* name)
{
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

// string.rep with its work charged to the budget (a repetition a step, a step for every 64 bytes
// made), so that a few instructions cannot keep the library's own loop going for seconds; an
// empty text or a count below 1 gives "" at once.
int BoundedRep(lua_State* state)
{
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const lua_Integer count = luaL_checkinteger(state, 2);
    if (count <= 0 || length == 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    const auto repeats = static_cast<uint64_t>(count);
    if (repeats > static_cast<uint64_t>(INT64_MAX) / length)
        return luaL_error(state, "string.rep: result too large");
    ChargeBudget(state, static_cast<int64_t>(repeats + repeats * length / 64));
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (uint64_t i = 0; i < repeats; ++i)
        luaL_addlstring(&buffer, text, length);
    luaL_pushresult(&buffer);
    return 1;
}

void Exhaust(lua_State* state, StateData* data)
{
    data->exhausted = true;
    // From now on every instruction of this thread raises again, so a pcall inside the script
    // only delays the end by the instructions of its own handler.
    lua_sethook(state, BudgetHook, LUA_MASKCOUNT, 1);
    luaL_error(state, "instruction budget exhausted");
}

} // namespace

void ChargeBudget(lua_State* state, int64_t steps)
{
    StateData* data = DataOf(state);
    if (!data->limited)
        return;
    data->remaining -= steps;
    if (data->remaining <= 0 || data->exhausted)
        Exhaust(state, data);
}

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
    InstallPatternFunctions(state);
    lua_getfield(state, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    lua_pushcfunction(state, BoundedRep);
    lua_setfield(state, -2, "rep");
    lua_pop(state, 1);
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

StateData* DataOf(lua_State* state)
{
    void* data = nullptr;
    lua_getallocf(state, &data);
    return static_cast<StateData*>(data);
}

void RestoreHookStep(lua_State* state)
{
    lua_sethook(state, BudgetHook, LUA_MASKCOUNT, kHookStep);
}

} // namespace LuaSandbox
