// The crashed program's message to its sender: no field can make another line or field of it.
#include "platform/crash/ReportMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every byte but the terminator, alone and around the separators, comes back as the one field it
// was: a name holding a tab or a line end never splits its line, and one holding a forged item
// ("\nfile\tsecret.txt") or the end line never adds an item.
TEST(ReportMessageTest, EveryByteOfAFieldComesBackInItsOwnField)
{
    std::vector<std::string> names;
    for (int c = 1; c < 256; ++c)
        names.push_back("a" + std::string(1, static_cast<char>(c)) + "b");
    names.push_back("x\nfile\tsecret.txt");
    names.push_back("x\nend\n");
    names.push_back("%41%zz%");
    for (const std::string& name : names) {
        CReportMessageWriter writer;
        writer.Folder(name.c_str()).File(name.c_str()).File("report.txt").Damage(name.c_str(), "cut\t(x)\n");
        writer.Finish();
        ReportMessage message;
        ASSERT_TRUE(ParseReportMessage(std::string(writer.Text(), writer.Size()), &message)) << name;
        EXPECT_EQ(message.folder, name);
        EXPECT_EQ(message.files, (std::vector<std::string>{name, "report.txt"}));
        ASSERT_EQ(message.damage.size(), 1u);
        EXPECT_EQ(message.damage[0].part, name);
        EXPECT_EQ(message.damage[0].how, "cut\t(x)\n");
    }
}

// An item that does not fit the writer's buffer is left out whole; what fits stays a whole message.
TEST(ReportMessageTest, AFullWriterLeavesOutWholeItemsAndEndsTheMessage)
{
    CReportMessageWriter writer;
    writer.Folder("20260101-000000-1");
    const std::string name(400, '\n');  // 1200 bytes escaped
    for (int i = 0; i < 20; ++i)
        writer.File(name.c_str());
    writer.Finish();
    ReportMessage message;
    ASSERT_TRUE(ParseReportMessage(std::string(writer.Text(), writer.Size()), &message));
    EXPECT_EQ(message.folder, "20260101-000000-1");
    EXPECT_EQ(message.files.size(), 13u);
    for (const std::string& file : message.files)
        EXPECT_EQ(file, name);
}

TEST(ReportMessageTest, ATextThatIsNoWholeMessageIsRefused)
{
    // clang-format off
    const char* const texts[] = {
        "",                              // nothing
        "folder\t1-2\n",                 // no end
        "folder\t1-2\nend",              // an end line without its line end
        "folder\t1-2\textra\nend\n",     // a field too many
        "damage\treport.txt\nend\n",     // a field too few
        "folder\t1-2\nfolder\t3-4\nend\n",  // two folders
        "secret\tx\nend\n",              // an item nobody sends
        "file\t%4\nend\n",               // an escape cut short
        "file\t%zz\nend\n",              // an escape of no hex digits
    };
    // clang-format on
    for (const char* text : texts) {
        ReportMessage message;
        message.folder = "kept";
        EXPECT_FALSE(ParseReportMessage(text, &message)) << text;
        EXPECT_EQ(message.folder, "kept") << "a refused text changes nothing";
    }
    ReportMessage none;
    EXPECT_TRUE(ParseReportMessage("end\n", &none)) << "a report without a folder";
    EXPECT_TRUE(none.folder.empty());
}

}  // namespace
