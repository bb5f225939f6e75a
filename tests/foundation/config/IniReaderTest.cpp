// Tests of the INI reader: reading rules, lookups and the in-place, atomic write.
#include "foundation/config/IniReader.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>

namespace {

const char kIni[] = "; header comment\r\n"
                    "[Update]\r\n"
                    "VERSION = 1.2.3\r\n"
                    "path=a b ; not a comment\r\n"
                    "spaced\t=\tvalue\t\r\n"
                    "; comment of update\r\n"
                    "number=12abc\r\n"
                    "word=abc\r\n"
                    "negative=-4\r\n"
                    "; x=1 is a comment\r\n"
                    "line without marks\r\n"
                    "\r\n"
                    "[update]\r\n"
                    "second=2\r\n"
                    "version=9.9.9\r\n"
                    "[Other]\r\n"
                    "key=other\r\n"
                    "[broken\r\n"
                    "after=still other\r\n";

TEST(IniReaderTest, ReadsAndLooksUpCaseInsensitively)
{
    TempProgramFolder folder;
    CIniReader reader(folder.WriteFile("Config.ini", kIni));
    ASSERT_TRUE(reader.ReadFile());

    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"UPDATE", "version", "9.9.9"},  // the second [update] writes into the first
        {"update", "Version", "9.9.9"},
        {"Update", "path", "a b ; not a comment"},
        {"Update", "spaced\t", "\tvalue\t"},  // only spaces are trimmed
        {"Update", "second", "2"},
        {"other", "KEY", "other"},
        {"Other", "after", "still other"},  // "[broken" without "]" is skipped
        {"Update", "x", "default"},
        {"Missing", "key", "default"},
        {"Update", "line without marks", "default"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.GetValue(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(reader.GetValueInt("Update", "number", 0), 12);
    EXPECT_EQ(reader.GetValueInt("Update", "word", 5), 0);
    EXPECT_EQ(reader.GetValueInt("Update", "negative", 0), -4);
    EXPECT_EQ(reader.GetValueInt("Update", "missing", 7), 7);

    ASSERT_EQ(reader.HeaderComments().size(), 1u);
    EXPECT_EQ(reader.HeaderComments()[0], " header comment");
    EXPECT_EQ(reader.SectionNames(), (std::vector<std::string>{"Update", "update", "Other"}));
}

TEST(IniReaderTest, ReadFailures)
{
    TempProgramFolder folder;
    struct Case {
        const char* name;
        const char* content;
        bool ok;
    };
    const Case cases[] = {
        {"tab", "[a]\n\tkey=1\n", false},  // "Failing on char 9"
        {"empty", "", false},
        {"comments only", "; one\n# two\n", false},
        {"keys without section", "key=1\n", true},
        {"gbk start", "\xD6\xD0=1\n[a]\n", true},  // bytes of 0x80 and above may begin a line
    };
    for (const Case& c : cases) {
        CIniReader reader(folder.WriteFile("case.ini", c.content));
        EXPECT_EQ(reader.ReadFile(), c.ok) << c.name;
    }
    CIniReader noSection(folder.WriteFile("case.ini", "key=1\n"));
    ASSERT_TRUE(noSection.ReadFile());
    EXPECT_EQ(noSection.GetValue("", "KEY", ""), "1");
    EXPECT_FALSE(CIniReader(folder.Path() + "missing.ini").ReadFile());
}

TEST(IniReaderTest, WriteKeepsEveryOtherLine)
{
    TempProgramFolder folder;
    const std::string path = folder.WriteFile("Config.ini", kIni);
    chmod(path.c_str(), 0600);
    CIniReader writer(path);
    ASSERT_TRUE(writer.ReadFile());
    ASSERT_TRUE(writer.WriteValue("UPDATE", "version", "2.0"));  // the line that counts is replaced
    ASSERT_TRUE(writer.WriteValue("update", "second", "3"));  // found in the second occurrence
    ASSERT_TRUE(writer.WriteValue("update", "path", "p"));  // and in the first
    ASSERT_TRUE(writer.WriteValue("Other", "new", "v"));  // added after its section's last key
    ASSERT_TRUE(writer.WriteValue("Fresh", "k", "1"));  // a new section at the end
    EXPECT_EQ(writer.GetValue("fresh", "K", ""), "1");

    std::string expected = kIni;
    auto replace = [&expected](const std::string& from, const std::string& to) {
        size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("version=9.9.9\r\n", "version=2.0\r\n");
    replace("second=2\r\n", "second=3\r\n");
    replace("path=a b ; not a comment\r\n", "path=p\r\n");
    replace("after=still other\r\n", "after=still other\r\nnew=v\r\n");
    expected += "[Fresh]\r\nk=1\r\n";
    EXPECT_EQ(folder.ReadFile("Config.ini"), expected);

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    CIniReader reader(path);
    ASSERT_TRUE(reader.ReadFile());
    EXPECT_EQ(reader.GetValue("Update", "version", ""), "2.0");
    EXPECT_EQ(reader.GetValue("Update", "path", ""), "p");
    EXPECT_EQ(reader.GetValue("Update", "number", ""), "12abc");
    EXPECT_EQ(reader.GetValue("Other", "new", ""), "v");
}

TEST(IniReaderTest, WriteCreatesTheFileAndRefusesLineBreaks)
{
    TempProgramFolder folder;
    CIniReader writer(folder.Path() + "WindowSize.ini");
    EXPECT_TRUE(writer.WriteValue("Window", "width", "800"));
    EXPECT_TRUE(writer.WriteValue("Window", "height", "600"));
    EXPECT_EQ(folder.ReadFile("WindowSize.ini"), "[Window]\nwidth=800\nheight=600\n");

    EXPECT_FALSE(writer.WriteValue("Window", "width", "1\n[Evil]\nkey=1"));
    EXPECT_FALSE(writer.WriteValue("Win\r\ndow", "width", "1"));
    EXPECT_FALSE(writer.WriteValue("Window", "a=b", "1"));
    EXPECT_FALSE(writer.WriteValue("Window", "", "1"));
    EXPECT_EQ(folder.ReadFile("WindowSize.ini"), "[Window]\nwidth=800\nheight=600\n");

    // A file without a final line end gets one before anything is added.
    folder.WriteFile("Tail.ini", "[a]\nx=1");
    CIniReader tail(folder.Path() + "Tail.ini");
    EXPECT_TRUE(tail.WriteValue("a", "y", "2"));
    EXPECT_EQ(folder.ReadFile("Tail.ini"), "[a]\nx=1\ny=2\n");

    EXPECT_FALSE(CIniReader(folder.Path() + "no/such/folder.ini").WriteValue("a", "b", "c"));
}

// Several keys in one replacement of the file: the same lines as one write after another, and
// nothing at all when one of them is refused.
TEST(IniReaderTest, WriteValuesReplacesTheFileOnceForAllOrNone)
{
    TempProgramFolder folder;
    const std::string path = folder.WriteFile("versions.dat", "[CHECKSUM]\nA=a1\n[VERSIONS]\nA=1\n");
    CIniReader writer(path);
    ASSERT_TRUE(writer.WriteValues({{"CHECKSUM", "B", "b2"}, {"VERSIONS", "B", "2"}, {"CHECKSUM", "a", "a3"}}));
    EXPECT_EQ(folder.ReadFile("versions.dat"), "[CHECKSUM]\nA=a3\nB=b2\n[VERSIONS]\nA=1\nB=2\n");
    EXPECT_EQ(writer.GetValue("versions", "b", ""), "2");

    EXPECT_FALSE(writer.WriteValues({{"CHECKSUM", "C", "c"}, {"VERSIONS", "C", "1\n[Evil]"}}));
    EXPECT_EQ(folder.ReadFile("versions.dat"), "[CHECKSUM]\nA=a3\nB=b2\n[VERSIONS]\nA=1\nB=2\n");
    EXPECT_EQ(writer.GetValue("CHECKSUM", "C", "none"), "none");
}

// A value written again unchanged leaves the file alone: no new file replaces it (each
// replacement waits for the disk), and it still reads the same.
TEST(IniReaderTest, WritingTheValueItHoldsLeavesTheFileAlone)
{
    TempProgramFolder folder;
    const std::string path = folder.WriteFile("userlogo.ini", "[player1]\nlogoid=3\n");
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    CIniReader writer(path);
    ASSERT_TRUE(writer.ReadFile());
    EXPECT_TRUE(writer.WriteValue("player1", "logoid", "3"));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(folder.ReadFile("userlogo.ini"), "[player1]\nlogoid=3\n");

    // A new value, or a value for a missing file, is written as before.
    EXPECT_TRUE(writer.WriteValue("player1", "logoid", "4"));
    EXPECT_EQ(folder.ReadFile("userlogo.ini"), "[player1]\nlogoid=4\n");
    EXPECT_EQ(writer.GetValue("player1", "logoid", ""), "4");
    CIniReader fresh(folder.Path() + "fresh.ini");
    EXPECT_TRUE(fresh.WriteValue("a", "b", ""));
    EXPECT_EQ(folder.ReadFile("fresh.ini"), "[a]\nb=\n");
}

// Every lookup while reading walked all sections and keys before: 100,000 keys took minutes.
// The bound only catches that; the read takes well under a second.
TEST(IniReaderLargeTest, ReadingIsLinearInTheFile)
{
    TempProgramFolder folder;
    std::string text = "[Big]\n";
    for (int i = 0; i < 100000; ++i)
        text += "Key" + std::to_string(i) + "=value" + std::to_string(i) + "\n";
    for (int i = 0; i < 20000; ++i)
        text += "[Section" + std::to_string(i) + "]\nkey=" + std::to_string(i) + "\n";
    text += "[big]\nkey99999=later\n";  // a later section of the same name: its key lands in the first
    CIniReader reader(folder.WriteFile("big.ini", text));
    EventDeadline bound(30000 * kSanitizerSlowdown);
    ASSERT_TRUE(reader.ReadFile());
    EXPECT_FALSE(bound.Passed());
    EXPECT_EQ(reader.GetValue("big", "KEY0", ""), "value0");
    EXPECT_EQ(reader.GetValue("BIG", "key99999", ""), "later");
    EXPECT_EQ(reader.GetValue("Section19999", "key", ""), "19999");
    EXPECT_EQ(reader.SectionNames().size(), 20002u);
}

}  // namespace
