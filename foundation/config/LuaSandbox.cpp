// The restricted Lua state that runs configuration files, game files and interface scripts.
#include "LuaSandbox.h"

#include "LuaPatterns.h"
#include "foundation/base/Diagnostics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace LuaSandbox {
namespace {

// The budget hook runs once per this many instructions of each thread.
constexpr int kHookStep = 1000;
// The processor clock is read at every this many runs of the hook: an instruction copies at most
// a stack's worth of values, so little goes unseen between readings, and the reading stays cheap.
constexpr unsigned kClockEvery = 4;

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
    if (newSize > oldSize) {
        const size_t growth = newSize - oldSize;
        if (growth > data->limit - data->used)
            return nullptr;
        // Making memory is work the instructions do not show (a text copied, upper-cased, joined):
        // a step for every 64 bytes, as string.rep charges. Past the budget the allocation fails,
        // and the hook ends the call at its next step.
        const auto steps = static_cast<int64_t>(growth / 64);
        if (data->limited && !data->exhausted && steps > 0 && (data->remaining -= steps) <= 0)
            return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (grown)
        data->used = data->used - oldSize + newSize;
    return grown;
}

void Exhaust(lua_State* state, StateData* data);

// Whether the call in progress has used its processor time, not counting the calls nested in it;
// the clock is read from the call's second check on, and then only at every kClockEvery-th check.
// The first check may come at the call's first instruction (the hook counts on across calls), so
// a short call ends before its second and reads no clock; a long one starts its clock at most a
// hook step late.
bool OutOfTime(StateData* data)
{
    if (data->cpuStart == 0) {
        data->cpuStart = StateData::kCpuUnread;
        return false;
    }
    if (data->cpuStart == StateData::kCpuUnread) {
        data->cpuStart = ThreadCpuNs();
        data->cpuLent = 0;  // what nested calls took before the clock was read is not its own
        return false;
    }
    if (++data->hooks % kClockEvery != 0)
        return false;
    return ThreadCpuNs() - data->cpuStart - data->cpuLent > data->cpuAllowed;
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
        if (data->remaining > 0 && !OutOfTime(data))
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

// Table functions whose loops walk the table without making memory charge a step for each
// element they will visit, then run the library's own function (the closure's upvalue).
int64_t Span(lua_Integer first, lua_Integer last)
{
    return last >= first ? static_cast<int64_t>(last) - static_cast<int64_t>(first) + 1 : 0;
}

int CallLibraryFunction(lua_State* state, int64_t steps)
{
    ChargeBudget(state, steps);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// Functions that take or give many values in one instruction charge a step for each value: an
// unpack of thousands of values in a loop would otherwise run far past what its instructions show.
int ChargedUnpack(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const lua_Integer first = luaL_optinteger(state, 2, 1);
    const lua_Integer last = luaL_opt(state, luaL_checkinteger, 3, static_cast<lua_Integer>(lua_objlen(state, 1)));
    return CallLibraryFunction(state, Span(first, last));
}

int ChargedByValues(lua_State* state)  // select, string.char: the values they were given
{
    return CallLibraryFunction(state, lua_gettop(state));
}

int ChargedByte(lua_State* state)
{
    size_t length = 0;
    luaL_checklstring(state, 1, &length);
    const auto position = [&](lua_Integer at) -> int64_t {
        return at < 0 ? static_cast<int64_t>(length) + at + 1 : static_cast<int64_t>(at);
    };
    const int64_t first = std::max<int64_t>(position(luaL_optinteger(state, 2, 1)), 1);
    const int64_t last = std::min<int64_t>(position(luaL_optinteger(state, 3, first)), static_cast<int64_t>(length));
    return CallLibraryFunction(state, last >= first ? last - first + 1 : 0);
}

int ChargedInsert(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const lua_Integer length = static_cast<lua_Integer>(lua_objlen(state, 1));
    const lua_Integer position = lua_gettop(state) >= 3 ? luaL_checkinteger(state, 2) : length + 1;
    return CallLibraryFunction(state, Span(position, length));  // the elements moved up
}

int ChargedRemove(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const lua_Integer length = static_cast<lua_Integer>(lua_objlen(state, 1));
    const lua_Integer position = luaL_optinteger(state, 2, length);
    return CallLibraryFunction(state, Span(position, length));  // the elements moved down
}

int ChargedConcat(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const lua_Integer first = luaL_optinteger(state, 3, 1);
    const lua_Integer last = luaL_opt(state, luaL_checkinteger, 4, static_cast<lua_Integer>(lua_objlen(state, 1)));
    return CallLibraryFunction(state, Span(first, last));
}

int ChargedSort(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    const auto length = static_cast<int64_t>(lua_objlen(state, 1));
    int64_t depth = 1;
    while ((int64_t{1} << depth) < length)
        ++depth;
    return CallLibraryFunction(state, length * depth);  // the comparisons of a sort
}

// Text functions whose work grows with the text charge a step for every 64 bytes of it before
// the library's own function runs: results the state already holds are found, not made, so the
// memory charge does not see them.
int ChargedWholeText(lua_State* state)  // upper, lower, reverse
{
    size_t length = 0;
    luaL_checklstring(state, 1, &length);
    return CallLibraryFunction(state, static_cast<int64_t>(length / 64));
}

int ChargedFormat(lua_State* state)
{
    size_t total = 0;
    for (int i = 1; i <= lua_gettop(state); ++i) {
        size_t length = 0;
        if (lua_type(state, i) == LUA_TSTRING)
            lua_tolstring(state, i, &length);
        total += length;
    }
    return CallLibraryFunction(state, static_cast<int64_t>(total / 64));
}

int ChargedSub(lua_State* state)
{
    size_t length = 0;
    luaL_checklstring(state, 1, &length);
    // The part string.sub gives: negative positions count from the end, clipped to the text.
    const auto position = [&](lua_Integer at) -> int64_t {
        return at < 0 ? static_cast<int64_t>(length) + at + 1 : static_cast<int64_t>(at);
    };
    const int64_t first = std::max<int64_t>(position(luaL_optinteger(state, 2, 1)), 1);
    const int64_t last = std::min<int64_t>(position(luaL_optinteger(state, 3, -1)), static_cast<int64_t>(length));
    return CallLibraryFunction(state, last >= first ? (last - first + 1) / 64 : 0);
}

// table.maxn walks every key of the table; this one charges a step for each.
int ChargedMaxn(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    lua_Number largest = 0;
    int64_t visited = 0;
    lua_pushnil(state);
    while (lua_next(state, 1)) {
        lua_pop(state, 1);
        if (lua_type(state, -1) == LUA_TNUMBER && lua_tonumber(state, -1) > largest)
            largest = lua_tonumber(state, -1);
        if (++visited % 64 == 0)
            ChargeBudget(state, 64);
    }
    lua_pushnumber(state, largest);
    return 1;
}

// print as the library's, the line given to the bounded diagnostics of standard output instead of
// written to it directly.
int BoundedPrint(lua_State* state)
{
    const int count = lua_gettop(state);
    lua_getglobal(state, "tostring");
    luaL_Buffer line;
    luaL_buffinit(state, &line);
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            luaL_addchar(&line, '\t');
        lua_pushvalue(state, count + 1);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        if (!lua_tostring(state, -1))
            return luaL_error(state, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
        luaL_addvalue(&line);
    }
    luaL_addchar(&line, '\n');
    luaL_pushresult(&line);
    Diagnose(lua_tostring(state, -1), Console::Output);
    return 0;
}

// Puts each charging function in place of the library function of its name in the table on top
// of the stack, which it calls as its upvalue.
void ChargeLibraryFunctions(lua_State* state, std::initializer_list<std::pair<const char*, lua_CFunction>> functions)
{
    for (const auto& [name, function] : functions) {
        lua_getfield(state, -1, name);
        lua_pushcclosure(state, function, 1);
        lua_setfield(state, -2, name);
    }
}

void Exhaust(lua_State* state, StateData* data)
{
    data->exhausted = true;
    // From now on every instruction of this thread raises again, so a pcall inside the script
    // only delays the end by the instructions of its own handler.
    lua_sethook(state, BudgetHook, LUA_MASKCOUNT, 1);
    luaL_error(state, "instruction budget exhausted");
}

}  // namespace

int64_t ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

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
        DiagnoseEnd((std::string("Lua panic: ") + (message ? message : "?") + "\n").c_str());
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
    // newproxy makes userdata with a __gc of the script's: the library runs finalizers with hooks
    // off, so such a function would run outside the budget.
    for (const char* name : {"dofile", "loadfile", "load", "loadstring", "require", "module", "newproxy"}) {
        lua_pushnil(state);
        lua_setfield(state, LUA_GLOBALSINDEX, name);
    }
    lua_pushcfunction(state, BoundedPrint);
    lua_setfield(state, LUA_GLOBALSINDEX, "print");
    InstallPatternFunctions(state);
    lua_getfield(state, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    lua_pushcfunction(state, BoundedRep);
    lua_setfield(state, -2, "rep");
    ChargeLibraryFunctions(state,
                           {{"upper", ChargedWholeText},
                            {"lower", ChargedWholeText},
                            {"reverse", ChargedWholeText},
                            {"format", ChargedFormat},
                            {"sub", ChargedSub},
                            {"char", ChargedByValues},
                            {"byte", ChargedByte}});
    lua_pop(state, 1);
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    ChargeLibraryFunctions(state, {{"unpack", ChargedUnpack}, {"select", ChargedByValues}});
    lua_pop(state, 1);
    lua_getfield(state, LUA_GLOBALSINDEX, LUA_TABLIBNAME);
    ChargeLibraryFunctions(
        state,
        {{"insert", ChargedInsert}, {"remove", ChargedRemove}, {"concat", ChargedConcat}, {"sort", ChargedSort}});
    lua_pushcfunction(state, ChargedMaxn);
    lua_setfield(state, -2, "maxn");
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

}  // namespace LuaSandbox
