// Bodies written out by hand for representative records, so that a field-order mistake shared by
// a writer and its reader cannot pass.
#include <gtest/gtest.h>

#include <string>

#include "RecordCodec.h"
#include "WireBytes.h"
#include "common/protocol/ChatRecord.h"
#include "common/protocol/CoinRecords.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/LobbyRecords.h"
#include "common/protocol/MatchRecords.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/RelayBlob.h"
#include "common/protocol/RoomRecords.h"

namespace {

// Checks the wire layout of chosen records against bodies spelled out value by value with
// WireBytes. A test fills a record, mostly with a different number in each field so that a swap
// shows, and passes it with the expected body to ExpectBody, which checks the writer and then the
// reader. The decoded record comes back for fields the body cannot show, such as those that are
// not sent. Zeroed supplies a blank start, so a field the test does not set goes out as zero or an
// empty text.
template <typename Record> Record Zeroed()
{
    Record record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    return record;
}

// Writes the record, compares with the hand-made body, and reads the body back into a record
// whose wire form is the same.
template <typename Record>
std::unique_ptr<Record> ExpectBody(WriteFn<Record> write, ReadFn<Record> read, const Record& record,
                                   const WireBytes& expected)
{
    // A mismatch here does not stop the function. The reader below gets the hand-made body and not
    // the writer's output, so each side is judged by itself.
    EXPECT_EQ(Encode(write, record), expected.bytes());
    // The odd starting value makes the check fail if left is not written.
    size_t left = 99;
    auto decoded = Decode(read, expected.bytes(), &left);
    EXPECT_EQ(left, 0u);
    // Decode fills the record with 0xA5 before reading, so a zero found in it later was put there
    // by the reader.
    return decoded;
}

TEST(RecordGoldenTest, FiveIntRecordIsFiveLittleEndianInts)
{
    FiveIntRecord record{7, 18021, 0, -1, 0x01020304};
    ExpectBody(Serialize18001, Deserialize18001, record, WireBytes().i32(7).i32(18021).i32(0).i32(-1).i32(0x01020304));
    // Index 16 is the first byte of the fifth int, after four ints of 4 bytes. It holds 0x04, the
    // lowest byte of 0x01020304.
    EXPECT_EQ(Encode(Serialize18001, record)[16], 0x04) << "little-endian";
}

TEST(RecordGoldenTest, PlayerGameInfoCarriesExt4BeforeExtraAndNeverReserved)
{
    auto record = Zeroed<PlayerGameRecord>();
    record.areaid = 50;
    record.numberid = 90;
    PlayerGameInfo& g = record.info;
    g.score = 1, g.wins = 2, g.losses = 3, g.draws = 4, g.status = 5, g.matchid = 6, g.tableid = 7, g.seat = 8;
    // The values number the fields in wire order, so the loop below can expect 1 to 17 in a row.
    // The 99 in reserved stands outside that row and would show if it were sent between 10 and 11.
    g.gameexperience = 9, g.gameduration = 10, g.reserved = 99, g.ext1 = 11, g.ext2 = 12, g.ext3 = 13;
    // ext4 is 14 and the extras are 15 to 17, because ext4 travels ahead of them.
    g.extra1 = 15, g.extra2 = 16, g.extra3 = 17, g.ext4 = 14;
    WireBytes expected;
    expected.i32(50).i32(90);
    for (int32_t value = 1; value <= 17; ++value)
        expected.i32(value);
    auto decoded = ExpectBody(Serialize12, Deserialize12, record, expected);
    EXPECT_EQ(decoded->info.ext4, 14);
    EXPECT_EQ(decoded->info.extra1, 15);
    // The 99 was not in the body; the reader has to leave zero here.
    EXPECT_EQ(decoded->info.reserved, 0);
}

TEST(RecordGoldenTest, PlayerBaseInfoHasTwoTextsAByteAndEightInts)
{
    auto record = Zeroed<PlayerBaseRecord>();
    record.areaid = 3;
    record.numberid = 4;
    std::strcpy(record.info.account, "acc");
    std::strcpy(record.info.nickname, "昵称");
    record.info.sex = 1;
    // The values follow the order of sending, with the single sex byte ahead of these eight ints.
    record.info.avatar = 5, record.info.clientavatar = 6, record.info.identity = 2, record.info.baseextra = 7;
    record.info.memberleftdays = -1, record.info.memberdays = 8, record.info.seniorleftdays = 9;
    record.info.seniordays = 10;
    ExpectBody(
        Serialize10, Deserialize10, record,
        WireBytes().i32(3).i32(4).str("acc").str("昵称").i8(1).i32(5).i32(6).i32(2).i32(7).i32(-1).i32(8).i32(9).i32(
            10));
}

TEST(RecordGoldenTest, ChatRecordSendsItsFourIdsFirst)
{
    auto record = Zeroed<ChatRecord>();
    // rfield is set along with the ids but travels after context and nickname, followed by its
    // text and then value.
    record.matchid = 1, record.channel = 2, record.numberid = 3, record.areaid = 4, record.rfield = 5;
    record.value = 6;
    std::strcpy(record.context, "hello");
    std::strcpy(record.nickname, "nick");
    std::strcpy(record.rfieldstr, "r");
    ExpectBody(Serialize18003, Deserialize18003, record,
               WireBytes().i32(1).i32(2).i32(3).i32(4).str("hello").str("nick").i32(5).str("r").i32(6));
}

TEST(RecordGoldenTest, FindPlayerRecordSwapsItsLeadingPairs)
{
    // The members are set in declaration order, so 2, 1, 4, 3 in the body shows both swaps. The
    // checks below prove that the reader swaps back; without them, a reader that kept the wire
    // order would go unnoticed.
    FindPlayerRecord record{1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto decoded = ExpectBody(Serialize18091, Deserialize18091, record,
                              WireBytes().i32(2).i32(1).i32(4).i32(3).i32(5).i32(6).i32(7).i32(8).i32(9));
    EXPECT_EQ(decoded->numberid, 1);
    EXPECT_EQ(decoded->findnumberid, 3);
}

TEST(RecordGoldenTest, TableOptionsTravelFieldByFieldWithoutPadding)
{
    auto record = Zeroed<TableOptionRecord>();
    record.matchid = 1, record.numberid = 2, record.areaid = 3;
    TableOption& o = record.option;
    // Flags take one byte and numbers four, so copying the struct whole could add padding. A limit
    // that is off still sends its number: limitMinCoin is 0, yet the 10 of minCoin goes out. The
    // password travels third, ahead of inviteMode.
    o.membersOnly = 1, o.noUnwelcome = 0, o.inviteMode = 2, o.limitDelay = 1, o.maxDelay = 300;
    o.limitMinCoin = 0, o.minCoin = 10, o.limitMaxCoin = 1, o.maxCoin = 20, o.limitMinScore = 0, o.minScore = -5;
    o.limitMaxScore = 1, o.maxScore = 50, o.refuseSameIp = 1, o.followedExempt = 1;
    std::strcpy(o.password, "pw");
    ExpectBody(Serialize18071, Deserialize18071, record,
               WireBytes()
                   .i32(1)
                   .i32(2)
                   .i32(3)
                   .u8(1)
                   .u8(0)
                   .str("pw")
                   .i32(2)
                   .u8(1)
                   .i32(300)
                   .u8(0)
                   .i32(10)
                   .u8(1)
                   .i32(20)
                   .u8(0)
                   .i32(-5)
                   .u8(1)
                   .i32(50)
                   .u8(1)
                   .u8(1));
}

TEST(RecordGoldenTest, QuestionRecordCarriesItsTailOnlyForKind1)
{
    auto record = Zeroed<QuestionRecord>();
    record.kind = 2;
    record.question = 7;
    const uint8_t raw[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::memcpy(record.raw, raw, sizeof raw);
    // Set although kind is 2, to show that the answer stays out: the body ends after 2 + 4 + 16 =
    // 22 bytes. The raw bytes carry no length prefix.
    std::strcpy(record.answer, "q");
    ExpectBody(Serialize25160, Deserialize25160, record, WireBytes().i16(2).i32(7).Raw(raw, 16));

    // The record is reused, so the "q" set above now appears as the first text of the tail.
    record.kind = 1;
    std::strcpy(record.newdigest, "a");
    record.areaid = 8, record.serverValue = 9;
    std::strcpy(record.account, "z");
    ExpectBody(Serialize25160, Deserialize25160, record,
               WireBytes().i16(1).i32(7).Raw(raw, 16).str("q").str("a").i32(8).i32(9).str("z"));
}

TEST(RecordGoldenTest, LoginRequestSendsItsNumbersBeforeItsTextsAndNotItsTail)
{
    auto record = Zeroed<LoginRequest>();
    std::strcpy(record.account, "acc");
    record.areaid = 7, record.value2 = 8, record.kind = 1;
    std::strcpy(record.pwddigest, "dd");
    std::strcpy(record.mac, "00.1A");
    // The body has no place for this 9, and the decoded tail must be zero.
    record.tail[0] = 9;
    auto decoded = ExpectBody(Serialize25010, Deserialize25010, record,
                              WireBytes().i32(7).i32(8).i16(1).str("acc").str("dd").str("00.1A"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->tail[0], 0);
}

TEST(RecordGoldenTest, PlayerAccountRecordInterleavesTheCurrencies)
{
    auto record = Zeroed<PlayerAccountRecord>();
    record.numberid = 1, record.areaid = 2;
    std::strcpy(record.pwddigest, "d");
    // The tens digit tells the array and the last digit the index. The body goes index by index,
    // 10, 20, 30 and then 11, 21, 31, where array by array would give 10, 11, 12.
    for (int i = 0; i < 3; ++i) {
        record.coin[i] = 10 + i;
        record.middle[i] = 20 + i;
        record.bank[i] = 30 + i;
    }
    record.memberdays = 40, record.memberleftdays = 41, record.identity = 42;
    ExpectBody(Serialize28201, Deserialize28201, record,
               WireBytes()
                   .i32(1)
                   .i32(2)
                   .str("d")
                   .i32(10)
                   .i32(20)
                   .i32(30)
                   .i32(11)
                   .i32(21)
                   .i32(31)
                   .i32(12)
                   .i32(22)
                   .i32(32)
                   .i32(40)
                   .i32(41)
                   .i32(42));
}

TEST(RecordGoldenTest, SystemFactsSkipTheThirdShortAndSendTheLastIntBeforeTheSteps)
{
    auto record = Zeroed<LobbyRequest25005>();
    record.numberid = 1, record.areaid = 2;
    // The body goes from 4 straight to 5, so 0x7777 would show at once if unsent were written
    // between them.
    record.totalMemory = 3, record.freeMemory = 4, record.unsent = 0x7777, record.screenWidth = 5;
    record.screenHeight = 6, record.screenDpi = 7;
    std::strcpy(record.cpuVendor, "GenuineIntel");
    // 0x800000 is bit 23, so it would be lost if mmx were sent as a short.
    record.cpuFamily = 6, record.mmx = 0x800000, record.systemClass = 1;
    std::strcpy(record.mac, "00-11-22-33-44-55");
    std::strcpy(record.publicAddress, "t");
    record.city = 8, record.provider = 9;
    std::strcpy(record.serverAddress, "127.0.0.1");
    for (int i = 0; i < 20; ++i)
        record.stepTimes[i] = 100 + i;
    // Set last but sent ahead of the twenty step times.
    record.value3 = 10;
    WireBytes expected;
    expected.i32(1)
        .i32(2)
        .u16(3)
        .u16(4)
        .u16(5)
        .u16(6)
        .u16(7)
        .str("GenuineIntel")
        .i32(6)
        .i32(0x800000)
        .u8(1)
        .str("00-11-22-33-44-55")
        .str("t")
        .i32(8)
        .i32(9)
        .str("127.0.0.1")
        .i32(10);
    for (int i = 0; i < 20; ++i)
        expected.i32(100 + i);
    auto decoded = ExpectBody(Serialize25005, Deserialize25005, record, expected);
    EXPECT_EQ(decoded->unsent, 0);
    EXPECT_EQ(decoded->value3, 10);
}

TEST(RecordGoldenTest, RoomPlayerStartsWithDigestIdsAndOptions)
{
    // Built with its own defaults and not with Zeroed, so the expected body depends on the
    // defaults of RoomPlayer as well.
    RoomPlayer player;
    std::strcpy(player.pwddigest, "dg");
    player.numberid = 11, player.areaid = 12, player.extra = 13;
    player.option.followedExempt = 1;
    std::strcpy(player.base.account, "a");
    std::strcpy(player.base.nickname, "n");
    player.base.sex = 0;
    player.value.experience = 51;
    player.game.score = 77;
    WireBytes expected;
    expected.str("dg").i32(11).i32(12).i32(13);
    // The same field order as the options in 18071, with followedExempt as the last byte.
    expected.u8(0).u8(0).str("").i32(0).u8(0).i32(0).u8(0).i32(0).u8(0).i32(0).u8(0).i32(0).u8(0).i32(0).u8(0).u8(1);
    // The base, value and game parts follow without the area and number ids that lead records 10
    // and 12.
    expected.str("a").str("n").i8(0);
    for (int i = 0; i < 8; ++i)
        expected.i32(0);
    expected.i32(51);
    for (int i = 0; i < 9; ++i)
        expected.i32(0);
    // The two -1 are tableid and seat, which the test does not set, so they come from the
    // defaults. With the nine zeros that follow, this makes the 17 ints of the game part.
    expected.i32(77).i32(0).i32(0).i32(0).i32(0).i32(0).i32(-1).i32(-1);
    for (int i = 0; i < 9; ++i)
        expected.i32(0);
    ExpectBody(SerializeRoomPlayer, DeserializeRoomPlayer, player, expected);
}

TEST(RecordGoldenTest, TableEntrySendsItsFlagBeforeItsThirdInt)
{
    auto record = std::make_unique<TableList>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(TableList));
    // With a count of 1 just the first table is sent, whatever the size of the array.
    record->matchid = 9, record->count = 1, record->value3 = 8, record->value4 = 7;
    TableEntry& table = record->tables[0];
    // flag is set before lookerOnCount, yet the name travels between value2 and flag.
    table.tableid = 1, table.value2 = 2, table.flag = 3, table.lookerOnCount = 4;
    std::strcpy(table.name, "desk");
    std::strcpy(table.text, "x");
    ExpectBody(Serialize18021, Deserialize18021, *record,
               WireBytes().i32(9).i32(1).i32(8).i32(7).i32(1).i32(2).str("desk").u8(3).i32(4).str("x"));
}

TEST(RecordGoldenTest, MatchStatusEntryMixesWidths)
{
    auto record = std::make_unique<MatchStatusList>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(MatchStatusList));
    record->count = 1;
    // Sent field by field, the entry takes 4 + 4 + 2 + 4 + 4 + 4 + 1 + 4 = 27 bytes, and the count
    // adds 2. A copy of the struct could add padding after the short and the byte.
    record->entries[0] = {1, 2, 3, 4, 5, 6, 7, 8};
    ExpectBody(Serialize18101, Deserialize18101, *record,
               WireBytes().i16(1).i32(1).i32(2).i16(3).i32(4).i32(5).i32(6).u8(7).i32(8));
}

TEST(RecordGoldenTest, RankListCountIsAShortAfterFourInts)
{
    auto record = std::make_unique<RankList>();
    // Must run before the fields are set, or it would wipe them.
    Clear18103Record(*record);
    std::strcpy(record->text, "rank");
    record->value1 = 1, record->value2 = 2, record->matchid = 3, record->value4 = 4, record->count = 1;
    record->entries[0].rank = 5;
    std::strcpy(record->entries[0].name, "p");
    record->entries[0].status = 6, record->entries[0].val1 = 7, record->entries[0].value4 = 8;
    record->entries[0].value5 = 9;
    ExpectBody(Serialize18103, Deserialize18103, *record,
               WireBytes().str("rank").i32(1).i32(2).i32(3).i32(4).i16(1).i32(5).str("p").i32(6).i32(7).i32(8).i32(9));
}

TEST(RecordGoldenTest, LongTextsTakeTheThreeByteLengthPrefix)
{
    auto record = std::make_unique<RoomTexts>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(RoomTexts));
    // 300 is 0x012C and does not fit in one byte, so the long form of the prefix is needed.
    std::string columns(300, 'c');
    std::strcpy(record->columns, columns.c_str());
    std::strcpy(record->titles, "t");
    // params was left empty and still has its place between the two texts.
    ExpectBody(Serialize18006, Deserialize18006, *record, WireBytes().i32(0).str(columns).str("").str("t"));
    // Index 4 is the first byte after the leading int: 0xFF marks the long form and two bytes of
    // length follow.
    EXPECT_EQ(Encode(Serialize18006, *record)[4], 0xFF);
}

}  // namespace
