// Tests of the Lua configuration reader: lookups, caches, limits, broken files and the sandbox.
#include "foundation/config/LuaConfig.h"
#include "foundation/config/LuaSandbox.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

class LuaConfigTest : public ::testing::Test {
protected:
    // Writes the chunk to a file of the program folder and runs it into the reader.
    bool Run(const std::string& chunk, const std::string& name = "test.dat")
    {
        return m_config.LoadFile(m_folder.WriteFile(name, chunk));
    }

    TempProgramFolder m_folder;
    CLuaConfig m_config;
};

const char kConfig[] = R"(
config = {
    areaid = 430000.9,
    areatext = "430000",
    negative = -2.7,
    flag = true,
    off = false,
    hall = { title = "Hall", advert = "/ad.html", count = 3 },
    list = { "first", "second" },
    huge = 1e300,
}
top = 12.9
tophuge = 1e300
topnegative = -1e300
topflag = true
toptext = "top"
)";

TEST_F(LuaConfigTest, LiveLookupsByDottedPath)
{
    ASSERT_TRUE(Run(kConfig));
    struct IntCase {
        const char* path;
        bool found;
        int32_t value;
    };
    const IntCase ints[] = {
        {"config.areaid", true, 430000},  // the fraction is cut off
        {"config.negative", true, -2},  // toward zero
        {"config.areatext", false, 0},  // texts are not numbers
        {"config..areaid", true, 430000},  // a doubled dot is a single dot
        {".config.areaid.", true, 430000},
        {"config.hall.count", true, 3},
        {"config.missing.count", false, 0},  // a middle table that does not exist
        {"config.flag", false, 0},
        {"top", true, 12},
        {"config.huge", true, INT32_MAX},  // held to the int32 range
        {"tophuge", true, INT32_MAX},  // a global the same way as a table entry
        {"topnegative", true, INT32_MIN},
        {"toptext", false, 0},
        {"", false, 0},
        {"...", false, 0},
    };
    for (const IntCase& c : ints) {
        int32_t value = -99;
        EXPECT_EQ(m_config.GetInt(c.path, &value), c.found) << c.path;
        EXPECT_EQ(value, c.found ? c.value : -99) << c.path;
    }

    std::string text = "stale";
    EXPECT_FALSE(m_config.GetString("config.areaid", &text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(m_config.GetString("config.hall.title", &text));
    EXPECT_EQ(text, "Hall");
    EXPECT_TRUE(m_config.GetString("config.list.2", &text));  // an array element by its index
    EXPECT_EQ(text, "second");
    EXPECT_TRUE(m_config.GetString("toptext", &text));
    EXPECT_EQ(text, "top");
    text = "stale";
    EXPECT_FALSE(m_config.GetString("config.missing.title", &text));
    EXPECT_EQ(text, "");

    bool flag = false;
    EXPECT_TRUE(m_config.GetBool("config.flag", &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(m_config.GetBool("config.off", &flag));
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_FALSE(m_config.GetBool("config.missing.flag", &flag));
    EXPECT_FALSE(m_config.GetBool("config.areaid", &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(m_config.GetBool("topflag", &flag));
}

TEST_F(LuaConfigTest, LookupsSeeTheStateOfTheMoment)
{
    ASSERT_TRUE(Run("config = { areaid = 1 }"));
    ASSERT_TRUE(m_config.LoadTable("config"));
    ASSERT_TRUE(Run("config.areaid = 2", "second.dat"));
    int32_t value = 0;
    EXPECT_TRUE(m_config.GetInt("config.areaid", &value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(m_config.GetCachedInt("config.areaid", &value));  // the cache keeps what it read
    EXPECT_EQ(value, 1);
}

TEST_F(LuaConfigTest, LoadTableFlattensIntoTwoCaches)
{
    ASSERT_TRUE(Run(R"(
        style = { style01 = "a", color = { clr01 = "red", n = 2.9 }, flag = true, "indexed", f = print }
        number = 5
    )"));
    ASSERT_TRUE(m_config.LoadTable("style"));
    std::string text;
    int32_t value = 0;
    EXPECT_TRUE(m_config.GetCachedString("style.style01", &text));
    EXPECT_EQ(text, "a");
    EXPECT_TRUE(m_config.GetCachedString("style.color.clr01", &text));
    EXPECT_EQ(text, "red");
    EXPECT_TRUE(m_config.GetCachedString("style.1", &text));
    EXPECT_EQ(text, "indexed");
    EXPECT_TRUE(m_config.GetCachedInt("style.color.n", &value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(m_config.GetCachedInt("style.flag", &value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(m_config.GetCachedString("style.f", &text));
    EXPECT_FALSE(m_config.GetCachedString("STYLE.STYLE01", &text));  // case-sensitive

    for (const char* name : {"number", "missing"}) {
        EXPECT_TRUE(m_config.LoadTable(name));
        text = "untouched";
        EXPECT_FALSE(m_config.GetCachedString("style.style01", &text));
        EXPECT_EQ(text, "untouched");
        EXPECT_FALSE(m_config.GetCachedInt("style.flag", &value));
    }
}

TEST_F(LuaConfigTest, TablesBelowTheDepthLimitAreSeenEmpty)
{
    // t.l2 ... t.l9 are read; the tenth table (l10) is seen as empty while its siblings are read.
    ASSERT_TRUE(Run(R"(
        t = { l2 = { l3 = { l4 = { l5 = { l6 = { l7 = { l8 = { l9 = {
                x = 9, l10 = { y = 10 }, z = 11 } } } } } } } } }
    )"));
    const std::string nine = "t.l2.l3.l4.l5.l6.l7.l8.l9";
    int32_t value = 0;
    EXPECT_TRUE(m_config.GetInt(nine + ".x", &value));
    EXPECT_EQ(value, 9);
    EXPECT_TRUE(m_config.GetInt(nine + ".z", &value));
    EXPECT_EQ(value, 11);
    EXPECT_FALSE(m_config.GetInt(nine + ".l10.y", &value));

    ASSERT_TRUE(m_config.LoadTable("t"));
    EXPECT_TRUE(m_config.GetCachedInt(nine + ".x", &value));
    EXPECT_TRUE(m_config.GetCachedInt(nine + ".z", &value));
    EXPECT_FALSE(m_config.GetCachedInt(nine + ".l10.y", &value));
}

TEST_F(LuaConfigTest, BrokenFilesFailAndKeepTheState)
{
    ASSERT_TRUE(Run("config = { areaid = 7 }"));
    EXPECT_FALSE(Run("config = { areaid = ", "syntax.dat"));
    EXPECT_FALSE(m_config.LoadFile(m_folder.Path() + "missing.dat"));
    EXPECT_FALSE(Run("partial = 1\nerror('stop')\nafter = 2", "runtime.dat"));
    int32_t value = 0;
    EXPECT_TRUE(m_config.GetInt("config.areaid", &value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(m_config.GetInt("partial", &value));
    EXPECT_FALSE(m_config.GetInt("after", &value));
    // Values a chunk returns are not kept: the depth limit stays where it was.
    ASSERT_TRUE(Run("return 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20", "ret.dat"));
    ASSERT_TRUE(Run("t = { a = { b = { c = { d = { e = { f = { g = { h = { v = 8 } } } } } } } } }", "deep.dat"));
    EXPECT_TRUE(m_config.GetInt("t.a.b.c.d.e.f.g.h.v", &value));
    EXPECT_EQ(value, 8);
}

TEST_F(LuaConfigTest, SandboxRefusesWhatReachesOutside)
{
    const std::string marker = m_folder.Path() + "marker";
    const std::string chunks[] = {
        "os.execute('touch " + marker + "')",
        "io.open('" + marker + "', 'w')",
        "require('os')",
        "dofile('" + marker + "')",
        "loadfile('" + marker + "')",
        "loadstring('x = 1')()",
        "load(function() return nil end)",
        "debug.getinfo(1)",
        "package.loadlib('libc.so.6', 'system')",
    };
    for (const std::string& chunk : chunks)
        EXPECT_FALSE(Run("config = { areaid = 1 }\n" + chunk)) << chunk;
    EXPECT_FALSE(m_folder.Exists("marker"));
    // Precompiled chunks are refused; a "#" first line is skipped as for source files.
    EXPECT_FALSE(Run(std::string("\033Lua\x51\0", 6) + "garbage", "compiled.dat"));
    EXPECT_TRUE(Run("#!/usr/bin/lua\nshebang = string.upper('ok') .. math.floor(2.5) .. table.concat({1, 2})"));
    std::string text;
    EXPECT_TRUE(m_config.GetString("shebang", &text));
    EXPECT_EQ(text, "OK212");
}

// Hostile files fail like broken ones, in bounded time, stack and memory, and the reader goes on.
TEST_F(LuaConfigTest, HostileFilesFailWithinBounds)
{
    const std::string chunks[] = {
        // Deep recursion in the pattern matcher (a C stack overflow without the guard), in each
        // pattern function and through the method form.
        "string.find(string.rep(\"a\",150000),string.rep(\"a?\",150000))",
        "x = string.match(string.rep('a', 1000), string.rep('(a)', 300))",
        "for w in string.gmatch('aaa', string.rep('a*', 300)) do end",
        "x = ('aaa'):gsub(string.rep('a-', 300), '')",
        // Backtracking that grows exponentially inside one call of the matcher.
        "string.find(string.rep('a', 16), string.rep('a*', 16) .. 'b')",
        "string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')",
        "pcall(string.match, string.rep('a', 40), string.rep('a-', 40) .. 'b') while true do end",
        // Endless loops, also when the script catches the error or hides in a coroutine.
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "local co = coroutine.create(function() while true do end end) coroutine.resume(co) while true do end",
        "local function f() return f() end f()",
        // Memory without end.
        "local t = {} for i = 1, 1e9 do t[i] = i end",
        "local s = 'x' for i = 1, 40 do s = s .. s end",
        "x = string.rep('x', 2^29)",
    };
    for (const std::string& chunk : chunks) {
        EXPECT_FALSE(Run("before = 1\n" + chunk, "hostile.dat")) << chunk;
        int32_t value = 0;
        EXPECT_TRUE(m_config.GetInt("before", &value)) << chunk;
    }
    // Patterns of ordinary depth still work, and the reader still runs files.
    ASSERT_TRUE(Run("a, b = string.match('hello world', '^(%w+)%s+(%w*)$')\n"
                    "c = string.gsub('a-b-c', '%-', '+')\n"
                    "d = string.find('x]y', '[]]')\n"
                    "e = string.find('aaa', string.rep('a?', 150))"));
    std::string text;
    EXPECT_TRUE(m_config.GetString("b", &text));
    EXPECT_EQ(text, "world");
    EXPECT_TRUE(m_config.GetString("c", &text));
    EXPECT_EQ(text, "a+b+c");
    int32_t value = 0;
    EXPECT_TRUE(m_config.GetInt("d", &value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(m_config.GetInt("e", &value));
    EXPECT_EQ(value, 1);
}

TEST_F(LuaConfigTest, InstructionBudgetIsSettable)
{
    const std::string loop = "n = 0 for i = 1, 200000 do n = n + 1 end";
    m_config.SetInstructionBudget(50000);
    EXPECT_FALSE(Run(loop));
    m_config.SetInstructionBudget(LuaSandbox::kUnlimited);
    EXPECT_TRUE(Run(loop));
    m_config.SetInstructionBudget(LuaSandbox::kConfigBudget);
    EXPECT_TRUE(Run(loop));
}

// A table under many keys of itself was read once per path: width to the power of the depth.
TEST_F(LuaConfigTest, LoadTableReadsEachTableOnce)
{
    ASSERT_TRUE(Run("t = { v = 1 } for i = 1, 30 do t['k' .. i] = t end\n"
                    "u = { w = 2 } t.shared, t.again = u, u"));
    ASSERT_TRUE(m_config.LoadTable("t"));
    int32_t value = 0;
    EXPECT_TRUE(m_config.GetCachedInt("t.v", &value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(m_config.GetCachedInt("t.k1.v", &value));
    // A table under two keys is read at one of them.
    const bool shared = m_config.GetCachedInt("t.shared.w", &value);
    const bool again = m_config.GetCachedInt("t.again.w", &value);
    EXPECT_NE(shared, again);
    EXPECT_EQ(value, 2);
}

// The state holds a text once however many keys name it, the caches a copy per key and every
// dotted key whole: a small file could make them hold gigabytes. Past the state's own memory cap
// the table is refused and the caches stay empty; a table within it is read.
TEST_F(LuaConfigTest, LoadTableRefusesCopiesPastTheMemoryCap)
{
    const struct {
        const char* what;
        const char* chunk;
    } cases[] = {
        {"one text under 300 keys",
         "local s = string.rep('a', 2^20) t = { n = 1 } for i = 1, 300 do t['k' .. i] = s end"},
        {"300 values under one long key",
         "local k = string.rep('k', 2^20) t = { n = 1, [k] = {} } for i = 1, 300 do t[k][i] = i end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Run(c.chunk));
        EXPECT_FALSE(m_config.LoadTable("t"));
        int32_t value = 0;
        EXPECT_FALSE(m_config.GetCachedInt("t.n", &value));
    }
    ASSERT_TRUE(Run("local s = string.rep('a', 2^20) t = { n = 1 } for i = 1, 100 do t['k' .. i] = s end"));
    ASSERT_TRUE(m_config.LoadTable("t"));
    std::string text;
    EXPECT_TRUE(m_config.GetCachedString("t.k100", &text));
    EXPECT_EQ(text.size(), 1u << 20);
}

// Lua reads and prints numbers through the C library, which follows LC_NUMERIC.
TEST_F(LuaConfigTest, NumbersDoNotDependOnTheProcessLocale)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        const std::string command = "localedef -i de_DE -f UTF-8 " + m_folder.Path() + "de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            setenv("LOCPATH", m_folder.Path().c_str(), 1);
            std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
            unsetenv("LOCPATH");
        }
    }
    if (std::string(std::setlocale(LC_NUMERIC, nullptr)) != "de_DE.UTF-8")
        GTEST_SKIP() << "no locale with a decimal comma";

    const bool ran = Run("config = { n = tonumber('2.5') * 2, s = tostring(1.5), m = 2.75 }");
    std::string text;
    int32_t value = 0;
    const bool gotText = m_config.GetString("config.s", &text);
    const bool gotInt = m_config.GetInt("config.n", &value);
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_TRUE(ran);
    EXPECT_TRUE(gotText);
    EXPECT_EQ(text, "1.5");
    EXPECT_TRUE(gotInt);
    EXPECT_EQ(value, 5);
}

}  // namespace
