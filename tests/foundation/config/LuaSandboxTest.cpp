// Tests of the restricted Lua state shared by configuration files, game files and interface scripts.
#include "foundation/config/LuaSandbox.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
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

} // namespace
