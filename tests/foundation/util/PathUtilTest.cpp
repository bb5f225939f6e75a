// Tests of the path helpers: GBK-aware separators, the file-system form and case-insensitive lookup.
#include "foundation/util/PathUtil.h"

#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace pathutil {

// "運" is DF 5C and "表" B1 ED in GBK: the first one's second byte is a backslash.
const std::string kTrail = "運";
const std::string kPlain = "表";

std::string U8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

TEST(PathUtilTest, SeparatorsMoveByWholeGbkCharacters)
{
    ASSERT_EQ("\xDF\x5C", kTrail);
    struct Case {
        std::string in, slashed;
    };
    const Case cases[] = {
        {"a\\b/c\\d", "a/b/c/d"},
        {kTrail + "\\" + kTrail, kTrail + "/" + kTrail},
        {"dir\\" + kTrail, "dir/" + kTrail},
        {kPlain + kTrail + "\\x", kPlain + kTrail + "/x"},
        {"\\\\server\\share", "//server/share"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.slashed, ToSlashes(c.in)) << c.in;

    EXPECT_EQ(std::string::npos, GbkFindLast(kTrail, '\\'));
    EXPECT_EQ(4u, GbkFindLast("a\\" + kTrail + "\\", '\\'));
    EXPECT_EQ(2u, GbkFindFirst(kTrail + "\\", '\\'));
    EXPECT_EQ(std::string::npos, GbkFindFirst(kTrail, '\\'));
    // "巴夤摇外挂": the bytes of "外挂" first appear from the second byte of "巴" on.
    EXPECT_EQ(6u, GbkFindText("巴夤摇外挂", "外挂"));
    EXPECT_EQ(std::string::npos, GbkFindText("巴夤摇", "外挂"));
    EXPECT_EQ(2u, GbkFindText("ab外", "外"));
    EXPECT_EQ(std::string::npos, GbkFindText("abc", ""));
}

TEST(PathUtilTest, NativePathIsUtf8FromTheProgramFolder)
{
    TempProgramFolder folder;
    EXPECT_EQ(folder.Path() + "config/versions.dat", NativePath("config\\versions.dat"));
    EXPECT_EQ("/abs/x", NativePath("/abs/x"));
    EXPECT_EQ(U8(u8"/d/\u904b/\u8868.txt"), NativePath("\\d\\" + kTrail + "\\" + kPlain + ".txt"));
    EXPECT_EQ("", NativePath(""));
}

TEST(PathUtilTest, MissingNamesAreFoundWithoutRegardToCase)
{
    TempProgramFolder folder;
    folder.WriteFile("Resource/Skin/Button.BMP", "b");
    folder.WriteFile(U8(u8"Resource/\u904b/Face.png"), "f");
    EXPECT_EQ(folder.Path() + "Resource/Skin/Button.BMP", ExistingPath("resource\\skin\\button.bmp"));
    EXPECT_EQ(folder.Path() + "Resource/Skin/Button.BMP", ExistingPath("Resource/Skin/Button.BMP"));
    EXPECT_EQ(folder.Path() + U8(u8"Resource/\u904b/Face.png"), ExistingPath("RESOURCE\\" + kTrail + "\\face.PNG"));
    EXPECT_EQ(folder.Path() + "Resource/Skin/", ExistingPath("resource/skin/"));
    // No match at all: the exact form comes back.
    EXPECT_EQ(folder.Path() + "resource/none.bmp", ExistingPath("resource/none.bmp"));
}

TEST(PathUtilTest, FullPathAndComparison)
{
    TempProgramFolder folder;
    EXPECT_EQ(folder.Path() + "dl/pack.zip", FullPath("dl\\.\\x\\..\\pack.zip"));
    EXPECT_EQ("/a/c/", FullPath("/a//b/../c/"));
    EXPECT_EQ("/", FullPath("/.."));
    EXPECT_TRUE(SamePathNoCase("Docs\\ReadMe.TXT", "docs/readme.txt"));
    EXPECT_FALSE(SamePathNoCase("docs/readme.txt", "docs/readme.txt2"));
    // A GBK character is compared whole: its second byte is not folded or taken for a separator.
    EXPECT_TRUE(SamePathNoCase(kTrail + "A", kTrail + "a"));
    EXPECT_FALSE(SamePathNoCase("\xB1"
                                "A",
                                "\xB1"
                                "a"));
}

// Names from outside that must stay below their folder; a NUL ends the name the file system opens,
// so "..\0" is as much a parent as "..".
TEST(PathUtilTest, OutsideNamesStayBelowTheirFolder)
{
    TempProgramFolder folder;
    const std::string nulParent("..\0", 3);
    struct Case {
        std::string name;
        bool below;
    };
    const Case relative[] = {{"a/b.txt", true},     {"a\\b.txt", true},        {"../b.txt", false},
                             {"a/../../b", false},  {"/etc/passwd", false},    {"C:\\x", false},
                             {kTrail + "/b", true}, {nulParent + "/b", false}, {"a/" + nulParent, false}};
    for (const Case& c : relative)
        EXPECT_EQ(c.below, IsRelativeBelow(c.name)) << c.name;
    const Case inProgram[] = {{"data/x.txt", true},
                              {folder.Path() + "data/x.txt", true},
                              {"data/../../x.txt", false},
                              {nulParent, false},
                              {"data/" + nulParent + "/" + nulParent + "/x.txt", false}};
    for (const Case& c : inProgram)
        EXPECT_EQ(c.below, IsInProgramFolder(c.name)) << c.name;
}

}  // namespace pathutil
