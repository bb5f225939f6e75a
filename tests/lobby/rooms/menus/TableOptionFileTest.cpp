// The per-user table options file: its bytes, what a damaged file gives, how it is written, and
// the options on the wire (message 18071).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "common/protocol/PlayerRecords.h"
#include "foundation/stream/BinaryStream.h"
#include "lobby/rooms/page/TableOptionFile.h"
#include "tools/testkit/TempProgramFolder.h"

namespace {

// Starts from the default and gives the changed fields values whose bytes are easy to tell apart,
// so a field written at a wrong place shows. followedExempt is left alone, and both the file test
// and the message test expect it to be 1. Both also spell these values out byte by byte, so a
// change here must be carried into them.
TableOption Sample()
{
    TableOption o = TableOptionFile::Default();
    o.membersOnly = 1;
    std::strcpy(o.password, "abc");
    o.inviteMode = 2;
    o.limitDelay = 1;
    // 300 is 0x12C and needs two bytes, stored as 2C 01.
    o.maxDelay = 300;
    o.limitMinCoin = 1;
    o.minCoin = -5;
    // Four different bytes make the byte order visible: low byte first gives 04 03 02 01.
    o.maxScore = 0x01020304;
    o.refuseSameIp = 1;
    return o;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next Load sees the whole content.
    std::ofstream(path, std::ios::binary) << bytes;
}

class TableOptionFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.WriteFile("game/KXR/table.ini", "");
        // The number 7 and the player's 10001 become the end of the file name, My_game_7_10001.
        path = TableOptionFile::PathOf(folder.Path(), "KXR", 7, 10001);
    }
    TempProgramFolder folder;
    std::string path;
};

// The file is a header of 14 bytes and a record of 72, which makes 86.
TEST_F(TableOptionFileTest, TheFileHoldsEachOptionAtItsOffset)
{
    ASSERT_EQ(path, folder.Path() + "game/KXR/My_game_7_10001");
    ASSERT_TRUE(TableOptionFile::Save(path, Sample()));
    const std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 86u);
    // The length is given because the literal holds zero bytes; without it the string would end
    // after "MGO". Byte 10 is the low byte of the version, the one the damage test changes.
    EXPECT_EQ(bytes.substr(0, 14), std::string("MGO\0\0\0\0\0\0\0\x01\0\0\0", 14));
    // Offsets from here on count from the record's start, so o[0] is byte 14 of the file.
    const std::string o = bytes.substr(14);
    EXPECT_EQ(o[0], 1);  // membersOnly
    // The password field is 22 bytes from offset 2: three letters and 19 zeros.
    EXPECT_EQ(o.substr(2, 22), std::string("abc") + std::string(19, '\0'));
    EXPECT_EQ(o.substr(24, 4), std::string("\x02\0\0\0", 4));  // inviteMode
    EXPECT_EQ(o[28], 1);
    EXPECT_EQ(o.substr(32, 4), std::string("\x2C\x01\0\0", 4));  // maxDelay 300
    EXPECT_EQ(o.substr(40, 4), std::string("\xFB\xFF\xFF\xFF", 4));  // minCoin -5
    EXPECT_EQ(o.substr(64, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(o[68], 1);
    EXPECT_EQ(o[69], 1);  // followedExempt
    EXPECT_TRUE(MatchInfoEquals(TableOptionFile::Load(path), Sample()));
}

// A file that is wrong in any of these ways is dropped as a whole; no field of the sample may
// survive into what Load returns.
TEST_F(TableOptionFileTest, ADamagedOrMissingFileGivesTheDefault)
{
    const std::string good = TableOptionFile::Encode(Sample());
    std::string badHeader = good;
    badHeader[1] = 'X';
    std::string badVersion = good;
    // Turns version 1 into 2, with the rest of the header still right.
    badVersion[10] = 2;
    // The short case is 85 bytes, one less than a full file.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"header", badHeader}, {"version", badVersion}, {"short", good.substr(0, 85)}, {"empty", ""}};
    for (const Case& c : cases) {
        // Written directly and not through Save, so that the damaged bytes reach the disk as they
        // are.
        WriteAll(path, c.bytes);
        EXPECT_TRUE(MatchInfoEquals(TableOptionFile::Load(path), TableOptionFile::Default())) << c.name;
    }
    unlink(path.c_str());
    const TableOption none = TableOptionFile::Load(path);
    EXPECT_TRUE(MatchInfoEquals(none, TableOptionFile::Default()));
    // The default is not an all-zero record, so a Load that returned a zeroed one would be caught
    // here.
    EXPECT_EQ(none.followedExempt, 1);
    EXPECT_EQ(none.membersOnly, 0);
}

TEST_F(TableOptionFileTest, AnyBytesAfterTheHeadersEndAreAcceptedAndThePasswordEndsInTheRecord)
{
    std::string bytes = TableOptionFile::Encode(Sample());
    // Covers bytes 4 to 9, between the mark at the front and the version at byte 10.
    std::memcpy(&bytes[4], "junk!!", 6);
    std::memset(&bytes[14 + 2], 'p', 22);  // a password without its terminator
    WriteAll(path, bytes);
    const TableOption read = TableOptionFile::Load(path);
    EXPECT_EQ(read.inviteMode, 2);
    // Of the 22 bytes the last one becomes the terminator, which leaves 21 letters.
    EXPECT_EQ(std::string(read.password), std::string(21, 'p'));
}

TEST_F(TableOptionFileTest, TheFileIsPrivateAndReplacedWhole)
{
    ASSERT_TRUE(TableOptionFile::Save(path, TableOptionFile::Default()));
    const std::string keptLink = path + ".old";
    // A hard link gives the same file a second name. Writing in place would change the bytes under
    // both names, while a rename over the path leaves the old file to this one.
    ASSERT_EQ(link(path.c_str(), keptLink.c_str()), 0);
    ASSERT_TRUE(TableOptionFile::Save(path, Sample()));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The old file was renamed over, never written in place: its other name keeps the old bytes.
    EXPECT_EQ(ReadAll(keptLink), TableOptionFile::Encode(TableOptionFile::Default()));
    EXPECT_EQ(ReadAll(path), TableOptionFile::Encode(Sample()));
    EXPECT_EQ(ReadAll(path).size(), TableOptionFile::kFileSize);
}

TEST_F(TableOptionFileTest, PlayersAndGamesKeepTheirOwnFilesAndOutsideNamesStayOut)
{
    EXPECT_NE(TableOptionFile::PathOf("/p/", "KXR", 7, 10002), path);
    EXPECT_EQ(TableOptionFile::PathOf("/p/", "DDZ", 7, 10001), "/p/game/DDZ/My_game_7_10001");
    // Names that are empty, hold a separator or climb to the parent folder get the empty path, and
    // so do the negative numbers below.
    for (const char* shortname : {"..", "a/b", "a\\b", ""})
        EXPECT_EQ(TableOptionFile::PathOf("/p/", shortname, 7, 10001), "") << shortname;
    EXPECT_EQ(TableOptionFile::PathOf("/p/", "KXR", -1, 10001), "");
    EXPECT_EQ(TableOptionFile::PathOf("/p/", "KXR", 7, -1), "");
    // An empty path makes Save fail, so a refused name given to PathOf ends as a failed save.
    EXPECT_FALSE(TableOptionFile::Save("", Sample()));
}

// Unlike in the file, the fields follow each other without gaps, and the password goes as a length
// byte and its letters.
TEST(TableOptionWireTest, Message18071CarriesTheOptionsFieldByField)
{
    TableOptionRecord record{};
    record.matchid = 1001;
    record.numberid = 10001;
    record.areaid = 7;
    record.option = Sample();
    char buffer[128];
    CBinaryStream stream;
    stream.Attach(buffer, sizeof buffer, CBinaryStream::MODE_WRITE);
    Serialize18071(stream, record);
    // The first 12 bytes are 1001 (0x3E9), 10001 (0x2711) and 7, low byte first. The option takes
    // 37 more. The length byte "\x03" stands in a literal of its own, since the letters of "abc"
    // would otherwise be read as further hex digits.
    const std::string expected = std::string("\xE9\x03\0\0"
                                             "\x11\x27\0\0"
                                             "\x07\0\0\0",
                                             12) +
        std::string("\x01\x00"
                    "\x03"
                    "abc"
                    "\x02\0\0\0"
                    "\x01"
                    "\x2C\x01\0\0"
                    "\x01"
                    "\xFB\xFF\xFF\xFF"
                    "\x00"
                    "\0\0\0\0"
                    "\x00"
                    "\0\0\0\0"
                    "\x00"
                    "\x04\x03\x02\x01"
                    "\x01"
                    "\x01",
                    37);
    EXPECT_EQ(std::string(buffer, stream.Written()), expected);
}

}  // namespace
