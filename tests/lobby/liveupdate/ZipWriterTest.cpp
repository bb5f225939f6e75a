// The zip writer: entry names relative to the root, refusals, skipped dot files, kept modes.
#include "lobby/liveupdate/ZipWriter.h"

#include "foundation/base/Log.h"
#include "foundation/util/ZipReader.h"
#include "tests/support/faults/WriteFault.h"
#include "tools/testkit/LogLines.h"
#include "tools/testkit/TempProgramFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The log's lines while the object lives.
struct CapturedLog {
    // The log is given the address of a member. The constructor body runs after the members are
    // built and the destructor body before they are destroyed, so the log is closed while the
    // lines still exist.
    CapturedLog() { LogInit("zipwriter", 1, LOG_DEBUG, &lines); }
    ~CapturedLog() { LogClose(); }
    LogLines lines;
};

struct Entry {
    std::string name;
    bool folder;
    uint32_t mode;
    // EXPECT_EQ on two vectors of entries needs this comparison.
    bool operator==(const Entry& other) const
    {
        return name == other.name && folder == other.folder && mode == other.mode;
    }
};

// Lists the archive in stored order. An archive that cannot be opened or has no first entry gives
// an empty list, so the caller's comparison fails instead of the helper.
std::vector<Entry> Entries(const std::string& archive)
{
    std::vector<Entry> entries;
    CZipReader zip;
    if (!zip.Open(archive) || !zip.GoToFirstFile())
        return entries;
    do {
        ZipEntryInfo info;
        zip.GetCurrentFileInfo(&info);
        // Unix modes sit in the upper 16 bits of a zip entry's external attributes. The mask drops
        // the file type: 0100644 becomes 0644 and 040755 becomes 0755.
        entries.push_back({info.name, info.isFolder, (info.externalAttributes >> 16) & 0777});
    } while (zip.GoToNextFile());
    return entries;
}

class ZipWriterTest : public ::testing::Test {
protected:
    // Builds a root with a plain file, a script, nested folders, a dot file and a dot folder, and
    // one file beside the root for the refusals. Modes are set explicitly because those of new
    // files depend on the umask.
    void SetUp() override
    {
        m_root = m_folder.Path() + "root/";
        m_folder.WriteFile("root/a.txt", "a");
        m_folder.WriteFile("root/sub/b.txt", "bb");
        m_folder.WriteFile("root/sub/.hidden", "h");
        m_folder.WriteFile("root/sub/.dot/x.txt", "x");
        m_folder.WriteFile("root/sub/deep/c.txt", "ccc");
        m_folder.WriteFile("root/run.sh", "#!/bin/sh\n");
        m_folder.WriteFile("outside.txt", "o");
        fs::permissions(m_root + "run.sh", fs::perms(0755));
        fs::permissions(m_root + "a.txt", fs::perms(0644));
        fs::permissions(m_root + "sub/b.txt", fs::perms(0644));
        fs::permissions(m_root + "sub/deep/c.txt", fs::perms(0600));
        fs::permissions(m_root + "sub", fs::perms(0755));
        fs::permissions(m_root + "sub/deep", fs::perms(0750));
        // The archive lies beside the root, not in it, so adding the whole root cannot pick up the
        // archive itself.
        m_archive = m_folder.Path() + "out.zip";
    }

    TempProgramFolder m_folder;
    std::string m_root;
    std::string m_archive;
};

TEST_F(ZipWriterTest, FileEntryNames)
{
    struct Case {
        std::string path;
        bool flatten;
        bool added;
        std::string name;
    };
    const std::string out = m_folder.Path();
    // Relative paths count from the root, and both separators are accepted.
    // "sub/../../outside.txt" starts below the root but climbs out: the first ".." returns to the
    // root, the second leaves it. A folder is refused as a file.
    const std::vector<Case> cases = {
        {"a.txt", false, true, "a.txt"},
        {".\\sub\\b.txt", false, true, "sub\\b.txt"},
        {m_root + "sub\\deep\\c.txt", false, true, "sub/deep/c.txt"},
        {m_root + "sub/b.txt", true, true, "b.txt"},
        {"..\\outside.txt", false, false, ""},
        {"sub/../../outside.txt", false, false, ""},
        {m_root + "../outside.txt", false, false, ""},
        {out + "outside.txt", false, false, ""},
        {"missing.txt", false, false, ""},
        {m_root + "sub", false, false, ""},
    };
    CZipWriter zip(m_archive, m_root, false);
    ASSERT_TRUE(zip.IsOpen());
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(c.added, zip.AddFile(c.path, c.flatten)) << c.path;
        if (c.added)
            expected.push_back(c.name);
    }
    // The refused paths must not spoil the archive: it still closes well and holds just the four
    // accepted names, in the order they were added.
    ASSERT_TRUE(zip.Close());
    std::vector<std::string> names;
    for (const Entry& entry : Entries(m_archive))
        names.push_back(entry.name);
    // The reader shows every "\" as "/".
    for (std::string& name : expected)
        std::replace(name.begin(), name.end(), '\\', '/');
    EXPECT_EQ(expected, names);
}

TEST_F(ZipWriterTest, FolderTreeWithSubFoldersModesAndNoDotFiles)
{
    CZipWriter zip(m_archive, m_root, false);
    EXPECT_TRUE(zip.AddFolder(m_root + "sub", false, true));
    EXPECT_FALSE(zip.AddFolder(m_folder.Path(), false, true)) << "outside the root";
    // This path begins inside the root, yet resolves to the same outer folder as the call before
    // it.
    EXPECT_FALSE(zip.AddFolder(m_root + "sub/../..", false, true));
    ASSERT_TRUE(zip.Close());

    std::vector<Entry> entries = Entries(m_archive);
    // A folder walk promises no order, so the entries are sorted by name before they are compared
    // with the fixed list.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    const std::vector<Entry> expected = {
        {"sub", true, 0755},
        {"sub/b.txt", false, 0644},
        {"sub/deep", true, 0750},
        {"sub/deep/c.txt", false, 0600},
    };
    EXPECT_EQ(expected, entries);
}

TEST_F(ZipWriterTest, TheRootItselfHasNoEntryAndExecutablesStayExecutable)
{
    CZipWriter zip;
    EXPECT_FALSE(zip.AddFile("a.txt", false)) << "no archive open";
    ASSERT_TRUE(zip.Open(m_archive, m_root, false));
    EXPECT_TRUE(zip.AddFolder(m_root, false, false));
    ASSERT_TRUE(zip.Close());

    size_t count = 0;
    for (const Entry& entry : Entries(m_archive)) {
        // Relative to itself the root would have an empty name. Looking for "/." is enough for dot
        // files here, as the fixture keeps them below "sub".
        EXPECT_NE("", entry.name);
        EXPECT_EQ(std::string::npos, entry.name.find("/.")) << entry.name;
        ++count;
    }
    EXPECT_EQ(6u, count);  // a.txt, run.sh, sub, sub/b.txt, sub/deep, sub/deep/c.txt

    const std::string target = m_folder.Path() + "unpacked/";
    ASSERT_TRUE(UnzipToFolder(m_archive, target, false));
    struct stat st {};
    ASSERT_EQ(0, stat((target + "run.sh").c_str(), &st));
    // The execute bit has to survive both steps, being stored by the writer and restored by the
    // unpacking.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ("ccc", m_folder.ReadFile("unpacked/sub/deep/c.txt"));
    EXPECT_TRUE(fs::is_directory(target + "sub/deep"));
}

// The archive is written beside itself: a full disk, while an archive is made anew or added to,
// leaves the one that was there whole and no temporary beside it, and the log says why; an
// archive added to keeps the old bytes in front.
TEST_F(ZipWriterTest, AFailedWriteKeepsTheOldArchiveWholeAndIsLogged)
{
    CapturedLog log;
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "added to" : "made anew");
        log.lines.Clear();
        {
            // Each round rebuilds the old archive from nothing, whatever the flag, since the
            // previous round ended by changing it. The inner scope ends the writer before the
            // bytes are read for comparison.
            CZipWriter old(m_archive, m_root, false);
            ASSERT_TRUE(old.AddFile("a.txt", false));
            ASSERT_TRUE(old.Close());
        }
        const std::string before = m_folder.ReadFile("out.zip");
        {
            ScopedWriteFault full("out.zip");
            // Declared after the fault, this writer is destroyed before the fault is lifted, so
            // even its cleanup runs with writes refused. The count of refusals shows that the
            // fault was really met.
            CZipWriter zip(m_archive, m_root, append);
            zip.AddFile("sub/b.txt", false);
            EXPECT_FALSE(zip.Close());
            EXPECT_GE(full.Refused(), 1);
        }
        EXPECT_EQ(m_folder.ReadFile("out.zip"), before);
        EXPECT_EQ(Entries(m_archive), (std::vector<Entry>{{"a.txt", false, 0644}}));
        size_t names = 0;
        for (const auto& entry : fs::directory_iterator(m_folder.Path()))
            names += entry.path().filename().string().rfind("out.zip", 0) == 0;
        EXPECT_EQ(names, 1u) << "no temporary is left";
        EXPECT_EQ(log.lines.Count("CZipWriter: "), 1);
        EXPECT_TRUE(log.lines.Contains("No space left on device"));

        // With the fault gone the same write succeeds, so the failed attempt left nothing behind
        // that blocks the next.
        CZipWriter zip(m_archive, m_root, append);
        ASSERT_TRUE(zip.AddFile("sub/b.txt", false));
        ASSERT_TRUE(zip.Close());
        // The old bytes must be the start of the new file when appending and must not be when made
        // anew, so the comparison result has to equal the flag.
        EXPECT_EQ(m_folder.ReadFile("out.zip").compare(0, before.size(), before) == 0, append);
    }
}

}  // namespace
