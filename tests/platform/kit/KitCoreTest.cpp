// The kit's script host: objects, chunks, calls, errors, packages and the sandbox.
#include "tests/fixtures/KitTestHost.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
}

namespace {

struct CallRecord {
    int top = 0;
    bool firstIsObject = false;
    std::vector<std::string> args;
    void* self = nullptr;
};
CallRecord g_call;
int g_counter = 0;

void* GetCounter(void*)
{
    return &g_counter;
}

int RecordCall(lua_State* state)
{
    g_call = CallRecord();
    g_call.top = lua_gettop(state);
    g_call.firstIsObject = lua_isuserdata(state, 1);
    g_call.self = lua_isuserdata(state, 1) ? *static_cast<void**>(lua_touserdata(state, 1)) : nullptr;
    for (int i = 2; i <= lua_gettop(state); ++i)
        g_call.args.push_back(lua_tostring(state, i) ? lua_tostring(state, i) : "?");
    lua_pushinteger(state, 42);
    lua_pushboolean(state, 1);
    return 2;
}

const XLLRTObjectMethod kMethods[] = {{"Record", RecordCall, 0}, {nullptr, nullptr, 0}};
const XLLRTGlobalObject kObject = {GetCounter, nullptr, "Test.Obj", "Test.Obj.class", kMethods, 0};

class KitCoreTest : public KitTest {
protected:
    // Creates, prepares and calls fn of the file with no arguments, as the lobby does.
    int CallFile(const std::string& path, const char* fn, std::string* error = nullptr)
    {
        return CallPath(Wide(path), fn, error);
    }
    // As CallFile, with the wide path as it lies in memory.
    int CallPath(std::u16string_view path, const char* fn, std::string* error = nullptr)
    {
        XL_LRT_CHUNK_HANDLE chunk = nullptr;
        if (XLLRT_CreateChunkFromModule(u"", path, fn, &chunk) != 0 || !chunk)
            return -1;
        const int top = lua_gettop(m_state);
        int result = XLLRT_PrepareChunk(m_runtime, chunk);
        if (result == 0)
            result = XLLRT_LuaCall(m_state, 0, 0, std::u16string(path).c_str()) == 0 ? 0 : 2;
        else
            result = 1;
        if (result != 0 && error)
            *error = XLLRT_GetLastError(m_state);
        lua_settop(m_state, top);
        XLLRT_ReleaseChunk(chunk);
        return result;
    }
};

TEST_F(KitCoreTest, ObjectMethodsTakeTheirArgumentsFromIndexTwo)
{
    XL_LRT_ENV_HANDLE env = XLLRT_GetEnv(nullptr);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(XLLRT_RegisterGlobalObj(env, &kObject), 0);
    EXPECT_NE(XLLRT_RegisterGlobalObj(env, &kObject), 0) << "a name is registered once";
    XLLRT_ReleaseEnv(env);
    ASSERT_EQ(RunPackage("P",
                         "local o = GetObject('Test.Obj')\n"
                         "_G.n, _G.ok = o:Record('a', 7)\n"
                         "_G.missing = GetObject('No.Such') == nil\n"
                         "_G.locked = getmetatable(o) == false\n"),
              0);
    EXPECT_EQ(g_call.top, 3);
    EXPECT_TRUE(g_call.firstIsObject);
    EXPECT_EQ(g_call.self, &g_counter);
    EXPECT_EQ(g_call.args, (std::vector<std::string>{"a", "7"}));
    EXPECT_EQ(Number("n"), 42);
    EXPECT_EQ(Text("ok"), "");  // a boolean is no text
    lua_getglobal(m_state, "ok");
    EXPECT_TRUE(lua_toboolean(m_state, -1));
    lua_pop(m_state, 1);
    lua_getglobal(m_state, "missing");
    EXPECT_TRUE(lua_toboolean(m_state, -1));
    lua_getglobal(m_state, "locked");
    EXPECT_TRUE(lua_toboolean(m_state, -1));
    lua_pop(m_state, 2);
}

TEST_F(KitCoreTest, HandlesFollowTheStateAndANullEnvironmentRegistersNothing)
{
    EXPECT_EQ(XLLRT_GetEnv(u"other"), nullptr);
    EXPECT_NE(XLLRT_RegisterGlobalObj(nullptr, &kObject), 0);
    EXPECT_NE(m_state, nullptr);
    XLLRT_ReleaseRunTime(m_runtime);
    m_runtime = nullptr;
    XLUE_UninitLuaHost(nullptr);
    EXPECT_EQ(XLLRT_GetEnv(nullptr), nullptr) << "no environment without the loader";
    EXPECT_EQ(XLLRT_GetLuaState(nullptr), nullptr);
}

TEST_F(KitCoreTest, GraphicsPreparationFailsWithoutAnything)
{
    XLGraphicParam param;
    KitSetGraphicsUnavailable(true);
    EXPECT_EQ(XL_PrepareGraphicParam(&param), 0);
    KitSetGraphicsUnavailable(false);
    EXPECT_NE(XL_PrepareGraphicParam(&param), 0);
}

TEST_F(KitCoreTest, MissingFileOrFunctionGivesNoChunk)
{
    const std::string path = WriteScript("P/layout/f.lua", "function Here() _G.called = (_G.called or 0) + 1 end");
    XL_LRT_CHUNK_HANDLE chunk = reinterpret_cast<XL_LRT_CHUNK_HANDLE>(1);
    EXPECT_NE(XLLRT_CreateChunkFromModule(u"", Wide(m_folder.Path() + "XAR/P/none.lua"), "Here", &chunk), 0);
    EXPECT_EQ(chunk, nullptr);
    EXPECT_NE(XLLRT_CreateChunkFromModule(u"", Wide(path), "NotHere", &chunk), 0);
    EXPECT_EQ(chunk, nullptr);
    EXPECT_EQ(CallFile(path, "Here"), 0);
    EXPECT_EQ(Number("called"), 1);
    EXPECT_TRUE(s_errors.empty());
}

TEST_F(KitCoreTest, AFileRunsOncePerPathAndKeepsItsOwnEnvironment)
{
    const std::string a = WriteScript("P/a.lua",
                                      "_G.loads = (_G.loads or 0) + 1\nlocal n = 0\n"
                                      "function F() n = n + 1; _G.fromA = n end");
    const std::string b = WriteScript("P/b.lua", "function F() _G.fromB = true end");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CallFile(a, "F"), 0);
    EXPECT_EQ(CallFile(b, "F"), 0);
    EXPECT_EQ(Number("loads"), 1);
    EXPECT_EQ(Number("fromA"), 3);
    lua_getglobal(m_state, "F");
    EXPECT_TRUE(lua_isnil(m_state, -1)) << "a file's functions stay in its environment";
    lua_pop(m_state, 1);
    // The path is looked up without regard to case, with either separator.
    std::string windowsForm = m_folder.Path() + "xar\\p\\A.LUA";
    EXPECT_EQ(CallFile(windowsForm, "F"), 0);
    EXPECT_EQ(Number("fromA"), 4);
}

// A program repeating its last call gets that chunk again only for the very same path, whatever
// the lengths; a path is read only as far as its length, even where readable memory ends.
TEST_F(KitCoreTest, ARepeatedCallIsRecognisedOnlyByTheSamePath)
{
    const std::u16string one = Wide(WriteScript("P/one.lua", "function F() _G.which = 'one' end"));
    const std::u16string longer = Wide(WriteScript("P/one.lua.bak", "function F() _G.which = 'bak' end"));
    const std::u16string sameLength = Wide(WriteScript("P/two.lua", "function F() _G.which = 'two' end"));
    // The first path again, ending a page whose next page cannot be read: a compare that read
    // past the path's length would crash.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
    char16_t* atEdge = reinterpret_cast<char16_t*>(static_cast<char*>(pages) + page) - one.size();
    std::copy(one.begin(), one.end(), atEdge);
    const std::u16string_view edgeOne(atEdge, one.size());
    const struct {
        std::u16string_view path;
        const char* which;
    } steps[] = {
        {one, "one"},     {longer, "bak"},     {edgeOne, "one"},    {edgeOne, "one"}, {longer, "bak"},
        {edgeOne, "one"}, {sameLength, "two"}, {sameLength, "two"}, {edgeOne, "one"}, {one, "one"},
    };
    int step = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(CallPath(s.path, "F"), 0) << step;
        EXPECT_EQ(Text("which"), s.which) << step++;
    }
    // Another function of the same file is no repeat either.
    EXPECT_EQ(CallPath(edgeOne, "G"), -1);
    munmap(pages, 2 * page);
}

TEST_F(KitCoreTest, BrokenFilesGiveAChunkWhosePreparationFails)
{
    struct Case {
        const char* name;
        std::string source;
        const char* errorPart;
    } cases[] = {
        {"syntax", "function F( end", "expected near 'end'"},
        {"runtime", "error('top level failed')\nfunction F() end", "top level failed"},
        {"bytecode", std::string("\x1bLua\x51") + "rest", "precompiled chunks are not accepted"},
    };
    for (const Case& c : cases) {
        const std::string path = WriteScript(std::string("P/") + c.name + ".lua", c.source);
        std::string error;
        EXPECT_EQ(CallFile(path, "F", &error), 1) << c.name;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(KitCoreTest, ACallErrorLeavesNothingAndKeepsTheTraceback)
{
    const std::string path = WriteScript("P/e.lua",
                                         "local function inner() error('boom') end\n"
                                         "function F() inner() end");
    const int top = lua_gettop(m_state);
    std::string error;
    EXPECT_EQ(CallFile(path, "F", &error), 2);
    EXPECT_EQ(lua_gettop(m_state), top);
    EXPECT_NE(error.find("e.lua:1: boom"), std::string::npos) << error;
    EXPECT_NE(error.find("stack traceback:"), std::string::npos) << error;
    EXPECT_NE(error.find("in function 'inner'"), std::string::npos) << error;
    // A call of a value that is no function fails the same way.
    lua_pushinteger(m_state, 5);
    EXPECT_NE(XLLRT_LuaCall(m_state, 0, 0, u""), 0);
    EXPECT_EQ(lua_gettop(m_state), top);
}

// Programs call script functions over and over: a call with its arguments made inside the
// protected step, or with integers, takes none of the state's memory once the state has served
// one such call.
TEST_F(KitCoreTest, ARepeatedProtectedCallTakesNoMemory)
{
    const std::string path = WriteScript("P/sum.lua", "function Sum(a, b) _G.sum = a + b end");
    XL_LRT_CHUNK_HANDLE chunk = nullptr;
    ASSERT_EQ(XLLRT_CreateChunkFromModule(u"", Wide(path), "Sum", &chunk), 0);
    const auto push = [](lua_State* state) {
        lua_pushinteger(state, 2);
        lua_pushinteger(state, 3);
        return 2;
    };
    ASSERT_EQ(KitCallChunk(m_runtime, chunk, push), 0);
    const auto used = [this] { return lua_gc(m_state, LUA_GCCOUNT, 0) * 1024 + lua_gc(m_state, LUA_GCCOUNTB, 0); };
    lua_gc(m_state, LUA_GCSTOP, 0);
    const int before = used();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(KitCallChunk(m_runtime, chunk, push), 0);
    EXPECT_EQ(used(), before);
    const int integers[] = {2, 3};
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(KitCallChunkWithIntegers(m_runtime, chunk, integers, 2), 0);
    EXPECT_EQ(used(), before);
    lua_gc(m_state, LUA_GCRESTART, 0);
    EXPECT_EQ(Number("sum"), 5);
    XLLRT_ReleaseChunk(chunk);
}

// The lobby calls script functions with integers from the outermost level, with the stack filled
// past the slots kept for C code, and from inside a host function a script called: in each place
// the arguments arrive in order, a failure keeps its traceback, the budget ends a loop and the
// stack is left as it was found.
struct IntegerCall {
    XL_LRT_RUNTIME_HANDLE runtime = nullptr;
    XL_LRT_CHUNK_HANDLE chunk = nullptr;
    int result = -1;
    std::string error;
    bool stackKept = false;
};
IntegerCall g_integerCall;
const int kIntegers[] = {1, -2, 3, 2147483647, -2147483647 - 1};

int MakeIntegerCall(lua_State* state)
{
    const int top = lua_gettop(state);
    g_integerCall.result = KitCallChunkWithIntegers(g_integerCall.runtime, g_integerCall.chunk, kIntegers, 5);
    g_integerCall.error = g_integerCall.result != 0 ? XLLRT_GetLastError(state) : "";
    g_integerCall.stackKept = lua_gettop(state) == top;
    return 0;
}

TEST_F(KitCoreTest, AnIntegerCallRunsAndFailsAlikeWhereverItIsMade)
{
    KitSetCallBudget(1'000'000);
    const std::string path = WriteScript("P/ints.lua",
                                         "function Join(...) _G.joined = table.concat({...}, ',') end\n"
                                         "local function inner() error('boom') end\n"
                                         "function Fail() inner() end\n"
                                         "function Loop() while true do end end\n"
                                         "function Via() MakeIntegerCall() end\n");
    lua_register(m_state, "MakeIntegerCall", MakeIntegerCall);
    XL_LRT_CHUNK_HANDLE via = nullptr;
    ASSERT_EQ(XLLRT_CreateChunkFromModule(u"", Wide(path), "Via", &via), 0);
    const struct {
        const char* function;
        const char* errorPart;  // none: the call runs
    } functions[] = {
        {"Join", nullptr},
        {"Fail", "ints.lua:2: boom"},
        {"Loop", "instruction budget exhausted"},
    };
    for (const char* where : {"outermost", "stack filled", "inside a host function"}) {
        for (const auto& f : functions) {
            const std::string name = std::string(where) + ", " + f.function;
            g_integerCall = IntegerCall();
            g_integerCall.runtime = m_runtime;
            ASSERT_EQ(XLLRT_CreateChunkFromModule(u"", Wide(path), f.function, &g_integerCall.chunk), 0);
            lua_pushnil(m_state);
            lua_setglobal(m_state, "joined");
            const int top = lua_gettop(m_state);
            if (std::string_view(where) == "inside a host function") {
                EXPECT_EQ(KitCallChunk(m_runtime, via, nullptr), 0) << name;
            } else {
                if (std::string_view(where) == "stack filled")
                    for (int i = 0; i < LUA_MINSTACK - 4; ++i)
                        lua_pushinteger(m_state, i);
                MakeIntegerCall(m_state);
                lua_settop(m_state, top);
            }
            EXPECT_EQ(lua_gettop(m_state), top) << name;
            EXPECT_TRUE(g_integerCall.stackKept) << name;
            if (!f.errorPart) {
                EXPECT_EQ(g_integerCall.result, 0) << name << ": " << g_integerCall.error;
                EXPECT_EQ(Text("joined"), "1,-2,3,2147483647,-2147483648") << name;
                continue;
            }
            EXPECT_NE(g_integerCall.result, 0) << name;
            EXPECT_NE(g_integerCall.error.find(f.errorPart), std::string::npos) << name << ": " << g_integerCall.error;
            if (std::string_view(f.function) == "Fail") {
                EXPECT_NE(g_integerCall.error.find("in function 'inner'"), std::string::npos) << name;
            }
        }
    }
    XLLRT_ReleaseChunk(via);
}

// The environment of a file is its own: a metamethod a script set on it runs when a program
// asks the file for a function, and runs as a call does, under the budget, its error reported.
TEST_F(KitCoreTest, AFunctionLookupThroughAScriptsMetamethodRunsAsACall)
{
    KitSetCallBudget(1'000'000);
    const struct {
        const char* name;
        const char* lookup;
        const char* errorPart;
    } cases[] = {
        {"raises", "error('no such function')", "no such function"},
        {"loops", "for i = 1, 1e8 do end", "instruction budget exhausted"},
    };
    for (const auto& c : cases) {
        const std::string path = WriteScript(std::string("P/") + c.name + ".lua",
                                             std::string("local error = error\n"
                                                         "function Present() end\n"
                                                         "setmetatable(getfenv(1), {__index = function(t, k)\n"
                                                         "  if k == 'Missing' then ") +
                                                 c.lookup + " end end})\n");
        std::string error;
        EXPECT_EQ(CallFile(path, "Missing", &error), 1) << c.name;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(CallFile(path, "Present"), 0) << c.name;
    }
    EXPECT_EQ(RunPackage("After", "_G.after = 1"), 0);
    EXPECT_EQ(Number("after"), 1);
}

// A package may fill the state to its memory cap; the host's own steps then fail as script errors
// (the program gets an error, the state goes on), never outside a protected call (an abort).
TEST_F(KitCoreTest, AtTheMemoryCapTheHostsOwnStepsFailAsScriptErrors)
{
    // A file loaded at each point of the way: its compiling, its environment, its run.
    const std::string path = WriteScript("P/load.lua",
                                         "local t = {} for i = 1, 20 do t[i] = {} end\n"
                                         "function F() _G.ran = true end");
    bool loaded = false;
    for (size_t slack = 0; slack < 64 * 1024 && !loaded; slack += 16) {
        CapMemory(slack);
        std::string error;
        const int result = CallFile(path, "F", &error);
        RestoreMemoryCap();
        loaded = result == 0;
        if (!loaded) {
            ASSERT_NE(error.find("not enough memory"), std::string::npos) << slack << ": " << error;
        }
    }
    EXPECT_TRUE(loaded);
    // An error object that is a number: its text is made without the state's memory.
    const std::string thrower = WriteScript("P/number.lua", "function F() _G.cap() error(12345, 0) end");
    lua_pushcfunction(m_state, [](lua_State* state) {
        LuaSandbox::StateData* data = LuaSandbox::DataOf(state);
        data->limit = data->used;
        return 0;
    });
    lua_setglobal(m_state, "cap");
    std::string error;
    EXPECT_EQ(CallFile(thrower, "F", &error), 2);
    RestoreMemoryCap();
    EXPECT_EQ(error.rfind("12345", 0), 0u) << error;
    EXPECT_TRUE(s_errors.empty());
}

TEST_F(KitCoreTest, PackagesLoadOnceFromTheSearchPath)
{
    EXPECT_EQ(RunPackage("Lobby", "_G.runs = (_G.runs or 0) + 1"), 0);
    EXPECT_EQ(XLUE_LoadXAR(u"Lobby"), 0);
    EXPECT_EQ(Number("runs"), 1);
    EXPECT_NE(XLUE_LoadXAR(u"Missing"), 0);
    EXPECT_NE(XLUE_LoadXAR(u""), 0);
    m_folder.WriteFile("outside/onload.lua", "_G.escaped = true");
    EXPECT_NE(XLUE_LoadXAR(u"../outside"), 0);
    EXPECT_EQ(Text("escaped"), "");
    // A folder made on Windows, with other letter cases.
    WriteScript("Cased/OnLoad.LUA", "_G.cased = 1");
    EXPECT_EQ(XLUE_LoadXAR(u"cased"), 0);
    EXPECT_EQ(Number("cased"), 1);
    EXPECT_TRUE(s_errors.empty());
}

TEST_F(KitCoreTest, AFailingEntryScriptFailsTheLoadAndIsReported)
{
    EXPECT_NE(RunPackage("Bad", "_G.before = 1\nerror('entry failed')"), 0);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_NE(Narrow(s_errors[0].error).find("entry failed"), std::string::npos);
    EXPECT_NE(Narrow(s_errors[0].extra).find("onload.lua"), std::string::npos);
}

// What a package may not do: each fails with a script error and changes nothing.
TEST_F(KitCoreTest, SandboxRefusesFilesCommandsModulesBytecodeAndDebug)
{
    const std::string marker = m_folder.Path() + "marker";
    const std::string attempts[] = {
        "os.execute('touch " + marker + "')",
        "io.open('" + marker + "', 'w'):write('x')",
        "require('os')",
        "load(string.dump(function() end))()",
        "loadstring('return 1')()",
        "dofile('" + marker + "')",
        "debug.getregistry()",
        "package.loadlib('libc.so.6', 'system')",
        "module('x')",
        // Deep pattern recursion would overflow the C stack.
        "string.find(string.rep('a', 150000), string.rep('a?', 150000))",
    };
    int i = 0;
    for (const std::string& attempt : attempts) {
        const std::string name = "S" + std::to_string(i++);
        EXPECT_NE(RunPackage(name, attempt), 0) << attempt;
    }
    EXPECT_EQ(s_errors.size(), std::size(attempts));
    EXPECT_FALSE(std::filesystem::exists(marker));
    // What packages do need is there.
    EXPECT_EQ(RunPackage("Ok", "_G.v = string.format('%d', math.floor(table.getn({1, 2}) * 1.5))"), 0);
    EXPECT_EQ(Text("v"), "3");
}

}  // namespace

namespace {

// What a script hands a program's object is charged to its call: a step for each value and each
// byte of text, so that a script passing megabytes in a loop (100 log lines of 1 MB delayed the
// login window for a minute) fails within its budget.
TEST_F(KitCoreTest, HostCallArgumentsAreChargedAValueAndAByteAStep)
{
    XL_LRT_ENV_HANDLE env = XLLRT_GetEnv(nullptr);
    ASSERT_EQ(XLLRT_RegisterGlobalObj(env, &kObject), 0);
    XLLRT_ReleaseEnv(env);
    KitSetCallBudget(10'000'000);
    ASSERT_NE(RunPackage("Big",
                         "local o = GetObject('Test.Obj') local big = string.rep('x', 1024 * 1024)\n"
                         "for i = 1, 20 do o:Record(big) _G.calls = i end"),
              0);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_NE(Narrow(s_errors[0].error).find("instruction budget exhausted"), std::string::npos);
    EXPECT_LT(Number("calls"), 10);
    // Small arguments cost little: the same calls with short texts run.
    EXPECT_EQ(RunPackage("Small", "local o = GetObject('Test.Obj') for i = 1, 20 do o:Record('x', i) end _G.done = 1"),
              0);
    EXPECT_EQ(Number("done"), 1);
}

// A script's box counts as open while it shows: work that may show a box of its own waits until
// it has closed and the script that showed it has returned, then runs in order; with no box open
// it runs at once.
TEST_F(KitCoreTest, WorkThatMayShowABoxWaitsForTheOpenBoxToClose)
{
    std::vector<std::string> order;
    SetMessageBoxOverride([&](HWND, const std::string& text, const std::string&, UINT) {
        EXPECT_TRUE(KitIsBoxOpen());
        KitRunOutsideBoxes([&] { order.push_back("first"); });
        KitRunOutsideBoxes([&] { order.push_back("second"); });
        order.push_back("box " + text);
        return IDOK;
    });
    ASSERT_EQ(RunPackage("Box", "ui.MessageBox('a', 'c', 0)"), 0);
    order.push_back("script returned");
    EXPECT_FALSE(KitIsBoxOpen());
    EXPECT_TRUE(PumpUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"box a", "script returned", "first", "second"}));
    KitRunOutsideBoxes([&] { order.push_back("now"); });
    EXPECT_EQ(order.back(), "now");
    SetMessageBoxOverride(nullptr);
}

TEST_F(KitCoreTest, AScriptStuckInALoopFailsAndTheStateGoesOn)
{
    KitSetCallBudget(1'000'000);
    EXPECT_NE(RunPackage("Loop", "_G.started = true\nwhile true do end"), 0);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_NE(Narrow(s_errors[0].error).find("instruction budget exhausted"), std::string::npos);
    // A pcall inside the script cannot keep it running.
    EXPECT_NE(RunPackage("Catch", "pcall(function() while true do end end)\nwhile true do end"), 0);
    EXPECT_EQ(RunPackage("After", "local x = 0 for i = 1, 1000 do x = x + i end _G.after = x"), 0);
    EXPECT_EQ(Number("after"), 500500);
}

}  // namespace
