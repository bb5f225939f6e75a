// "Quarn.UserRecord" as package scripts call it: saved logins through the store, UTF-8 at the boundary.
#include "lobby/script/objects/ScriptObjects.h"
#include "tests/fixtures/KitTestHost.h"
#include "tests/support/faults/WriteFault.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Each test runs Lua source through RunPackage. The script leaves its results in globals, which
// Number and Text read back by name once the run has returned, so every check comes after the
// script is done.
class UserRecordObjectTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The saved logins and their key go below the test's own folder.
        setenv("XDG_DATA_HOME", (m_folder.Path() + "data").c_str(), 1);
        // Path() ends in a separator, so the folder names are appended without one. Both variables
        // must be set before a script first saves or loads, or the store would work in the folders
        // of whoever runs the tests.
        setenv("XDG_CONFIG_HOME", (m_folder.Path() + "config").c_str(), 1);
        RegisterScriptObjects();
    }
    // The variables are removed, not put back to earlier values, so what follows in this process
    // runs without them.
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        KitTest::TearDown();
    }
};

TEST_F(UserRecordObjectTest, ScriptsSaveLoadAndFindANonAsciiIdAgain)
{
    ASSERT_EQ(RunPackage("Save",
                         u8"local r = GetObject('Quarn.UserRecord')\n"
                         u8"r:SaveLoginInfo(7, 'alice', 'digest-a', 1)\n"
                         u8"r:SaveLoginInfo(7, '张三', 'digest-z', 2)\n"
                         u8"_G.count = r:GetUserCount()\n"
                         u8"_G.first = r:GetUserID(0)\n"
                         u8"_G.second = r:GetUserID(1)\n"
                         u8"_G.outside = r:GetUserID(2)\n"
                         u8"_G.negative = r:GetUserID(-1)\n"
                         u8"_G.again = r:GetPwdByUserID(r:GetUserID(0))\n"
                         u8"_G.unknown = r:GetPwdByUserID('bob')\n"
                         u8"_G.net = r:GetNetworkType()\n"),
              0);
    EXPECT_TRUE(s_errors.empty());
    EXPECT_EQ(Number("count"), 2);
    // Index 0 is the login saved last: alice is saved first and moves to index 1.
    EXPECT_EQ(Text("first"), U8(u8"张三"));
    EXPECT_EQ(Text("second"), "alice");
    EXPECT_EQ(Text("outside"), "");
    EXPECT_EQ(Text("negative"), "");
    // The id goes out to the script and straight back in as a key, so the conversions of both
    // directions have to agree for the lookup to hit.
    EXPECT_EQ(Text("again"), "digest-z");
    EXPECT_EQ(Text("unknown"), "");
    // The network type belongs to the store, not to a login: the 2 of the second save replaces the
    // 1 of the first.
    EXPECT_EQ(Number("net"), 2);
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() + "data/Orvane/7/local.dat"));
}

TEST_F(UserRecordObjectTest, ClearingLeavesTheNetworkTypeAndLoadReadsTheFile)
{
    ASSERT_EQ(RunPackage("Clear",
                         u8"local r = GetObject('Quarn.UserRecord')\n"
                         u8"r:SaveLoginInfo(9, 'alice', 'a', 3)\n"
                         u8"r:ClearUserInfo(9)\n"
                         u8"_G.cleared = r:GetUserCount()\n"
                         u8"r:Load(9)\n"
                         u8"_G.loaded = r:GetUserCount()\n"
                         u8"_G.net = r:GetNetworkType()\n"),
              0);
    EXPECT_TRUE(s_errors.empty());
    EXPECT_EQ(Number("cleared"), 0);
    // Load reads the file that the clearing rewrote. Had the clearing emptied only the memory,
    // alice would be back and the count would be 1.
    EXPECT_EQ(Number("loaded"), 0);
    EXPECT_EQ(Number("net"), 3);
}

// A save the disk does not take is told to its script, with why (UTF-8), so that the player hears
// of it where the save was asked for; a save that works says so.
TEST_F(UserRecordObjectTest, ASaveTellsItsScriptWhetherItWasWrittenAndWhyNot)
{
    // Both runs share this script. tostring is needed because Lua raises an error when nil is
    // concatenated, and the reason is nil after a save that worked.
    const char8_t* script =
        u8"local r = GetObject('Quarn.UserRecord')\n"
        u8"local saved, why = r:SaveLoginInfo(7, 'alice', 'digest-a', 1)\n"
        u8"local cleared, clearWhy = r:ClearUserInfo(8)\n"
        u8"_G.result = tostring(saved) .. ' ' .. tostring(why) .. ' ' .. tostring(cleared) .. ' ' ..\n"
        u8"    tostring(clearWhy)\n";
    {
        ScopedWriteFault full("local.dat");
        ASSERT_EQ(RunPackage("Full", script), 0);
    }
    // Clearing area 8, which was never saved, fails too: a clear writes the file as a save does.
    EXPECT_EQ(Text("result"), U8(u8"false 磁盘空间已满 false 磁盘空间已满"));
    ASSERT_EQ(RunPackage("Room", script), 0);
    EXPECT_EQ(Text("result"), "true nil true nil");
    EXPECT_TRUE(s_errors.empty());
}

}  // namespace
