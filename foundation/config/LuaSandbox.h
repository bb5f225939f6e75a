// The restricted Lua state that runs configuration files, game files and interface scripts:
// a memory cap, an instruction budget and pattern functions that cannot exhaust the C stack.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace LuaSandbox {

// What the allocator and the budget hook know of one state (and every coroutine of it): the
// allocator's user data. The budget scope below reads and writes it inline, as script calls are hot.
struct StateData {
    size_t used = 0;
    size_t limit = 0;
    int64_t remaining = 0;
    bool limited = false;
    bool exhausted = false;
    // The processor time the call in progress may take (ns of this thread's CPU clock), read from
    // its second budget check on: work no instruction shows (values copied between Lua functions,
    // a collection, a long host call) ends the call too. cpuStart 0: not checked yet;
    // kCpuUnread: checked once, not read yet.
    int64_t cpuAllowed = 0;
    int64_t cpuStart = 0;
    int64_t cpuLent = 0;  // processor time of calls nested in this one, which it is not charged for
    unsigned hooks = 0;
    static constexpr int64_t kCpuUnread = -1;
};

// Instructions a configuration or game file may run in one chunk.
constexpr int64_t kConfigBudget = 20'000'000;
// No limit on instructions (a caller that bounds its scripts another way).
constexpr int64_t kUnlimited = 0;
// Bytes one state may hold at once.
constexpr size_t kDefaultMemoryLimit = 256u << 20;
// The slowest rate at which a budget's instructions are expected to run: a call may take its
// budget divided by this in processor time (20 million: a second for a configuration file).
constexpr int64_t kInstructionsPerSecond = 20'000'000;

// A new state whose allocations fail past memoryLimit bytes (a Lua "not enough memory" error),
// with the budget hook installed (every coroutine it creates inherits it). No libraries yet.
// Close it with lua_close.
lua_State* NewState(size_t memoryLimit = kDefaultMemoryLimit);

// Opens the base, string, table and math libraries, removes the base functions that load code
// or modules (dofile, loadfile, load, loadstring, require, module) and newproxy (its finalizers
// would run outside the budget), and puts bounded pattern functions in place of string.find,
// match, gmatch and gsub: their matcher's steps count against the instruction budget, and a
// pattern that would nest too deep raises "pattern too complex". string.rep and the table
// functions that walk a table (insert, remove, concat, sort, maxn) charge their loops too, and
// the functions that take or give many values (unpack, select, string.char, string.byte) a step
// a value; memory made while a budget runs is charged a step per 64 bytes. print writes its line
// through the bounded diagnostics of standard output (Diagnostics.h).
void OpenLibraries(lua_State* state);

// Runs lua_pcall with at most budget instructions (kUnlimited: none), counted on the state and
// every coroutine of it, and at most budget / kInstructionsPerSecond seconds of processor time
// (calls nested in it are not charged to it). Past either the running code raises "instruction
// budget exhausted"
// and keeps raising it at every instruction until the call returns, so pcall inside the chunk
// cannot swallow it. Calls nest: an inner call runs under its own budget and the outer one's
// remainder is restored when it returns. After a memory error the state is collected at once.
// The state must come from NewState.
int PCall(lua_State* state, int argumentCount, int resultCount, int64_t budget);

// Charges work a C function does for the running code (a pattern match, a long host call) to
// the budget of the call in progress, as so many instructions; raises "instruction budget
// exhausted" in the state when it runs out. Does nothing without a budget.
void ChargeBudget(lua_State* state, int64_t steps);
// The processor time the calling thread has used, in ns.
int64_t ThreadCpuNs();

// The data of a state from NewState (the same for each of its coroutines): a caller making many
// calls may look it up once.
StateData* DataOf(lua_State* state);

// Puts the budget hook of the state back to its usual step after an exhaustion left it firing at
// every instruction.
void RestoreHookStep(lua_State* state);

// The same budget for a stretch of C code that calls into the state several times (lua_call,
// lua_pcall, luaL_dostring ...): active from construction to destruction, nesting as PCall does.
class CBudgetScope {
public:
    CBudgetScope(lua_State* state, int64_t budget) : CBudgetScope(state, DataOf(state), budget) {}
    // data: DataOf(state).
    // The processor clock is read only by calls long enough to reach a budget check, so short
    // calls cost no clock reading.
    CBudgetScope(lua_State* state, StateData* data, int64_t budget)
        : m_state(state), m_data(data), m_previousRemaining(data->remaining), m_previousLimited(data->limited),
          m_previousCpuAllowed(data->cpuAllowed), m_previousCpuStart(data->cpuStart), m_previousCpuLent(data->cpuLent)
    {
        data->remaining = budget;
        data->limited = budget != kUnlimited;
        data->exhausted = false;
        data->cpuAllowed = budget / kInstructionsPerSecond * 1'000'000'000 +
            budget % kInstructionsPerSecond * (1'000'000'000 / kInstructionsPerSecond);
        data->cpuStart = 0;
        data->cpuLent = 0;
    }
    ~CBudgetScope()
    {
        const int64_t spent = m_data->cpuStart > 0 ? ThreadCpuNs() - m_data->cpuStart : 0;
        m_data->remaining = m_previousRemaining;
        m_data->limited = m_previousLimited;
        m_data->cpuAllowed = m_previousCpuAllowed;
        m_data->cpuStart = m_previousCpuStart;
        m_data->cpuLent = m_previousCpuLent + spent;
        if (m_data->exhausted)
            RestoreHookStep(m_state);
        m_data->exhausted = false;
    }
    CBudgetScope(const CBudgetScope&) = delete;
    CBudgetScope& operator=(const CBudgetScope&) = delete;

private:
    lua_State* m_state;
    StateData* m_data;
    int64_t m_previousRemaining;
    bool m_previousLimited;
    int64_t m_previousCpuAllowed;
    int64_t m_previousCpuStart;
    int64_t m_previousCpuLent;
};

}  // namespace LuaSandbox
