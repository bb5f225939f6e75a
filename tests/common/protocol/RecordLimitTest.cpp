// The readers' limits: counts at and beyond capacity, negative counts and lengths, texts that
// do not fit, cut counts, and the fields a reader never keeps.
#include <gtest/gtest.h>

#include <string>

#include "RecordCodec.h"
#include "WireBytes.h"
#include "common/protocol/CoinRecords.h"
#include "common/protocol/GmRecords.h"
#include "common/protocol/MatchRecords.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/RelayBlob.h"
#include "common/protocol/ResultInfo.h"
#include "common/protocol/RoomRecords.h"

namespace {

// Only agproexception counts as a dropped record here. A body that simply runs out raises
// biosexception instead, as the relay blob test shows, so a case passes only when the reader
// itself rejects a value.
template <typename Record> void ExpectDropped(ReadFn<Record> read, const WireBytes& body)
{
    EXPECT_THROW(Decode(read, body.bytes()), agproexception);
}

// Looks at raw bytes, so padding and unused array tails must be zero too; a size of 0 gives true.
bool AllZero(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i])
            return false;
    return true;
}

// A counted record whose count is above its capacity, with enough body behind it to read.
TEST(RecordLimitTest, CountsAboveCapacityAreDropped)
{
    // 8000 zero bytes follow each head, so that a refused count is not confused with a body that
    // is too short.
    WireBytes filler;
    for (int i = 0; i < 2000; ++i)
        filler.i32(0);
    // The head is taken and returned by value, so each case extends its own copy and the filler
    // stays as it is.
    auto with = [&](WireBytes head) { return head.Raw(filler.bytes().data(), filler.bytes().size()); };
    ExpectDropped(Deserialize18022, with(WireBytes().i32(1).i32(1).i32(1).i32(11)));
    // Deserialize18022 also drops a negative count, whereas the readers in the next test turn one
    // into 0.
    ExpectDropped(Deserialize18022, with(WireBytes().i32(1).i32(1).i32(1).i32(-1)));
    ExpectDropped(Deserialize18021, with(WireBytes().i32(1).i32(201).i32(0).i32(0)));
    ExpectDropped(Deserialize18010, with(WireBytes().i32(1).i32(2).i32(11)));
    ExpectDropped(Deserialize18011, with(WireBytes().i32(101)));
    // The count of this record and the next is 16 bits wide, not 32; in 18103 it comes after a
    // text and four ints.
    ExpectDropped(Deserialize18101, with(WireBytes().i16(51)));
    ExpectDropped(Deserialize18103, with(WireBytes().str("").i32(0).i32(0).i32(0).i32(0).i16(31)));
    ExpectDropped(Deserialize29002, with(WireBytes().i32(0).i32(101)));
    ExpectDropped(Deserialize29004, with(WireBytes().i32(0).i32(401)));
    ExpectDropped(Deserialize28207, with(WireBytes().i32(0).i32(0).i32(101)));
}

// A negative count reads no entries and is kept as 0, so nothing downstream loops on it.
TEST(RecordLimitTest, NegativeCountsReadNoEntriesAndBecomeZero)
{
    // 99 is a marker: the later checks for 0 pass only if Decode really stores the number of
    // unread bytes.
    size_t left = 99;
    // The count is the second of four ints, so the reader must go on after the negative value and
    // still take 7 into value4.
    auto tables = Decode(Deserialize18021, WireBytes().i32(4).i32(-5).i32(6).i32(7).bytes(), &left);
    EXPECT_EQ(tables->count, 0);
    EXPECT_EQ(tables->value4, 7);
    EXPECT_EQ(left, 0u);

    auto seats = Decode(Deserialize18010, WireBytes().i32(1).i32(2).i32(-2).bytes(), &left);
    EXPECT_EQ(seats->count, 0);
    EXPECT_EQ(left, 0u);

    // The 16-bit count has to be read as signed: taken as unsigned, -3 would be 65533.
    auto matches = Decode(Deserialize18100, WireBytes().i16(-3).bytes(), &left);
    EXPECT_EQ(matches->count, 0);
    EXPECT_EQ(left, 0u);

    auto gm = Decode(Deserialize29004, WireBytes().i32(1).i32(-400).bytes(), &left);
    EXPECT_EQ(gm->count, 0);
    EXPECT_EQ(left, 0u);
}

TEST(RecordLimitTest, PlayerListOfNoPlayersIsEmpty)
{
    size_t left = 99;
    // The count comes last on the wire, after matchid and two more ints, so 0 ends the body
    // exactly.
    auto list = Decode(Deserialize18022, WireBytes().i32(3).i32(1).i32(2).i32(0).bytes(), &left);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->matchid, 3);
    EXPECT_EQ(left, 0u);
    EXPECT_TRUE(AllZero(list->players, sizeof list->players)) << "the reader zero-fills the whole record";
}

TEST(RecordLimitTest, CutCountsReadOnlyCapacityEntries)
{
    // The count says 25 but only 20 texts follow. These readers cut the count instead of dropping
    // the record; one that tried for 25 texts would run into the line count and the line behind
    // them.
    WireBytes result;
    result.i32(1).i32(2).i32(3).i32(25);
    for (int i = 0; i < 20; ++i)
        result.str("d" + std::to_string(i));
    result.i32(1).str("line");
    size_t left = 99;
    auto game = Decode(Deserialize18060, result.bytes(), &left);
    EXPECT_EQ(left, 0u) << "the line count is read right after the 20th text";
    EXPECT_EQ(game->desccount, 20);
    EXPECT_STREQ(game->desc[19], "d19");
    EXPECT_EQ(game->rscount, 1);
    EXPECT_STREQ(game->rs[0], "line");
    // The record keeps the cut count, so writing it again gives 20 in the fourth int, not the 25
    // that was received, and the result can be read back consistently.
    WireBytes forwarded;
    forwarded.i32(1).i32(2).i32(3).i32(20);
    for (int i = 0; i < 20; ++i)
        forwarded.str("d" + std::to_string(i));
    forwarded.i32(1).str("line");
    EXPECT_EQ(Encode(Serialize18060, *game), forwarded.bytes()) << "forwarding writes 20 texts";

    // Same rule with a capacity of 4: the count of 9 is cut, and the text after the fourth entry
    // must land in bestrank.
    WireBytes bonus;
    bonus.i32(1).str("head").i32(9);
    for (int i = 0; i < 4; ++i)
        bonus.str("b");
    bonus.str("tail").i32(5);
    auto match = Decode(Deserialize18105, bonus.bytes(), &left);
    EXPECT_EQ(match->count, 4);
    EXPECT_STREQ(match->bestrank, "tail");
    EXPECT_EQ(match->value2, 5);
    EXPECT_EQ(left, 0u);

    // Each entry is three ints numbered from 0, so the last value of entry 49 is 49 * 3 + 2 = 149.
    // A count of 60 is cut to 50, which uses up the body.
    WireBytes signups;
    signups.i16(60);
    for (int i = 0; i < 50 * 3; ++i)
        signups.i32(i);
    auto nums = Decode(Deserialize18107, signups.bytes(), &left);
    EXPECT_EQ(nums->count, 50);
    EXPECT_EQ(nums->entries[49][2], 149);
    EXPECT_EQ(left, 0u);
}

TEST(RecordLimitTest, WritersCutCountsToCapacity)
{
    // With every byte zero all texts are empty, so the expected body depends only on how the
    // writer treats the two counts.
    auto game = std::make_unique<GameResult>();
    std::memset(static_cast<void*>(game.get()), 0, sizeof(GameResult));
    game->desccount = 99;
    game->rscount = -4;
    std::vector<uint8_t> body = Encode(Serialize18060, *game);
    // 99 is written as 20 and followed by 20 empty texts; -4 is written as 0 and followed by
    // nothing.
    EXPECT_EQ(body,
              WireBytes()
                  .i32(0)
                  .i32(0)
                  .i32(0)
                  .i32(20)
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .str("")
                  .i32(0)
                  .bytes());

    // Three ints make 12 bytes, the last of them the count; then 10 entries of 4 bytes go out
    // instead of 40.
    SeatChangeInGame seats{};
    seats.count = 40;
    EXPECT_EQ(Encode(Serialize18010, seats).size(), 12u + 10 * 4);
}

TEST(RecordLimitTest, RelayBlobLengthIsCutToTheDataArray)
{
    // The length of 5000 is cut to 4084 and the other 916 bytes stay unread in the stream. The
    // byte pattern repeats only after 256 steps, so a copy that started a few bytes off would fail
    // the comparison.
    WireBytes body;
    body.i32(8).i32(5000);
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13);
    body.Raw(data.data(), data.size());
    size_t left = 0;
    auto blob = Decode(ReadRelayBlob, body.bytes(), &left);
    EXPECT_EQ(blob->matchid, 8);
    EXPECT_EQ(blob->length, 4084);
    EXPECT_EQ(std::memcmp(blob->data, data.data(), 4084), 0);
    EXPECT_EQ(left, 5000u - 4084u);

    // A negative length becomes 0 and takes no data: the int behind it is left over.
    auto negative = Decode(ReadRelayBlob, WireBytes().i32(8).i32(-7).i32(1).bytes(), &left);
    EXPECT_EQ(negative->length, 0);
    EXPECT_EQ(left, 4u);

    // The writer applies the same lower bound, so a length of -3 goes out as 0 with no data bytes.
    RelayBlob out{};
    out.matchid = 8;
    out.length = -3;
    EXPECT_EQ(Encode(WriteRelayBlob, out), WireBytes().i32(8).i32(0).bytes());
    out.length = 3;
    out.data[0] = 1, out.data[1] = 2, out.data[2] = 3;
    EXPECT_EQ(Encode(WriteRelayBlob, out), WireBytes().i32(8).i32(3).u8(1).u8(2).u8(3).bytes());

    // A length of 3 is within the limit but only two bytes follow, so this is a short stream and
    // not a dropped record, hence the other exception type.
    EXPECT_THROW(Decode(ReadRelayBlob, WireBytes().i32(8).i32(3).u8(1).u8(2).bytes()), biosexception);
}

TEST(RecordLimitTest, TextsMustBeShorterThanTheirArray)
{
    // Seven ints come before the text, whose length is the only thing that varies. 255 characters
    // are the most accepted, because the terminator needs a place as well; 256 are refused, not
    // shortened.
    auto result = [](size_t length) {
        return WireBytes().i32(6).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).str(std::string(length, 'x'));
    };
    EXPECT_EQ(std::string(Decode(Deserialize6, result(255).bytes())->extstr), std::string(255, 'x'));
    EXPECT_THROW(Decode(Deserialize6, result(256).bytes()), agproexception);

    // The list header is a text, four ints and a 16-bit count of 1; the entry starts with an int
    // and then the long name. The entry is otherwise complete, so only the name can cause the
    // drop.
    WireBytes rank;
    rank.str("").i32(0).i32(0).i32(0).i32(0).i16(1).i32(0).str(std::string(21, 'n')).i32(0).i32(0).i32(0).i32(0);
    EXPECT_THROW(Decode(Deserialize18103, rank.bytes()), agproexception) << "a name of 21 drops the whole list";

    // All fields after the password are present too, which leaves its 21 characters as the reason
    // for the exception.
    WireBytes option;
    option.i32(1).i32(2).i32(3).u8(0).u8(0).str(std::string(21, 'p'));
    for (int i = 0; i < 6; ++i)
        option.i32(0).u8(0);
    option.u8(0);
    EXPECT_THROW(Decode(Deserialize18071, option.bytes()), agproexception) << "the password fills 21 bytes at most";
}

TEST(RecordLimitTest, RoomPlayerFromTheWireHasNoSeniorDaysAndNoReserved)
{
    // memberdays and ext4 sit beside the lost fields and must survive the round trip, which shows
    // that single fields are left out and not whole blocks.
    RoomPlayer sent;
    sent.base.seniorleftdays = 30;
    sent.base.seniordays = 40;
    sent.base.memberdays = 50;
    sent.game.reserved = 60;
    sent.game.ext4 = 70;
    auto player = Decode(DeserializeRoomPlayer, Encode(SerializeRoomPlayer, sent));
    EXPECT_EQ(player->base.seniorleftdays, 0);
    EXPECT_EQ(player->base.seniordays, 0);
    EXPECT_EQ(player->base.memberdays, 50);
    EXPECT_EQ(player->game.reserved, 0);
    EXPECT_EQ(player->game.ext4, 70);
    // tableid was never set here and arrives as -1, so a decoded player is not simply zero-filled:
    // 0 would be a different value.
    EXPECT_EQ(player->game.tableid, -1);
}

TEST(RecordLimitTest, ReadersClearWhatTheWireDoesNotFill)
{
    // The body holds one complete entry but nothing for its further field. That field and the
    // whole second slot must be zero, so no stale memory shows through.
    auto entries = Decode(Deserialize18011,
                          WireBytes().i32(1).i32(42).str("room").i32(1).i32(2).i32(3).str("t").i32(4).i32(5).bytes());
    EXPECT_EQ(entries->items[0].key, 42);
    EXPECT_TRUE(AllZero(entries->items[0].further, sizeof entries->items[0].further));
    EXPECT_TRUE(AllZero(&entries->items[1], sizeof(EntryListItem)));

    // The body ends after the five ints, so answer and serverValue have no bytes of their own and
    // must come out empty and 0.
    auto question = Decode(Deserialize25160, WireBytes().i16(2).i32(1).i32(2).i32(3).i32(4).i32(5).bytes());
    EXPECT_EQ(question->answer[0], '\0');
    EXPECT_EQ(question->serverValue, 0);
}

TEST(RecordLimitTest, CopyPlayerBriefKeepsTheTargetsSeniorDays)
{
    // Since the source texts have no terminator, the copy must stop at its own bound and add one:
    // the targets end up with exactly 20 characters. The numbers are set after the fill because
    // the fill overwrites them too.
    PlayerBaseInfo source;
    std::memset(&source, 'x', sizeof source);  // texts without terminator
    source.sex = 1;
    source.avatar = 2, source.clientavatar = 3, source.identity = 4, source.baseextra = 5;
    source.memberleftdays = 6, source.memberdays = 7, source.seniorleftdays = 8, source.seniordays = 9;
    // 80 and 90 differ from the source's 8 and 9, so an overwritten senior field would be noticed.
    PlayerBaseInfo target{};
    target.seniorleftdays = 80;
    target.seniordays = 90;
    CopyPlayerBrief(target, source);
    EXPECT_EQ(std::string(target.account), std::string(20, 'x'));
    EXPECT_EQ(std::string(target.nickname), std::string(20, 'x'));
    EXPECT_EQ(target.sex, 1);
    EXPECT_EQ(target.avatar, 2);
    EXPECT_EQ(target.memberdays, 7);
    EXPECT_EQ(target.seniorleftdays, 80);
    EXPECT_EQ(target.seniordays, 90);
}

TEST(RecordLimitTest, MatchInfoEqualsComparesEveryOptionButNotPadding)
{
    // The memset gives the padding a known value; from there b differs from a only where a step
    // changes it.
    TableOption a;
    std::memset(&a, 0, sizeof a);
    a.followedExempt = 1;
    std::strcpy(a.password, "pw");
    TableOption b = a;
    // The offset 29 is tied to the present layout of TableOption and has to follow if fields move.
    // Together with the byte behind the password's terminator it makes the records differ in
    // memory but not in meaning, so a plain memcmp would fail this check.
    reinterpret_cast<uint8_t*>(&b)[29] = 0x55;  // padding after limitDelay
    b.password[5] = 'z';  // after the terminator
    EXPECT_TRUE(MatchInfoEquals(a, b));
    b.followedExempt = 0;
    EXPECT_FALSE(MatchInfoEquals(a, b)) << "records that differ only in the last byte";
    // Copying a again undoes the earlier change, so each comparison tests one difference alone.
    b = a;
    b.password[1] = 'x';
    EXPECT_FALSE(MatchInfoEquals(a, b));
    b = a;
    b.maxScore = 1;
    EXPECT_FALSE(MatchInfoEquals(a, b));
}

}  // namespace
