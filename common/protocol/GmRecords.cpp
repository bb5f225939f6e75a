// The game-master console records of the game link (29001 to 29006).
#include "GmRecords.h"

#include "PlayerRecords.h"
#include "RecordIo.h"

using namespace recordio;

namespace {

// Converts the game-master console messages between the stream and their records. The command and
// the list entry each have one field list that reader and writer share. The list messages put a
// value and a count before their entries; the readers check that count and the writers cut it. The
// notice and player-data messages hand their content to the notice and room-player routines, so a
// layout change there reaches this link as well.
constexpr auto Fields29001 = [](auto& io, auto& r) {
    io(r.code, r.result, r.numberid, r.areaid, r.reserved, r.operand1, r.operand2, r.operand3, r.text);
};
// Login and money records share this layout, so nothing in an entry tells which of the two it is.
constexpr auto FieldsGmEntry = [](auto& io, auto& r) { io(r.valueA, r.valueB, r.valueC, r.text); };

}  // namespace

CBinaryStream& Deserialize29001(CBinaryStream& stream, GmCommandRecord& record)
{
    return ReadRecord(stream, record, Fields29001);
}

CBinaryStream& Serialize29001(CBinaryStream& stream, const GmCommandRecord& record)
{
    return WriteRecord(stream, record, Fields29001);
}

CBinaryStream& Deserialize29002(CBinaryStream& stream, GmRecordList& record)
{
    Zero(record);
    ReadInts(stream, record.value, record.count);
    // Has to precede the loop, which trusts the count as its bound on the 100 entries.
    record.count = CheckCount(record.count, GmRecordList::kCapacity);
    for (int32_t i = 0; i < record.count; ++i)
        ReadRecord(stream, record.entries[i], FieldsGmEntry);
    return stream;
}

CBinaryStream& Serialize29002(CBinaryStream& stream, const GmRecordList& record)
{
    // A count of 150 is sent as 100 with 100 entries behind it, and the caller's record keeps its
    // 150.
    int32_t count = CutCount(record.count, GmRecordList::kCapacity);
    WriteInts(stream, record.value, count);
    for (int32_t i = 0; i < count; ++i)
        WriteRecord(stream, record.entries[i], FieldsGmEntry);
    return stream;
}

CBinaryStream& Deserialize29004(CBinaryStream& stream, GmOnlineList& record)
{
    Zero(record);
    ReadInts(stream, record.value, record.count);
    // The limit is this list's own 400, not the 100 of the record lists.
    record.count = CheckCount(record.count, GmOnlineList::kCapacity);
    for (int32_t i = 0; i < record.count; ++i)
        ReadInts(stream, record.entries[i][0], record.entries[i][1], record.entries[i][2]);
    return stream;
}

CBinaryStream& Serialize29004(CBinaryStream& stream, const GmOnlineList& record)
{
    int32_t count = CutCount(record.count, GmOnlineList::kCapacity);
    WriteInts(stream, record.value, count);
    // The three int32 of an entry go out together, so a count of 2 writes six values after the
    // header.
    for (int32_t i = 0; i < count; ++i)
        WriteInts(stream, record.entries[i][0], record.entries[i][1], record.entries[i][2]);
    return stream;
}

CBinaryStream& Deserialize29005(CBinaryStream& stream, NoticeRecord& record)
{
    return Deserialize25183(stream, record);
}

CBinaryStream& Serialize29005(CBinaryStream& stream, const NoticeRecord& record)
{
    return Serialize25183(stream, record);
}

CBinaryStream& Deserialize29006(CBinaryStream& stream, GmPlayerData& record)
{
    // Comes before the value is read, since it covers the whole record and would wipe a value
    // already stored.
    Zero(record);
    stream.ReadValue(&record.value);
    return DeserializeRoomPlayer(stream, record.player);
}

CBinaryStream& Serialize29006(CBinaryStream& stream, const GmPlayerData& record)
{
    // The value goes ahead of the player, as the reader expects.
    stream.WriteValue(record.value);
    return SerializeRoomPlayer(stream, record.player);
}
