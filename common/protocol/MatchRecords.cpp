// The match records of the game and match links: start, steps, results, ranks, lists and bonuses.
#include "MatchRecords.h"

#include "RecordIo.h"

using namespace recordio;

namespace {

// Converts the match messages between their structs and the stream, one reader and one writer for
// each. Records with a fixed set of fields name them once in a lambda that both directions use.
// Records with lists are coded by hand: the reader zeroes the record, reads the count, passes it
// through CutCount or CheckCount with the array's capacity and then loops, while the writer limits
// a local copy of the count and sends that. A change to a hand-coded layout must therefore be made
// in both functions.
constexpr auto Fields18040 = [](auto& io, auto& r) { io(r.matchid, r.startlongs); };
// The wire order does not follow the numbering: value4 stands between text4 and text5.
constexpr auto Fields18041 = [](auto& io, auto& r) {
    io(r.matchid, r.value2, r.value3, r.text1, r.text2, r.text3, r.text4, r.value4, r.text5);
};
// Describes one line of the 18103 list, not a whole message; the two 18103 functions apply it once
// per entry.
constexpr auto FieldsRankEntry = [](auto& io, auto& r) { io(r.rank, r.name, r.status, r.val1, r.value4, r.value5); };
// One entry of the 18101 list, applied once per entry in both directions.
constexpr auto FieldsStatusEntry = [](auto& io, auto& r) {
    io(r.itemid, r.matchid, r.status, r.signup, r.online, r.lefttime, r.flag, r.starttime);
};
constexpr auto Fields18106 = [](auto& io, auto& r) { io(r.matchid, r.value2, r.text); };
constexpr auto Fields18110 = [](auto& io, auto& r) { io(r.kind, r.matchid, r.value2, r.value3, r.value4, r.text); };

}  // namespace

CBinaryStream& Deserialize18040(CBinaryStream& stream, MatchStart& record)
{
    return ReadRecord(stream, record, Fields18040);
}

CBinaryStream& Serialize18040(CBinaryStream& stream, const MatchStart& record)
{
    return WriteRecord(stream, record, Fields18040);
}

CBinaryStream& Deserialize18041(CBinaryStream& stream, MatchStep& record)
{
    return ReadRecord(stream, record, Fields18041);
}

CBinaryStream& Serialize18041(CBinaryStream& stream, const MatchStep& record)
{
    return WriteRecord(stream, record, Fields18041);
}

// Holds two counted lists one after the other. The second count follows the last text of the first
// list, so it can be read only after that list has been consumed.
CBinaryStream& Deserialize18060(CBinaryStream& stream, GameResult& record)
{
    // Leaves the slots past each count zeroed: with a desccount of 2, desc[2] onward hold nothing
    // from an earlier message.
    Zero(record);
    ReadInts(stream, record.colour, record.matchid, record.value3, record.desccount);
    // The received count comes from the wire, so it is brought against the capacity before it
    // becomes the bound of a loop that indexes desc.
    record.desccount = CutCount(record.desccount, GameResult::kDescCapacity);
    for (int32_t i = 0; i < record.desccount; ++i)
        ReadText(stream, record.desc[i]);
    stream.ReadValue(&record.rscount);
    record.rscount = CutCount(record.rscount, GameResult::kLineCapacity);
    for (int32_t i = 0; i < record.rscount; ++i)
        ReadText(stream, record.rs[i]);
    return stream;
}

// The record is const, so the limited counts live in locals. The same local is both written and
// used as the loop bound, so the number announced always equals the number of texts that follow.
CBinaryStream& Serialize18060(CBinaryStream& stream, const GameResult& record)
{
    int32_t desccount = CutCount(record.desccount, GameResult::kDescCapacity);
    WriteInts(stream, record.colour, record.matchid, record.value3, desccount);
    for (int32_t i = 0; i < desccount; ++i)
        WriteText(stream, record.desc[i]);
    int32_t rscount = CutCount(record.rscount, GameResult::kLineCapacity);
    stream.WriteValue(rscount);
    for (int32_t i = 0; i < rscount; ++i)
        WriteText(stream, record.rs[i]);
    return stream;
}

// A function of its own, so that a caller can blank a rank list without decoding one;
// Deserialize18103 starts with it too.
void Clear18103Record(RankList& record)
{
    Zero(record);
}

CBinaryStream& Deserialize18103(CBinaryStream& stream, RankList& record)
{
    Clear18103Record(record);
    Reader reader{stream};
    // The count closes the fixed part, directly ahead of the entries it announces.
    reader(record.text, record.value1, record.value2, record.matchid, record.value4, record.count);
    // Goes through CheckCount, as in 18101, while the other lists here use CutCount on reading.
    // The writer of this message uses CutCount, so the two directions do not treat a count alike.
    record.count = CheckCount(record.count, RankList::kCapacity);
    for (int16_t i = 0; i < record.count; ++i)
        ReadRecord(stream, record.entries[i], FieldsRankEntry);
    return stream;
}

CBinaryStream& Serialize18103(CBinaryStream& stream, const RankList& record)
{
    int16_t count = CutCount(record.count, RankList::kCapacity);
    Writer writer{stream};
    // Sends the local count, not record.count, which may differ from the number of entries written
    // below.
    writer(record.text, record.value1, record.value2, record.matchid, record.value4, count);
    for (int16_t i = 0; i < count; ++i)
        WriteRecord(stream, record.entries[i], FieldsRankEntry);
    return stream;
}

// Each entry is a pair of int32, read into the two columns of a row; a count of 0 leaves all rows
// zero.
CBinaryStream& Deserialize18100(CBinaryStream& stream, MyMatchList& record)
{
    Zero(record);
    stream.ReadValue(&record.count);
    record.count = CutCount(record.count, MyMatchList::kCapacity);
    for (int16_t i = 0; i < record.count; ++i)
        ReadInts(stream, record.pairs[i][0], record.pairs[i][1]);
    return stream;
}

CBinaryStream& Serialize18100(CBinaryStream& stream, const MyMatchList& record)
{
    int16_t count = CutCount(record.count, MyMatchList::kCapacity);
    stream.WriteValue(count);
    for (int16_t i = 0; i < count; ++i)
        WriteInts(stream, record.pairs[i][0], record.pairs[i][1]);
    return stream;
}

CBinaryStream& Deserialize18101(CBinaryStream& stream, MatchStatusList& record)
{
    Zero(record);
    stream.ReadValue(&record.count);
    // Must come before the loop, which trusts count as an index limit for entries.
    record.count = CheckCount(record.count, MatchStatusList::kCapacity);
    for (int16_t i = 0; i < record.count; ++i)
        ReadRecord(stream, record.entries[i], FieldsStatusEntry);
    return stream;
}

CBinaryStream& Serialize18101(CBinaryStream& stream, const MatchStatusList& record)
{
    int16_t count = CutCount(record.count, MatchStatusList::kCapacity);
    // The count goes out ahead of the entries because the reader needs it to know how many to
    // expect.
    stream.WriteValue(count);
    for (int16_t i = 0; i < count; ++i)
        WriteRecord(stream, record.entries[i], FieldsStatusEntry);
    return stream;
}

// The list sits in the middle of the message: matchid, greet and count precede the texts, bestrank
// and value2 follow them.
CBinaryStream& Deserialize18105(CBinaryStream& stream, MatchBonus& record)
{
    Zero(record);
    Reader reader{stream};
    reader(record.matchid, record.greet, record.count);
    record.count = CutCount(record.count, MatchBonus::kCapacity);
    for (int32_t i = 0; i < record.count; ++i)
        reader(record.texts[i]);
    // Has to stay after the loop. With a count of 3, these two fields begin only behind the third
    // text.
    reader(record.bestrank, record.value2);
    return stream;
}

CBinaryStream& Serialize18105(CBinaryStream& stream, const MatchBonus& record)
{
    int32_t count = CutCount(record.count, MatchBonus::kCapacity);
    Writer writer{stream};
    writer(record.matchid, record.greet, count);
    for (int32_t i = 0; i < count; ++i)
        writer(record.texts[i]);
    // Closes the message after the texts, mirroring the reader.
    writer(record.bestrank, record.value2);
    return stream;
}

CBinaryStream& Deserialize18106(CBinaryStream& stream, MatchLeave& record)
{
    return ReadRecord(stream, record, Fields18106);
}

CBinaryStream& Serialize18106(CBinaryStream& stream, const MatchLeave& record)
{
    return WriteRecord(stream, record, Fields18106);
}

// Reads rows of three int32, one more than the rows of 18100.
CBinaryStream& Deserialize18107(CBinaryStream& stream, SignupNumList& record)
{
    Zero(record);
    stream.ReadValue(&record.count);
    record.count = CutCount(record.count, SignupNumList::kCapacity);
    for (int16_t i = 0; i < record.count; ++i)
        ReadInts(stream, record.entries[i][0], record.entries[i][1], record.entries[i][2]);
    return stream;
}

CBinaryStream& Serialize18107(CBinaryStream& stream, const SignupNumList& record)
{
    int16_t count = CutCount(record.count, SignupNumList::kCapacity);
    stream.WriteValue(count);
    // All three columns of a row are sent before the next row starts, which is the order
    // Deserialize18107 reads them in.
    for (int16_t i = 0; i < count; ++i)
        WriteInts(stream, record.entries[i][0], record.entries[i][1], record.entries[i][2]);
    return stream;
}

CBinaryStream& Deserialize18110(CBinaryStream& stream, MatchParams& record)
{
    return ReadRecord(stream, record, Fields18110);
}

CBinaryStream& Serialize18110(CBinaryStream& stream, const MatchParams& record)
{
    return WriteRecord(stream, record, Fields18110);
}
