// Tests of zip extraction: folders, times, names, refused entries, CRC failures and modes.
#include "foundation/util/ZipReader.h"

#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/TestClock.h"
#include "tools/testkit/ZipFixture.h"

#include <algorithm>
#include <filesystem>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zipreader {

// Writes small archives into a temporary program folder, extracts them with UnzipToFolder or step
// by step with CZipReader, and then examines the disk for contents, names, times and modes. With
// the reader, an archive is opened first, an entry is selected next, and then it can be described,
// read or extracted. Tests of refused archives also look outside the target folder and for
// leftover temporary files. Narrow literals here are GBK, so names expected on disk are written as
// UTF-8 literals and passed through the conversion below.
std::string U8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

class ZipReaderTest : public ::testing::Test {
protected:
    // A failed write is reported with EXPECT because the ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    std::string MakeZip(const std::string& name, const std::vector<ZipFixtureEntry>& entries)
    {
        std::string path = m_folder.Path() + name;
        EXPECT_TRUE(WriteZipFixture(path, entries));
        return path;
    }
    // Follows links, so the tests that care about a link itself call lstat instead. On failure the
    // test is marked failed and the result is all zeros.
    struct stat Stat(const std::string& relative)
    {
        struct stat st {};
        EXPECT_EQ(0, stat((m_folder.Path() + relative).c_str(), &st)) << relative;
        return st;
    }
    // Lists hidden names too, so a temporary file starting with a dot shows up. The list is sorted
    // because readdir gives no fixed order, and a folder that cannot be opened yields an empty
    // list.
    std::vector<std::string> Names(const std::string& relative)
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir((m_folder.Path() + relative).c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // DOS times in an archive carry no time zone, so a fixed zone is needed to compare them with
    // constant numbers of seconds.
    ScopedTimeZone m_zone{"UTC"};
    TempProgramFolder m_folder;
};

TEST_F(ZipReaderTest, ExtractsFoldersFilesAndTimes)
{
    // The folder a/b has no entry of its own, so it has to be created from the file name. The last
    // entry shows that backslashes separate folders as well.
    std::string zip = MakeZip(
        "pack.zip",
        {
            ZipFixtureEntry::Folder("a/"),
            ZipFixtureEntry::File("a/b/c.txt", "deep").At(DosDateTime(2015, 3, 1, 10, 20, 30)),
            ZipFixtureEntry::File("top.txt", std::string(100000, 'x')).At(DosDateTime(2001, 12, 31, 23, 59, 58)),
            ZipFixtureEntry::File("win\\style\\path.txt", "backslashes").Stored(),
        });
    ASSERT_TRUE(UnzipToFolder(zip, m_folder.Path() + "out", false));

    EXPECT_EQ("deep", m_folder.ReadFile("out/a/b/c.txt"));
    EXPECT_EQ(std::string(100000, 'x'), m_folder.ReadFile("out/top.txt"));
    EXPECT_EQ("backslashes", m_folder.ReadFile("out/win/style/path.txt"));
    // DOS times count in steps of two seconds, so the tests use even seconds to get the exact
    // value back.
    EXPECT_EQ(1425205230, Stat("out/a/b/c.txt").st_mtime);  // 2015-03-01 10:20:30 UTC
    EXPECT_EQ(1009843198, Stat("out/top.txt").st_mtime);  // 2001-12-31 23:59:58 UTC
    EXPECT_EQ((std::vector<std::string>{"a", "top.txt", "win"}), Names("out"));
}

TEST_F(ZipReaderTest, IgnoreFoldersWritesEveryFileIntoTheFolder)
{
    std::string zip = MakeZip("pack.zip",
                              {ZipFixtureEntry::File("a/b/c.txt", "c"), ZipFixtureEntry::File("d/e.txt", "e")});
    // The final argument drops the folder part of each name: a/b/c.txt becomes c.txt, and neither
    // a nor d is created.
    ASSERT_TRUE(UnzipToFolder(zip, m_folder.Path() + "flat", true));
    EXPECT_EQ((std::vector<std::string>{"c.txt", "e.txt"}), Names("flat"));
}

TEST_F(ZipReaderTest, GbkAndUtf8NamesBecomeUtf8OnDisk)
{
    // "運" is DF 5C in GBK: its second byte must not split the name.
    std::string zip = MakeZip("names.zip",
                              {
                                  ZipFixtureEntry::File("運動/表.txt", "gbk"),
                                  ZipFixtureEntry::File(U8(u8"\u6587\u4ef6.txt"), "utf8").Utf8(),
                              });
    // The names are checked twice, first as the reader reports them in GBK and later as UTF-8
    // paths on disk.
    CZipReader reader(zip);
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_TRUE(reader.GoToFirstFile());
    ZipEntryInfo info;
    ASSERT_TRUE(reader.GetCurrentFileInfo(&info));
    EXPECT_EQ("運動/表.txt", info.name);
    ASSERT_TRUE(reader.GoToNextFile());
    ASSERT_TRUE(reader.GetCurrentFileInfo(&info));
    EXPECT_EQ("文件.txt", info.name);  // held as GBK inside the program
    reader.Close();

    ASSERT_TRUE(UnzipToFolder(zip, m_folder.Path() + "out", false));
    // The escapes spell the same characters as the GBK names above, so each path must match byte
    // for byte in UTF-8.
    EXPECT_EQ("gbk", m_folder.ReadFile(U8(u8"out/\u904b\u52d5/\u8868.txt")));
    EXPECT_EQ("utf8", m_folder.ReadFile(U8(u8"out/\u6587\u4ef6.txt")));
}

TEST_F(ZipReaderTest, EntriesLeavingTheFolderAreRefused)
{
    struct Case {
        const char* what;
        ZipFixtureEntry entry;
    };
    // The link case stores the target path as the file's content, and mode 0120777 marks the entry
    // as a symbolic link.
    const Case cases[] = {
        {"parent", ZipFixtureEntry::File("../evil.txt", "x")},
        {"nested parent", ZipFixtureEntry::File("a/../../evil.txt", "x")},
        {"backslash parent", ZipFixtureEntry::File("..\\evil.txt", "x")},
        {"absolute", ZipFixtureEntry::File("/tmp/evil.txt", "x")},
        {"drive", ZipFixtureEntry::File("C:\\evil.txt", "x")},
        {"link", ZipFixtureEntry::File("link", "/etc/passwd").Mode(0120777)},
        // Each "@" becomes a NUL in the archive: "..\0" is no "..", but the file system stops at the NUL.
        {"parent hidden by a NUL", ZipFixtureEntry::File("..@/..@/evil.txt", "x")},
        {"parent folder hidden by a NUL", ZipFixtureEntry::Folder("..@/..@/evil.txt/")},
    };
    for (const Case& c : cases) {
        std::string zip = MakeZip("bad.zip", {c.entry});
        std::string bytes = m_folder.ReadFile("bad.zip");
        // Swapping one byte for another leaves lengths and offsets in the archive unchanged, and
        // the CRC of an entry covers its data, not its name.
        std::replace(bytes.begin(), bytes.end(), '@', '\0');
        m_folder.WriteFile("bad.zip", bytes);
        // The target lies two levels deep so that an escape stays inside the temporary folder: one
        // step up lands in inner/evil.txt, two steps up in evil.txt, and both are checked below.
        EXPECT_FALSE(UnzipToFolder(zip, m_folder.Path() + "inner/out", false)) << c.what;
        EXPECT_FALSE(m_folder.Exists("inner/evil.txt")) << c.what;
        EXPECT_FALSE(m_folder.Exists("evil.txt")) << c.what;
        struct stat st;
        // Uses lstat because it reports the link itself, whether or not its target exists.
        EXPECT_NE(0, lstat((m_folder.Path() + "inner/out/link").c_str(), &st)) << c.what;
    }
}

// A file that cannot take its place (a folder of the same archive stands there) fails the
// extraction, and none of the files staged after it is left behind as a temporary file.
TEST_F(ZipReaderTest, AFileThatCannotTakeItsPlaceLeavesNoTemporaryFiles)
{
    // The first entry needs a file called a and the second a folder of that name, so they cannot
    // both be placed. The third clashes with nothing and shows whether staged files are cleaned up
    // after the failure.
    std::string zip = MakeZip("clash.zip",
                              {ZipFixtureEntry::File("a", "file"), ZipFixtureEntry::File("a/b.txt", "b"),
                               ZipFixtureEntry::File("z.txt", "z")});
    EXPECT_FALSE(UnzipToFolder(zip, m_folder.Path() + "out", false));
    std::vector<std::string> files;
    // Folders created along the way may remain; just files count as leftovers.
    for (const auto& item : std::filesystem::recursive_directory_iterator(m_folder.Path() + "out"))
        if (!item.is_directory())
            files.push_back(item.path().filename().string());
    // The message is evaluated on failure alone, when the list has at least one element, so front
    // is not called on an empty vector.
    EXPECT_TRUE(files.empty()) << files.front();
}

TEST_F(ZipReaderTest, BadCrcFailsAndKeepsTheOldTarget)
{
    // Writing this file also creates the target folder, and its content shows whether a failed
    // extraction touched it.
    m_folder.WriteFile("out/data.bin", "old content");
    std::string zip = MakeZip("crc.zip", {ZipFixtureEntry::File("data.bin", "new content").BadCrc()});
    EXPECT_FALSE(UnzipToFolder(zip, m_folder.Path() + "out", false));
    EXPECT_EQ("old content", m_folder.ReadFile("out/data.bin"));
    EXPECT_EQ((std::vector<std::string>{"data.bin"}), Names("out"));  // no temporary file left

    CZipReader reader(zip);
    ASSERT_TRUE(reader.GoToFirstFile());
    ASSERT_TRUE(reader.OpenCurrentFile());
    char buffer[64];
    // Reading gives no sign of the damage: all 11 bytes of "new content" arrive, then 0 for the
    // end. The mismatch is reported by CloseCurrentFile, so its result must be checked before the
    // data is used.
    EXPECT_EQ(11, reader.ReadCurrentFile(buffer, sizeof(buffer)));
    EXPECT_EQ(0, reader.ReadCurrentFile(buffer, sizeof(buffer)));
    EXPECT_FALSE(reader.CloseCurrentFile());
}

// The library compares the CRC only once the declared size was read: data that ends early went
// through as good.
TEST_F(ZipReaderTest, DataShorterThanDeclaredFailsAndChangesNothing)
{
    m_folder.WriteFile("out/data.bin", "old content");
    // The good entry comes first on purpose: it must not appear either, which shows that no file
    // is put in place until all entries have been read successfully.
    std::string zip = MakeZip("short.zip",
                              {
                                  ZipFixtureEntry::File("first.txt", "good"),
                                  ZipFixtureEntry::File("data.bin", "new content").DeclaredSize(5000),
                              });
    EXPECT_FALSE(UnzipToFolder(zip, m_folder.Path() + "out", false));
    EXPECT_EQ("old content", m_folder.ReadFile("out/data.bin"));
    EXPECT_EQ((std::vector<std::string>{"data.bin"}), Names("out"));  // nothing else written or left

    CZipReader reader(zip);
    ASSERT_TRUE(reader.LocateFile("data.bin", false));
    ASSERT_TRUE(reader.OpenCurrentFile());
    char buffer[8192];
    // The buffer is larger than the declared 5000 bytes, so the short count of 11 comes from the
    // data running out. The next read returns 0 as at a normal end, and again closing is what
    // reports the failure.
    EXPECT_EQ(11, reader.ReadCurrentFile(buffer, sizeof(buffer)));
    EXPECT_EQ(0, reader.ReadCurrentFile(buffer, sizeof(buffer)));
    EXPECT_FALSE(reader.CloseCurrentFile());
    // An entry closed before its end is not judged.
    ASSERT_TRUE(reader.LocateFile("first.txt", false));
    ASSERT_TRUE(reader.OpenCurrentFile());
    // Two of the four bytes of "good" are read, so there is no complete content to compare and
    // closing succeeds.
    EXPECT_EQ(2, reader.ReadCurrentFile(buffer, 2));
    EXPECT_TRUE(reader.CloseCurrentFile());
}

// A link already inside the target folder is never followed, as a folder or as the file itself.
TEST_F(ZipReaderTest, LinksInsideTheTargetAreNotFollowed)
{
    m_folder.WriteFile("elsewhere/keep.txt", "outside");
    // The placeholder just makes the target folder exist, so the links can be created in it.
    m_folder.WriteFile("out/placeholder", "");
    const std::string out = m_folder.Path() + "out/";
    ASSERT_EQ(0, symlink((m_folder.Path() + "elsewhere").c_str(), (out + "sub").c_str()));
    ASSERT_EQ(0, symlink((m_folder.Path() + "elsewhere/keep.txt").c_str(), (out + "file.txt").c_str()));

    // The link is tried in three places: as the direct parent of a file, further up its path, and
    // as the parent of a folder entry.
    EXPECT_FALSE(UnzipToFolder(MakeZip("a.zip", {ZipFixtureEntry::File("sub/x.txt", "x")}), out, false));
    EXPECT_FALSE(UnzipToFolder(MakeZip("b.zip", {ZipFixtureEntry::File("sub/deeper/x.txt", "x")}), out, false));
    EXPECT_FALSE(UnzipToFolder(MakeZip("c.zip", {ZipFixtureEntry::Folder("sub/made/")}), out, false));
    // These look through the real folder, where anything written by way of the link would have
    // ended up.
    EXPECT_FALSE(m_folder.Exists("elsewhere/x.txt"));
    EXPECT_FALSE(m_folder.Exists("elsewhere/deeper"));
    EXPECT_FALSE(m_folder.Exists("elsewhere/made"));

    // A link in the file's own place is replaced by the file; what it pointed to stays.
    EXPECT_TRUE(UnzipToFolder(MakeZip("d.zip", {ZipFixtureEntry::File("file.txt", "new")}), out, false));
    EXPECT_EQ("outside", m_folder.ReadFile("elsewhere/keep.txt"));
    EXPECT_EQ("new", m_folder.ReadFile("out/file.txt"));
    struct stat st;
    // A plain stat would follow a link that was still there and report a regular file, so lstat is
    // needed to prove the replacement.
    ASSERT_EQ(0, lstat((out + "file.txt").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(ZipReaderTest, ReplacesAnExistingTargetAndKeepsExecutableBits)
{
    // The old content is longer than the new, so writing over it without cutting it off would
    // leave a visible tail.
    m_folder.WriteFile("out/old.txt", "previous, longer content");
    // A null time array sets the current time, so the 2010 time expected below must have come from
    // the archive.
    utimensat(AT_FDCWD, (m_folder.Path() + "out/old.txt").c_str(), nullptr, 0);
    m_folder.WriteFile("out/Lobby", "old program");
    chmod((m_folder.Path() + "out/Lobby").c_str(), 0755);
    // In the modes, 0100000 marks a regular file and the last three digits are its permissions. An
    // entry with a Unix mode takes its executable bit from the archive; Lobby has none and keeps
    // the bit of the file it replaces.
    std::string zip = MakeZip("modes.zip",
                              {
                                  ZipFixtureEntry::File("old.txt", "new").At(DosDateTime(2010, 1, 2, 3, 4, 6)),
                                  ZipFixtureEntry::File("tool", "#!/bin/sh\n").Mode(0100755),
                                  ZipFixtureEntry::File("plain", "text").Mode(0100644),
                                  ZipFixtureEntry::File("Lobby", "new program"),  // made without Unix modes
                              });
    ASSERT_TRUE(UnzipToFolder(zip, m_folder.Path() + "out", false));
    EXPECT_EQ("new", m_folder.ReadFile("out/old.txt"));
    EXPECT_EQ(1262401446, Stat("out/old.txt").st_mtime);  // 2010-01-02 03:04:06 UTC
    EXPECT_TRUE(Stat("out/tool").st_mode & S_IXUSR);
    EXPECT_FALSE(Stat("out/plain").st_mode & S_IXUSR);
    EXPECT_EQ("new program", m_folder.ReadFile("out/Lobby"));
    EXPECT_TRUE(Stat("out/Lobby").st_mode & S_IXUSR);
}

TEST_F(ZipReaderTest, ArchivesWithoutEntriesOrMissingOnesFail)
{
    // minizip refuses to open an archive without entries.
    std::string zip = MakeZip("empty.zip", {});
    EXPECT_FALSE(UnzipToFolder(zip, m_folder.Path() + "made/here", false));
    EXPECT_FALSE(UnzipToFolder(m_folder.Path() + "missing.zip", m_folder.Path() + "never", false));
    // An archive that cannot be opened must not leave an empty target folder behind.
    EXPECT_FALSE(m_folder.Exists("never"));
}

TEST_F(ZipReaderTest, OpenDerivesTheOutputFolderAndResolvesRelativePaths)
{
    // Creates the dl folder that the archive is written into.
    m_folder.WriteFile("dl/.keep", "");
    MakeZip("dl/pack.zip", {ZipFixtureEntry::File("x.txt", "x")});
    CZipReader reader;
    ASSERT_TRUE(reader.Open("dl\\pack.zip"));  // relative to the program folder
    // The output folder is the full archive path without its extension, so dl\pack.zip gives
    // dl/pack under the program folder.
    EXPECT_EQ(m_folder.Path() + "dl/pack", reader.OutputFolder());
    // The value is the number of entries; once nothing is open it is 0, as the last check shows.
    EXPECT_EQ(1, reader.GetGlobalInfo());
    ASSERT_TRUE(reader.GoToFirstFile());
    std::string written;
    // An empty folder argument selects the derived output folder, and the full path of the written
    // file comes back through the pointer.
    ASSERT_TRUE(reader.ExtractCurrentFile("", &written, false));
    EXPECT_EQ(m_folder.Path() + "dl/pack/x.txt", written);
    EXPECT_TRUE(reader.Close());
    // Closing also clears the derived folder, so it has to be read or used while the archive is
    // open.
    EXPECT_EQ("", reader.OutputFolder());
    EXPECT_FALSE(reader.Open(""));
    EXPECT_EQ(0, reader.GetGlobalInfo());
}

TEST_F(ZipReaderTest, LocatesAndWalksEntriesWithoutRegardToCase)
{
    // The order of the entries matters, because the walk below moves through them in archive
    // order.
    std::string zip = MakeZip("walk.zip",
                              {
                                  ZipFixtureEntry::File("first.dat", "1"),
                                  ZipFixtureEntry::File("docs/readme.txt", "2"),
                                  ZipFixtureEntry::File("image.bmp", "3"),
                                  ZipFixtureEntry::File("notes.TXT", "4"),
                              });
    CZipReader reader(zip);
    ZipEntryInfo info;
    // With false the whole stored path has to match, so the bare name is not found; with true the
    // folder part is ignored. Letter case makes no difference in either mode.
    EXPECT_FALSE(reader.LocateFile("README.TXT", false));
    ASSERT_TRUE(reader.LocateFile("README.TXT", true));
    ASSERT_TRUE(reader.GetCurrentFileInfo(&info));
    EXPECT_EQ("docs/readme.txt", info.name);
    // A backslash in the searched name matches the slash stored in the archive.
    ASSERT_TRUE(reader.LocateFile("DOCS\\README.txt", false));

    ASSERT_TRUE(reader.GoToFirstFile());
    // The argument is an extension without its dot, and the search starts after the current entry.
    // From first.dat it stops at docs/readme.txt; the next call skips image.bmp and stops at
    // notes.TXT.
    ASSERT_TRUE(reader.GoToNextFile("TXT"));
    ASSERT_TRUE(reader.GetCurrentFileInfo(&info));
    EXPECT_EQ("docs/readme.txt", info.name);
    ASSERT_TRUE(reader.GoToNextFile("txt"));
    ASSERT_TRUE(reader.GetCurrentFileInfo(&info));
    EXPECT_EQ("notes.TXT", info.name);
    EXPECT_FALSE(reader.GoToNextFile("txt"));
    // The search before this one failed at the last entry, and a plain step has nowhere to go
    // either.
    EXPECT_FALSE(reader.GoToNextFile());
}

TEST_F(ZipReaderTest, FolderHelpers)
{
    m_folder.WriteFile("file.txt", "x");
    // Success means that something exists at the path, not that it is a folder, so callers cannot
    // conclude the latter from the result.
    EXPECT_TRUE(MakeFolderTree(m_folder.Path() + "file.txt"));  // exists as a file: nothing made
    EXPECT_FALSE(MakeFolderTree(""));
    // Both kinds of separator may be mixed in one path, and all missing levels are created.
    EXPECT_TRUE(MakeFolderTree(m_folder.Path() + "x\\y/z"));
    EXPECT_TRUE(S_ISDIR(Stat("x/y/z").st_mode));
    EXPECT_TRUE(MakeFolderTree("rel/sub/"));  // relative to the program folder
    EXPECT_TRUE(S_ISDIR(Stat("rel/sub").st_mode));
    // Here the file stands where a folder is needed along the way, so nothing can be created below
    // it.
    EXPECT_FALSE(MakeFolderTree(m_folder.Path() + "file.txt/below"));
    EXPECT_TRUE(MakeParentFolder(m_folder.Path() + "p/q/file.bin"));
    EXPECT_TRUE(S_ISDIR(Stat("p/q").st_mode));
    // A name without a separator has no parent part to create, and that counts as failure.
    EXPECT_FALSE(MakeParentFolder("nofolder.bin"));

    EXPECT_TRUE(SetFileTimeFromDos(m_folder.Path() + "file.txt", DosDateTime(1999, 9, 9, 9, 9, 10)));
    // This is 1999-09-09 09:09:10 UTC, which relies on the time zone set by the fixture.
    EXPECT_EQ(936868150, Stat("file.txt").st_mtime);
    // A missing file is reported as failure.
    EXPECT_FALSE(SetFileTimeFromDos(m_folder.Path() + "none.txt", DosDateTime(1999, 9, 9, 9, 9, 10)));
}

}  // namespace zipreader
