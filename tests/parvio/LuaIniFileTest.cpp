// Tests of the game client's configuration reader: the maps, the log lines and the sandbox.
#include "parvio/LuaIniFile.h"
#include "foundation/base/MessageBoxHook.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds small Lua scripts to CLuaIniFile and checks what it keeps, what it refuses and what it
// writes to its log. A test puts its script into a temporary program folder through LoadScript,
// queries the typed getters or maps, and calls Close before it reads the log beside the script.
// Message boxes go to a hook that records their text in g_boxes. That list is at file scope
// because the hook is a plain function without a fixture, so the fixture's constructor empties it
// for each test.
std::vector<std::string> g_boxes;
void RecordBox(const char* text, const char*)
{
    g_boxes.push_back(text);
}

class LuaIniFileTest : public ::testing::Test {
protected:
    LuaIniFileTest()
    {
        g_boxes.clear();
        SetMessageBoxHook(RecordBox);
    }
    // Takes the hook out again, so that tests outside this fixture do not record into g_boxes.
    ~LuaIniFileTest() override { SetMessageBoxHook(nullptr); }

    // Loads the script as config.ini and closes the reader, so that the log is complete.
    bool LoadScript(CLuaIniFile& file, const std::string& script)
    {
        // The reader is still open on return; a test that reads the log calls Close() first. The
        // path is kept for tests that load the same file again or look for its name in a box.
        m_path = m_folder.WriteFile("G/config.ini", script);
        return file.Load(m_path);
    }
    std::string LogText() { return m_folder.ReadFile("G/config.ini.log"); }
    int CountLines(const std::string& line)
    {
        const std::string log = LogText();
        int count = 0;
        // The newline is part of the search, so the text has to end its line, but it need not
        // begin it. Trailing spaces in the expected text count too.
        for (size_t at = log.find(line + "\n"); at != std::string::npos; at = log.find(line + "\n", at + 1))
            ++count;
        return count;
    }

    TempProgramFolder m_folder;
    std::string m_path;
};

TEST_F(LuaIniFileTest, GlobalTablesBecomeDottedKeysAndTheSummaryCountsThem)
{
    CLuaIniFile file;
    ASSERT_TRUE(LoadScript(file,
                           "config = { loglevel = 2.9, neg = -2.9 }\n"
                           "resource = { respath = 'skin', dlgsize = '800,600', advert1 = { size = '1,2' } }\n"
                           "loose = 5\n"));
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. The fallbacks -1 and 0 differ
    // from both, so a missed key would show.
    EXPECT_EQ(file.GetInt("config.loglevel", -1, true), 2);
    EXPECT_EQ(file.GetInt("config.neg", 0, true), -2);
    EXPECT_EQ(file.GetString("resource.respath", "", true), "skin");
    EXPECT_EQ(file.GetString("resource.advert1.size", "", true), "1,2");
    EXPECT_EQ(file.GetInt("loose", 7, false), 7);  // a global outside any table is not kept
    file.Close();
    const std::string log = LogText();
    EXPECT_EQ(log.rfind("---Start Log---------------------\n", 0), 0u);
    // The two tables are config and resource; the nested advert1 is not counted. The five values
    // are loglevel, neg, respath, dlgsize and advert1.size, without loose.
    EXPECT_NE(log.find("0 functions & 2 tables & 5 values have loaded.\n"), std::string::npos);
    EXPECT_NE(log.find("---End Log---------------------\n"), std::string::npos);
}

TEST_F(LuaIniFileTest, EachGetterReadsOnlyItsOwnMapAndLogsMisses)
{
    CLuaIniFile file;
    ASSERT_TRUE(LoadScript(file, "config = { loglevel = '2' }\nresource = { gametip = { tip3 = 'x' } }\n"));
    // The quoted '2' is kept as a string and not converted, so the integer getter misses it and
    // returns the fallback 9.
    EXPECT_EQ(file.GetInt("config.loglevel", 9, true), 9);
    EXPECT_EQ(file.GetString("config.loglevel", "", true), "2");
    int found = 0;
    for (int i = 0; i < 10; ++i)
        found += !file.GetString("resource.gametip.tip" + std::to_string(i), "", true).empty();
    EXPECT_EQ(found, 1);
    file.GetString(std::string(1100, 'k'), "", true);  // the line is cut to its buffer
    file.Close();
    EXPECT_EQ(CountLines("section = config.loglevel not found."), 1);
    int missing = 0;
    for (int i = 0; i < 10; ++i)
        missing += CountLines("section = resource.gametip.tip" + std::to_string(i) + " not found.");
    EXPECT_EQ(missing, 9);
    // "section = " is 10 characters, and 10 + 1013 = 1023, so the key loses 87 of its 1100
    // characters and the " not found." ending is gone, while the newline is still written.
    EXPECT_NE(LogText().find("section = " + std::string(1013, 'k') + "\n"), std::string::npos);
}

TEST_F(LuaIniFileTest, UnsupportedEntriesAreLoggedAndSkipped)
{
    CLuaIniFile file;
    ASSERT_TRUE(LoadScript(file,
                           "resource = { list = { 'a', 'b' }, flag = true, fn = function() end }\n"
                           "function helper() end\n"
                           "string = { x = 'shadow' }\n"));
    EXPECT_EQ(file.Functions().count("helper"), 1u);
    // Even x = 'shadow' is absent: a global table named string, like Lua's own library, is passed
    // over. The summary below therefore counts resource as the only table.
    EXPECT_TRUE(file.Strings().empty());
    file.Close();
    // One line for each of the two array elements, whose keys are numbers and not names.
    EXPECT_EQ(CountLines("err in read table = resource.list: unknown data type"), 2);
    EXPECT_EQ(CountLines("err in read section = resource.flag: no support type typename = boolean"), 1);
    EXPECT_EQ(CountLines("err in read section = resource.fn: no support type typename = function"), 1);
    EXPECT_NE(LogText().find("1 functions & 1 tables & 0 values have loaded."), std::string::npos);
}

TEST_F(LuaIniFileTest, FailedLoadsWriteTheirLine)
{
    const struct {
        const char* script;
        const char* line;
    } cases[] = {
        {"resource = {", "syntax error in Lua file. "},
        {"error('boom')", "  error in pcall.  "},
        {"os.execute('touch /tmp/x')", "  error in pcall.  "},  // no os library in the sandbox
        {"dofile('other.ini')", "  error in pcall.  "},
        {"while true do end", "  error in pcall.  "},  // the instruction budget ends it
    };
    for (const auto& c : cases) {
        CLuaIniFile file;
        EXPECT_FALSE(LoadScript(file, c.script)) << c.script;
        file.Close();
        // Four of the cases expect the same line in the same log file, so a count of 1 also shows
        // that each load starts the log afresh.
        EXPECT_EQ(CountLines(c.line), 1) << c.script;
    }
    CLuaIniFile file;
    EXPECT_FALSE(file.Load(m_folder.Path() + "G/missing.ini"));
    file.Close();
    EXPECT_NE(m_folder.ReadFile("G/missing.ini.log").find("cannot open Lua file. \n"), std::string::npos);
}

TEST_F(LuaIniFileTest, ASecondLoadWithoutCloseFailsAndKeepsTheValues)
{
    CLuaIniFile file;
    ASSERT_TRUE(LoadScript(file, "config = { a = 1 }"));
    EXPECT_FALSE(file.Load(m_path));
    ASSERT_EQ(g_boxes.size(), 1u);
    // Only the start of the text is compared, because the id after it depends on the system's
    // error.
    EXPECT_EQ(g_boxes[0].rfind("log file = " + m_path + ".log open failed, id = ", 0), 0u);
    EXPECT_EQ(file.GetInt("config.a", 0, false), 1);
    file.Close();
    // After Close the same reader object can load the same file again.
    EXPECT_TRUE(file.Load(m_path));
}

TEST_F(LuaIniFileTest, TablesThatReferToThemselvesAreReadOnce)
{
    CLuaIniFile file;
    // The first table contains itself, so a reader that followed every reference would not end.
    // The second is a chain of 100 nested tables with the only number, v, in the innermost one.
    ASSERT_TRUE(LoadScript(file,
                           "resource = { name = 'n' }\nresource.self = resource\n"
                           "deep = {}\nlocal t = deep\nfor i = 1, 100 do t.n = {} t = t.n end\nt.v = 1\n"));
    EXPECT_EQ(file.GetString("resource.name", "", false), "n");
    EXPECT_TRUE(file.Numbers().empty());  // beyond the depth bound
}

}  // namespace
