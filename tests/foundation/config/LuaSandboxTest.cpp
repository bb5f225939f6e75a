// Tests of the restricted Lua state shared by configuration files, game files and interface scripts.
#include "foundation/config/LuaSandbox.h"
#include "tools/testkit/EventDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

class LuaSandboxTest : public ::testing::Test {
protected:
    LuaSandboxTest() : m_state(LuaSandbox::NewState(16u << 20)) { LuaSandbox::OpenLibraries(m_state); }
    ~LuaSandboxTest() override { lua_close(m_state); }

    int Run(const std::string& chunk, int64_t budget)
    {
        if (luaL_loadstring(m_state, chunk.c_str()) != 0)
            return -1;
        const int result = LuaSandbox::PCall(m_state, 0, 0, budget);
        if (result != 0) {
            m_error = lua_tostring(m_state, -1);
            lua_pop(m_state, 1);
        }
        return result;
    }

    lua_State* m_state;
    std::string m_error;
};

// A host function that runs a long loop under its own budget, as a modal loop runs its handlers.
int RunInnerLoop(lua_State* state)
{
    luaL_loadstring(state, "local n = 0 for i = 1, 300000 do n = n + 1 end");
    const int64_t budget = static_cast<int64_t>(lua_tonumber(state, 1));
    lua_pushboolean(state, LuaSandbox::PCall(state, 0, 0, budget) == 0);
    return 1;
}

TEST_F(LuaSandboxTest, BudgetsNestAndTheOuterRemainderComesBack)
{
    lua_register(m_state, "inner", RunInnerLoop);
    // The inner call's instructions do not count against the outer budget.
    ASSERT_EQ(Run("ok = inner(0) for i = 1, 1000 do end", 100000), 0) << m_error;
    lua_getglobal(m_state, "ok");
    EXPECT_TRUE(lua_toboolean(m_state, -1));
    lua_pop(m_state, 1);
    // An inner budget that runs out fails the inner call only.
    ASSERT_EQ(Run("ok = inner(10000) for i = 1, 1000 do end", 100000), 0) << m_error;
    lua_getglobal(m_state, "ok");
    EXPECT_FALSE(lua_toboolean(m_state, -1));
    lua_pop(m_state, 1);
    // The outer budget still holds after an inner call.
    EXPECT_NE(Run("inner(0) while true do end", 100000), 0);
    EXPECT_NE(m_error.find("instruction budget exhausted"), std::string::npos) << m_error;
    // Without a budget a later call runs to its end, and nothing is left over from the last one.
    EXPECT_EQ(Run("for i = 1, 300000 do end", LuaSandbox::kUnlimited), 0) << m_error;
}

// string.rep's own loop counts against the budget: repeating costs steps however few instructions
// ask for it, and repeating nothing costs nothing (it took seconds of the library's loop).
TEST_F(LuaSandboxTest, RepetitionIsChargedToTheBudget)
{
    EXPECT_EQ(Run("for i = 1, 1000 do assert(string.rep('', 2^31 - 1) == '') end "
                  "assert(('ab'):rep(3) == 'ababab' and string.rep('x', 0) == '' and string.rep('x', -5) == '')",
                  1'000'000),
              0)
        << m_error;
    EXPECT_NE(Run("for i = 1, 1000 do local s = string.rep('x', 2^20) end", 1'000'000), 0);
    EXPECT_NE(m_error.find("instruction budget exhausted"), std::string::npos) << m_error;
}

// Library calls whose work grows with their text or table cost steps for it: a loop of a few
// instructions over a large text or table ends within the budget (each of these ran for minutes).
// A finalizer would run with the budget's hook off, so scripts cannot make one.
TEST_F(LuaSandboxTest, LibraryWorkIsChargedToTheBudget)
{
    const char* setup = "local s = string.rep('a', 65536) local t = {} for i = 1, 100000 do t[i] = i end ";
    const char* loops[] = {
        "while true do local u = s:upper() end",
        "while true do local u = s:lower() .. s:reverse() end",
        "while true do local u = string.format('%s%s', s, s) end",
        "while true do table.insert(t, 1, 0) table.remove(t, 1) end",
        "while true do table.sort(t) end",
        "local e = {} for i = 1, 100000 do e[i] = '' end while true do local u = table.concat(e) end",
        "while true do local m = table.maxn(t) end",
    };
    for (const char* loop : loops) {
        EXPECT_NE(Run(std::string(setup) + loop, 2'000'000), 0) << loop;
        EXPECT_TRUE(m_error.find("instruction budget exhausted") != std::string::npos ||
                    m_error.find("not enough memory") != std::string::npos)
            << loop << ": " << m_error;
    }
    EXPECT_NE(Run("local p = newproxy(true) getmetatable(p).__gc = function() while true do end end", 1'000'000), 0);
    EXPECT_NE(m_error.find("newproxy"), std::string::npos) << m_error;
    // The library's results are kept.
    EXPECT_EQ(Run("local t = {3, 1, 2} table.insert(t, 1, 9) table.insert(t, 4) assert(table.remove(t, 1) == 9) "
                  "assert(table.remove(t) == 4) table.sort(t) assert(table.concat(t, ',') == '1,2,3') "
                  "assert(table.concat(t, '-', 2, 3) == '2-3' and table.concat({}, ',') == '') "
                  "table.sort(t, function(a, b) return a > b end) assert(t[1] == 3) "
                  "t[10] = 1 t.x = 20 assert(table.maxn(t) == 10 and table.maxn({}) == 0) "
                  "assert(s == nil and ('ab'):upper() == 'AB')",
                  1'000'000),
              0)
        << m_error;
}

// Functions that take or give thousands of values in one instruction are charged a step a value:
// one call costs more than a small budget (each alone, or two together where one feeds the other).
TEST_F(LuaSandboxTest, ManyValuesInOneCallAreChargedAStepEach)
{
    ASSERT_EQ(Run("t = {} for i = 1, 7990 do t[i] = 65 end s = string.rep('a', 7990)", LuaSandbox::kUnlimited), 0);
    const struct {
        const char* chunk;
        int64_t budget;
    } cases[] = {
        {"local a = unpack(t)", 5000},
        {"local a = unpack(t, 1, 7990)", 5000},
        {"local a = string.byte(s, 1, -1)", 5000},
        {"local n = select('#', unpack(t))", 12000},
        {"local c = string.char(unpack(t))", 12000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk);
        EXPECT_NE(Run(c.chunk, c.budget), 0);
        EXPECT_NE(m_error.find("instruction budget exhausted"), std::string::npos) << m_error;
        EXPECT_EQ(Run(c.chunk, 40000), 0) << m_error;
    }
    // The library's results are kept.
    EXPECT_EQ(Run("assert(select('#', unpack(t)) == 7990 and select(2, 7, 8, 9) == 8) "
                  "assert(#string.char(unpack(t)) == 7990 and string.byte(s, -1) == 97) "
                  "assert(select(2, string.byte('abc', 1, 3)) == 98 and string.byte('') == nil)",
                  1'000'000),
              0)
        << m_error;
}

// The loops of a hostile configuration file (an 80-byte stringtable.dat kept the login window away
// for minutes) end within the budget; work no instruction shows (thousands of values passed from
// one Lua function to another at each call) ends with the call's processor time.
TEST_F(LuaSandboxTest, LoopsOfManyValuesEndInBoundedTime)
{
    const char* setup = "local t = {} for i = 1, 7990 do t[i] = i end local s = string.rep('a', 7990) ";
    const char* loops[] = {
        "while true do unpack(t) end",
        "local function f(...) while true do select(7990, ...) end end f(unpack(t))",
        "local function f(...) while true do string.char(...) end end f(string.byte(s, 1, -1))",
        "while true do string.byte(s, 1, -1) end",
        "local function g() end local function f(...) while true do g(...) end end f(unpack(t))",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        const int64_t before = LuaSandbox::ThreadCpuNs();
        EXPECT_NE(Run(std::string(setup) + loop, LuaSandbox::kConfigBudget), 0);
        EXPECT_NE(m_error.find("instruction budget exhausted"), std::string::npos) << m_error;
        // A configuration file's budget allows a second of processor time; these ran for minutes.
        EXPECT_LT(LuaSandbox::ThreadCpuNs() - before, 10'000'000'000);
    }
}

TEST_F(LuaSandboxTest, MemoryCapAndPatternGuardRaiseErrors)
{
    EXPECT_NE(Run("local t = {} for i = 1, 1e9 do t[i] = i end", LuaSandbox::kUnlimited), 0);
    EXPECT_NE(m_error.find("memory"), std::string::npos) << m_error;
    EXPECT_NE(Run("x = string.rep('x', 64 * 1024 * 1024)", LuaSandbox::kUnlimited), 0);
    EXPECT_NE(m_error.find("memory"), std::string::npos) << m_error;
    EXPECT_NE(Run("string.find('a', string.rep('(a)', 201))", LuaSandbox::kUnlimited), 0);
    EXPECT_NE(m_error.find("pattern too complex"), std::string::npos) << m_error;
    // The state is usable afterwards (what the failed call held was collected).
    EXPECT_EQ(Run("x = string.rep('x', 1024) assert(string.find('ab', '(a)(b)') == 1)", LuaSandbox::kUnlimited), 0)
        << m_error;
}

// What a chunk returns, as one text: every result's type and value, or the error.
std::string Results(lua_State* state, const std::string& chunk)
{
    const int top = lua_gettop(state);
    if (luaL_loadstring(state, ("return " + chunk).c_str()) != 0 || lua_pcall(state, 0, LUA_MULTRET, 0) != 0) {
        std::string error = lua_tostring(state, -1);
        lua_settop(state, top);
        return "error: " + error.substr(error.find(':', error.find(':') + 1) + 1);  // without the chunk's name
    }
    std::string text;
    for (int i = top + 1; i <= lua_gettop(state); ++i) {
        text += luaL_typename(state, i);
        if (lua_isstring(state, i))
            text += "=" + std::string(lua_tostring(state, i));
        text += ";";
    }
    lua_settop(state, top);
    return text;
}

TEST_F(LuaSandboxTest, PatternFunctionsGiveTheLibrarysResults)
{
    lua_State* stock = luaL_newstate();
    luaL_openlibs(stock);
    const char* chunks[] = {
        "string.find('hello world', 'o w')",
        "string.find('hello', 'l+')",
        "string.find('hello', 'l', 1, true)",
        "string.find('a.b', '.', 1, true)",
        "string.find('abc', 'b', -1)",
        "string.find('abc', '', 10)",
        "string.find('abc', '^b')",
        "string.find('aXb', '%u')",
        "string.find('key = value', '(%w+)%s*=%s*(%w+)')",
        "string.match('hello world', '^(%w+)%s+(%w*)$')",
        "string.match('  x', '()x()')",
        "string.match('THE (quick) fox', '%((%a+)%)')",
        "string.match('f(a(b)c)d', '%b()')",
        "string.match('THE quick', '%f[%a]%a+', 5)",
        "string.match('aaab', 'a-b')",
        "string.match('ab', 'a?b?c?$')",
        "string.match('x]y', '[]]')",
        "string.match('a-z', '[a%-z]+')",
        "string.match('[^x]', '[^%]]+')",
        "string.match('abcabc', '(abc)%1')",
        "string.match('hello', '(h)(e)(l)(l)(o)')",
        "string.match('a', '%')",
        "string.match('a', '[a')",
        "string.match('a', '(a')",
        "string.match('a', 'a)')",
        "string.match('a', '%1')",
        "string.match('a', '%b')",
        "string.match('a', '%f')",
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', '(o)', '[%1%1]', 1)",
        "string.gsub('abc', '', '-')",
        "string.gsub('abc', '%w', '%0%0')",
        "string.gsub('abc', '%w', '%%')",
        "string.gsub('abc', 'b', '%')",
        "string.gsub('$x $y', '%$(%w+)', {x = 'one', y = false})",
        "string.gsub('a b', '%w', function(c) return c:upper() end)",
        "string.gsub('a b', '%w', function() end)",
        "string.gsub('abc', '^a', 'z')",
        "string.gsub('abc', 'x*', '-')",
        "string.gsub('abc', '.', {a = {}})",
        "string.gsub('abc', '(b)', '%2')",
        "string.gsub(123, 2, 5)",
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ' ') end)()",
        "(function() local n = 0 for w in string.gmatch('one two', '%a*') do n = n + 1 end return n end)()",
        "(function() local t = {} for p in string.gmatch('abc', '()') do t[#t + 1] = p end "
        "return table.concat(t, ',') end)()",
        "string.find('a\0b', '%z')",
        "string.find('a\0b', 'b\0', 1, true)",
    };
    for (const char* chunk : chunks)
        EXPECT_EQ(Results(m_state, chunk), Results(stock, chunk)) << chunk;
    lua_close(stock);
}

TEST_F(LuaSandboxTest, PatternMatchingCountsAgainstTheBudget)
{
    const std::string calls[] = {
        "string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')",
        "string.match(string.rep('a', 40), string.rep('a-', 40) .. 'b')",
        "for w in string.gmatch(string.rep('a', 40), string.rep('a?', 40) .. 'b') do end",
        "string.gsub(string.rep('a', 40), string.rep('(a*)', 30) .. 'b', '')",
        "(string.rep('a', 40)):find(string.rep('a*', 40) .. 'b')",
        "while true do pcall(string.find, string.rep('a', 40), string.rep('a*', 40) .. 'b') end",
    };
    for (const std::string& call : calls) {
        EventDeadline bound(10000 * kSanitizerSlowdown);
        EXPECT_NE(Run(call, LuaSandbox::kConfigBudget), 0) << call;
        EXPECT_NE(m_error.find("instruction budget exhausted"), std::string::npos) << m_error;
        EXPECT_FALSE(bound.Passed()) << call;
    }
    // A match within the budget leaves the rest for the chunk; the next call has its own budget.
    EXPECT_EQ(Run("assert(string.find(string.rep('a', 16), string.rep('a*', 8) .. 'b') == nil)", 50'000'000), 0)
        << m_error;
    EXPECT_EQ(Run("assert(string.find('ab', 'a*b') == 1)", 1000), 0) << m_error;
}

}  // namespace
