// Tests of the file and folder helpers and of the clean-up of old log files.
#include "foundation/util/FileUtil.h"

#include "foundation/base/SystemUtil.h"

#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/TestClock.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks path editing, folder creation and look-up, file times and the removal of old logs against
// real files in a temporary program folder. Relative names are resolved from that folder, and
// names match whatever their case and kind of slash. The log tests share a fixture that fixes the
// time zone and the clock and builds a tree of logs, near misses and links; each test moves the
// clock and looks at what is left.
const std::string kTrail = "運";  // DF 5C in GBK

TEST(FileUtilTest, TextHelpers)
{
    struct FolderCase {
        std::string path, folder;
    };
    const FolderCase folders[] = {
        {"C:\\a\\b.txt", "C:\\a\\"}, {"a/b/c", "a/b/"},         {"name.txt", ""},
        {"x/y\\z/w", "x/y\\"},       {"dir/" + kTrail, "dir/"},  // the trail byte is no separator
    };
    for (const FolderCase& c : folders)
        EXPECT_EQ(c.folder, GetFolderOfPath(c.path)) << c.path;

    struct EditCase {
        std::string in, slashed, unslashed;
    };
    const EditCase edits[] = {
        {"", "", ""},
        {"a/b  ", "a/b/", "a/b"},
        {"a/b/", "a/b/", "a/b"},
        {"a\\b\\ \t", "a\\b\\/", "a\\b"},
        {"/", "/", "/"},
        {"dir\\" + kTrail, "dir\\" + kTrail + "/", "dir\\" + kTrail},
    };
    for (const EditCase& c : edits) {
        std::string slashed = c.in;
        EnsureTrailingSlash(&slashed);
        EXPECT_EQ(c.slashed, slashed) << c.in;
        std::string unslashed = c.in;
        RemoveTrailingBackslash(&unslashed);
        EXPECT_EQ(c.unslashed, unslashed) << c.in;
    }

    EXPECT_EQ("ab", JoinText("a", "b"));
    EXPECT_EQ("0.0.0.0", FormatIpAddress(0));
    EXPECT_EQ("255.255.255.255", FormatIpAddress(0xFFFFFFFFu));
    // The highest byte comes first: C0 is 192, A8 is 168, then 0 and 1.
    EXPECT_EQ("192.168.0.1", FormatIpAddress(0xC0A80001u));
}

TEST(FileUtilTest, FoldersAndFiles)
{
    TempProgramFolder folder;
    EXPECT_TRUE(CreateFolderPath(folder.Path() + "x\\y\\z\\"));
    EXPECT_TRUE(FolderExists(folder.Path() + "x\\y\\z\\"));
    EXPECT_TRUE(CreateFolderPath(folder.Path() + "x/y/z"));  // already there
    EXPECT_TRUE(CreateFolderPath("rel\\sub"));  // from the program folder
    EXPECT_TRUE(FolderExists("REL/Sub"));
    // A network share path is refused, as is an empty one.
    EXPECT_FALSE(CreateFolderPath("\\\\server\\share\\folder"));
    EXPECT_FALSE(CreateFolderPath(""));

    folder.WriteFile("Data/File.TXT", "x");
    EXPECT_TRUE(FileExists("data\\file.txt"));
    EXPECT_FALSE(FileExists("data\\other.txt"));
    EXPECT_FALSE(FolderExists("data\\file.txt"));
    // A file stands where a folder of the path would have to be.
    EXPECT_FALSE(CreateFolderPath("Data/File.TXT/below"));

    EXPECT_EQ(folder.Path(), GetModuleFolder(nullptr));
    SetModulePath(folder.Path() + "x/");
    EXPECT_EQ(folder.Path() + "x/", GetModuleFolder(nullptr)) << "the program folder moved";
    // Set back, because the checks that follow expect the temporary folder again.
    SetModulePath(folder.Path());
    EXPECT_EQ(folder.Path(), GetModuleFolder(nullptr));
    EXPECT_EQ(folder.Path() + "Update/Config.ini", MakeModulePath("Update/Config.ini"));
    Dl_info info;
    // Makes sure the address belongs to a loaded module before asking for its folder. That folder
    // differs between systems, so only its form is checked.
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&::write), &info));
    std::string library = GetModuleFolder(reinterpret_cast<void*>(&::write));
    EXPECT_FALSE(library.empty());
    EXPECT_EQ('/', library.back());

    const char* old = std::getenv("TMPDIR");
    // Copied, since the setenv below may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ("/var/tmp/", GetTempFolder());
    unsetenv("TMPDIR");
    EXPECT_EQ("/tmp/", GetTempFolder());
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
}

TEST(FileUtilTest, ModifyTimeInUtcAndLocalTime)
{
    // POSIX zone strings give the hours to add to local time to reach UTC, so CST-8 is eight hours
    // ahead of UTC.
    ScopedTimeZone zone("CST-8");
    TempProgramFolder folder;
    std::string file = folder.WriteFile("t.bin", "x");
    // UTIME_OMIT leaves the access time alone. The 250000000 nanoseconds must come back as 250
    // milliseconds.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1425205230, 250000000}};  // 2015-03-01 10:20:30.25 UTC
    ASSERT_EQ(0, utimensat(AT_FDCWD, file.c_str(), times, 0));

    SYSTEMTIME utc, local;
    ASSERT_TRUE(GetFileModifyTime("T.BIN", &utc, false));
    EXPECT_EQ(2015, utc.wYear);
    EXPECT_EQ(3, utc.wMonth);
    EXPECT_EQ(1, utc.wDay);
    EXPECT_EQ(0, utc.wDayOfWeek);  // a Sunday
    EXPECT_EQ(10, utc.wHour);
    EXPECT_EQ(20, utc.wMinute);
    EXPECT_EQ(30, utc.wSecond);
    EXPECT_EQ(250, utc.wMilliseconds);
    ASSERT_TRUE(GetFileModifyTime(file, &local, true));
    // 10:20 UTC plus eight hours.
    EXPECT_EQ(18, local.wHour);

    // A value the failed call must overwrite, which proves that the result is cleared and not left
    // stale.
    local.wYear = 1;
    EXPECT_FALSE(GetFileModifyTime(folder.Path() + "none", &local, true));
    EXPECT_EQ(0, local.wYear);
}

// Every test starts from a fresh tree. The zone is declared first, so it is in force before the
// other members are built and is undone last.
class DeleteOldLogsTest : public ::testing::Test {
protected:
    // 2015-03-01 00:00:00 at UTC+8 is 2015-02-28 16:00:00 UTC.
    static constexpr int64_t kMarchFirst = 1425139200;

    void SetUp() override
    {
        m_old = m_folder.WriteFile("log/2015-3/lobby_2015-03-01.log", "old");
        m_oldOfProcess = m_folder.WriteFile("log/2015-3/lobby_4242_2015-03-01.log", "old");  // a lobby's own log
        m_newer = m_folder.WriteFile("log/2015-3/lobby_2015-03-02.log", "newer");
        m_readme = m_folder.WriteFile("log/README", "keep");
        // This name and the next two each break one rule: the ending is not .log, no underscore
        // precedes the date, or the date does not exist.
        m_notLog = m_folder.WriteFile("log/2015-3/notes_2015-03-01.txt", "keep");
        m_noUnderscore = m_folder.WriteFile("log/2015-3/x2015-03-01.log", "keep");
        m_badDate = m_folder.WriteFile("log/2015-3/lobby_2015-02-30.log", "keep");
        m_outside = m_folder.WriteFile("elsewhere/game_2015-03-01.log", "outside");
        m_outsideFile = m_folder.WriteFile("elsewhere2/single_2015-03-01.log", "outside");
        // Both links lead to files whose names are old enough to delete, so only the handling of
        // links can save them.
        symlink((m_folder.Path() + "elsewhere").c_str(), (m_folder.Path() + "log/linked").c_str());
        symlink(m_outsideFile.c_str(), (m_folder.Path() + "log/2015-3/link_2015-03-01.log").c_str());
    }
    bool Exists(const std::string& path)
    {
        struct stat st;
        // lstat looks at the link itself, so a link counts as present even if its target is gone.
        return lstat(path.c_str(), &st) == 0;
    }

    ScopedTimeZone m_zone{"CST-8"};
    TestClock m_clock{kMarchFirst};
    TempProgramFolder m_folder;
    std::string m_old, m_oldOfProcess, m_newer, m_readme, m_notLog, m_noUnderscore, m_badDate, m_outside, m_outsideFile;
};

TEST_F(DeleteOldLogsTest, KeepsTheSixthDayAndDeletesTheSeventh)
{
    // Age goes by local calendar days. On 7 March the log of the 1st is six days old and stays;
    // one minute later it is seven and goes, while the log of the 2nd is then six.
    m_clock.Set(kMarchFirst + 7 * 86400 - 60);  // 2015-03-07 23:59 local
    DeleteOldLogs(m_folder.Path() + "log");
    EXPECT_TRUE(Exists(m_old));

    m_clock.Set(kMarchFirst + 7 * 86400);  // 2015-03-08 00:00 local
    DeleteOldLogs(m_folder.Path() + "log/");
    EXPECT_FALSE(Exists(m_old));
    EXPECT_FALSE(Exists(m_oldOfProcess));
    EXPECT_TRUE(Exists(m_newer));
    for (const std::string& kept : {m_readme, m_notLog, m_noUnderscore, m_badDate})
        EXPECT_TRUE(Exists(kept)) << kept;
}

TEST_F(DeleteOldLogsTest, NeverFollowsLinksOutOfTheTree)
{
    // 31 March, when both dated logs are past the limit.
    m_clock.Set(kMarchFirst + 30 * 86400);
    DeleteOldLogs("log");  // relative to the program folder
    EXPECT_FALSE(Exists(m_old));
    EXPECT_FALSE(Exists(m_newer));
    EXPECT_TRUE(Exists(m_outside));
    EXPECT_TRUE(Exists(m_outsideFile));
    EXPECT_TRUE(Exists(m_folder.Path() + "log/2015-3/link_2015-03-01.log"));

    // A log folder that is itself a link is not entered either.
    symlink((m_folder.Path() + "elsewhere").c_str(), (m_folder.Path() + "loglink").c_str());
    // The folder behind the link holds a log dated 1 March, which would go if the link were
    // followed.
    DeleteOldLogs(m_folder.Path() + "loglink");
    EXPECT_TRUE(Exists(m_outside));
}

TEST_F(DeleteOldLogsTest, DeleteFileIfOldChecksTheName)
{
    m_clock.Set(kMarchFirst + 30 * 86400);
    // Called directly, without the folder walk, so the function itself must refuse wrong names and
    // links. It returns true for the log it removes.
    EXPECT_FALSE(DeleteFileIfOld(m_notLog));
    EXPECT_FALSE(DeleteFileIfOld(m_badDate));
    EXPECT_FALSE(DeleteFileIfOld(m_folder.Path() + "log/2015-3/link_2015-03-01.log"));
    EXPECT_TRUE(DeleteFileIfOld(m_old));
    EXPECT_FALSE(Exists(m_old));
}

}  // namespace
