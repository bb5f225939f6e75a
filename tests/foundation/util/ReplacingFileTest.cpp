// Kept files are replaced whole or not at all: modes, a full disk, a file that must be new.
#include "foundation/base/Log.h"
#include "foundation/util/ReplacingFile.h"

#include "tools/testkit/LogLines.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/faults/WriteFault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

// Checks that a kept file is either fully replaced or left as it was. New content goes to a
// temporary in the same folder through CReplacingFile, and Commit or CommitNew then gives it the
// final name; ReplaceFileBytes does all of this in one call. The fixture collects log lines, so
// the tests can tell a reported failure from a silent one.
class ReplacingFileTest : public ::testing::Test {
protected:
    ReplacingFileTest() { LogInit("replacing", 1, LOG_DEBUG, &lines); }
    // Runs before the members are destroyed, so the log is closed while lines still exists.
    ~ReplacingFileTest() override { LogClose(); }

    // Lists the whole folder, so a leftover temporary shows up under whatever name it has.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path() + "data"))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static mode_t Mode(const std::string& path)
    {
        struct stat info {};
        // The mask removes the file type and keeps the mode bits; 0 means stat failed.
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    TempProgramFolder folder;
    LogLines lines;
};

TEST_F(ReplacingFileTest, TheNewContentTakesThePlaceOfTheOldWithTheModeGiven)
{
    const std::string path = folder.WriteFile("data/kept.dat", "old content");
    // Starts from a mode other than 0600, so the check below proves that the mode comes from the
    // argument and not from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(ReplaceFileBytes(path, "new", 0600, "test"));
    EXPECT_EQ(folder.ReadFile("data/kept.dat"), "new");
    EXPECT_EQ(Mode(path), 0600u);
    ASSERT_TRUE(ReplaceFileBytes(folder.Path() + "data/made.dat", "made", 0644, "test"));
    EXPECT_EQ(Mode(folder.Path() + "data/made.dat"), 0644u);
    EXPECT_EQ(Names().size(), 2u) << "no temporary is left";
    EXPECT_EQ(lines.Count("test"), 0);
}

// A full disk at any write: the old file stays whole, the temporary goes, and the log says which
// file and why.
TEST_F(ReplacingFileTest, AFailedWriteKeepsTheOldFileAndIsLogged)
{
    const std::string path = folder.WriteFile("data/kept.dat", "old content");
    {
        // Declared before the file, so the fault is still active when the file is destroyed at the
        // end of the block.
        ScopedWriteFault full("kept.dat");
        CReplacingFile file(path, 0600, "ReplacingFileTest");
        EXPECT_TRUE(file.IsOpen());
        EXPECT_FALSE(file.Write("new", 3));
        // After a failed write Commit must refuse too, or an incomplete file would replace the old
        // one. It makes no further write, so the refused count stays 1.
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(full.Refused(), 1);
    }
    EXPECT_EQ(folder.ReadFile("data/kept.dat"), "old content");
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.dat"});
    // One line, although both Write and Commit returned false.
    EXPECT_EQ(lines.Count("ReplacingFileTest: "), 1);
    EXPECT_TRUE(lines.Contains("No space left on device"));

    EXPECT_FALSE(ReplaceFileBytes(folder.Path() + "none/kept.dat", "x", 0600, "ReplacingFileTest"));
    EXPECT_EQ(lines.Count("ReplacingFileTest: "), 2) << "a folder that is not there";
}

TEST_F(ReplacingFileTest, AFileThatMustBeNewLeavesOneThatIsThere)
{
    const std::string path = folder.WriteFile("data/seal.key", "first");
    CReplacingFile second(path, 0600, "test");
    ASSERT_TRUE(second.Write("second", 6));
    EXPECT_FALSE(second.CommitNew());
    EXPECT_EQ(folder.ReadFile("data/seal.key"), "first");
    // Checked while second still exists, so CommitNew itself has removed the temporary.
    EXPECT_EQ(Names(), std::vector<std::string>{"seal.key"});
    EXPECT_EQ(lines.Count("test"), 0) << "an existing file is the caller's to judge";

    CReplacingFile made(folder.Path() + "data/new.key", 0600, "test");
    ASSERT_TRUE(made.Write("new", 3));
    EXPECT_TRUE(made.CommitNew());
    EXPECT_EQ(folder.ReadFile("data/new.key"), "new");
}

}  // namespace
