// The updater's file digest, path texts and folder deletion.
#include "updater/FileHelpers.h"
#include "updater/Md5Digest.h"

#include "foundation/base/ManualEvent.h"
#include "tools/testkit/TempProgramFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Files are written through the folder but mostly read back by bare name, so these checks hold
// only while the temporary folder is the working directory.
TEST(UpdaterFiles, DigestOfEmptyMissingAndLargeFiles)
{
    TempProgramFolder folder;
    folder.WriteFile("empty", "");
    folder.WriteFile("abc", "abc");
    folder.WriteFile("big", std::string(1000000, 'a'));
    CMd5Digest md5;
    EXPECT_EQ(md5.FileDigest("empty"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5.FileDigest(folder.Path() + "abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5.FileDigest("big"), "7707d6ae4e027c70eea2a935c2296f21");
    // A missing file gives an empty text, which keeps it apart from the empty file above, whose
    // digest is that of zero bytes.
    EXPECT_EQ(md5.FileDigest("missing"), "");
    EXPECT_EQ(GetFileSize64("big"), 1000000.0);
    // Size 0 cannot tell a missing file from an empty one; the digest can.
    EXPECT_EQ(GetFileSize64("missing"), 0.0);
}

TEST(UpdaterFiles, PathTexts)
{
    struct Case {
        const char* path;
        // A backslash outranks a slash: "a\b/c" is cut after the backslash and keeps "b/c", while
        // "a/b", having none, is cut at the slash. A path ending in its separator has an empty
        // name.
        const char* name;
    } cases[] = {{"a\\b/c", "b/c"}, {"a/b", "b"}, {"abc", "abc"}, {"a\\", ""}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(GetFileNameOfPath(c.path), c.name) << c.path;
    // "\x95\x5c" is one GBK character whose second byte is "\".
    EXPECT_EQ(ToForwardSlashes("a\\\x95\x5c\\b"), "a/\x95\x5c/b");
    EXPECT_EQ(ToBackslashes("a/\x95\x5c/b"), "a\\\x95\x5c\\b");
    // A search byte by byte would take the character's second byte for the last separator and
    // return an empty name.
    EXPECT_EQ(GetFileNameOfPath("a\\\x95\x5c"), "\x95\x5c");
    EXPECT_TRUE(SameDigest("ABCdef", "abcDEF"));
    EXPECT_FALSE(SameDigest("abc", "abd"));
}

// True here means that no such folder is left, not that something was deleted: a plain file also
// gives true and stays.
TEST(UpdaterFiles, DeleteFolderTreeOfNothingOrAFileDeletesNothing)
{
    TempProgramFolder folder;
    folder.WriteFile("file", "x");
    EXPECT_TRUE(DeleteFolderTree("missing", nullptr, false));
    EXPECT_TRUE(DeleteFolderTree("file", nullptr, false));
    EXPECT_TRUE(folder.Exists("file"));
}

TEST(UpdaterFiles, DeleteFolderTreeRemovesNestedFolders)
{
    TempProgramFolder folder;
    folder.WriteFile("tmp/a/b/c.txt", "c");
    folder.WriteFile("tmp/d.txt", "d");
    fs::create_directories(folder.Path() + "tmp/empty");
    EXPECT_TRUE(DeleteFolderTree("tmp\\", nullptr, true));
    EXPECT_FALSE(folder.Exists("tmp"));
}

// An entry whose name starts with a dot is kept, so its folder cannot go and the result is false,
// yet the other entries are still deleted.
TEST(UpdaterFiles, DeleteFolderTreeKeepsDotNamesAndTheirFolder)
{
    TempProgramFolder folder;
    folder.WriteFile("tmp/.cfg", "keep");
    folder.WriteFile("tmp/x.txt", "x");
    EXPECT_FALSE(DeleteFolderTree("tmp", nullptr, false));
    EXPECT_TRUE(folder.Exists("tmp/.cfg"));
    EXPECT_FALSE(folder.Exists("tmp/x.txt"));
}

TEST(UpdaterFiles, DeleteFolderTreeNeverFollowsLinks)
{
    TempProgramFolder folder;
    folder.WriteFile("outside/precious.txt", "p");
    folder.WriteFile("tmp/x.txt", "x");
    fs::create_directory_symlink(folder.Path() + "outside", folder.Path() + "tmp/link");
    symlink((folder.Path() + "outside/precious.txt").c_str(), (folder.Path() + "tmp/filelink").c_str());
    // Both links have to be removed as entries of their own, or tmp could not go; following either
    // would delete precious.txt.
    EXPECT_TRUE(DeleteFolderTree("tmp", nullptr, false));
    EXPECT_FALSE(folder.Exists("tmp"));
    EXPECT_EQ(folder.ReadFile("outside/precious.txt"), "p");
    // A link given as the folder itself is not a folder: it stays and so does what it points at.
    fs::create_directory_symlink(folder.Path() + "outside", folder.Path() + "alias");
    EXPECT_TRUE(DeleteFolderTree("alias", nullptr, false));
    EXPECT_EQ(folder.ReadFile("outside/precious.txt"), "p");
}

TEST(UpdaterFiles, DeleteFolderTreeRefusesTheKeptFolderAndItsParents)
{
    TempProgramFolder folder;
    folder.WriteFile("game/Vava/Vava.so", "so");
    // The kept folder is written with backslashes and these paths with slashes, dots or "..", so
    // comparing the bare texts would miss the match.
    for (const char* path : {"game/Vava", "game", "game/", "./", "game/../game"}) {
        EXPECT_FALSE(DeleteFolderTree(path, nullptr, false, "game\\Vava\\")) << path;
        EXPECT_TRUE(folder.Exists("game/Vava/Vava.so")) << path;
    }
    // For an empty path only the survival of the kept file is checked, not the result.
    DeleteFolderTree("", nullptr, false, "game\\Vava\\");
    EXPECT_TRUE(folder.Exists("game/Vava/Vava.so"));
    folder.WriteFile("game/Other/x", "x");
    // A sibling of the kept folder may go, though their common parent may not.
    EXPECT_TRUE(DeleteFolderTree("game/Other", nullptr, false, "game\\Vava\\"));
}

TEST(UpdaterFiles, DeleteFolderTreeStopsWhenCancelled)
{
    TempProgramFolder folder;
    folder.WriteFile("tmp/a", "a");
    folder.WriteFile("tmp/b", "b");
    CManualEvent cancel;
    // Set before the call, so the deletion has to notice it before removing its first entry.
    cancel.Set();
    EXPECT_FALSE(DeleteFolderTree("tmp", &cancel, false));
    EXPECT_TRUE(folder.Exists("tmp/a") && folder.Exists("tmp/b"));
}
