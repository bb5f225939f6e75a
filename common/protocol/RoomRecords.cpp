// The room records of the game link: texts, tables, players, seats, entries and flowers.
#include "RoomRecords.h"

#include "PlayerRecords.h"
#include "RecordIo.h"

using namespace recordio;

namespace {

// Turns the room records into stream fields and back. Flat records have one field list each, which
// ReadRecord and WriteRecord both apply, so an edit to the list changes both directions and its
// order is the order on the wire. Records that hold an array are handled step by step: the reader
// zeroes the record, reads the integers ahead of the array, checks the count and reads that many
// items, and the writer mirrors those steps.
constexpr auto Fields18006 = [](auto& io, auto& r) { io(r.value, r.columns, r.params, r.titles); };
// The list ends at price, so the 280 bytes of further are neither written nor filled from the
// stream.
constexpr auto FieldsEntry = [](auto& io, auto& r) { io(r.key, r.name, r.category, r.currency, r.price); };
// flag goes ahead of lookerOnCount and text although it is the struct's last member, so the
// struct's bytes cannot stand in for this list.
constexpr auto FieldsTable = [](auto& io, auto& r) {
    io(r.tableid, r.value2, r.name, r.flag, r.lookerOnCount, r.text);
};
constexpr auto Fields18030 = [](auto& io, auto& r) {
    io(r.matchid, r.numberid, r.areaid, r.oldtableid, r.oldseat, r.oldtablelock, r.tableid, r.seat, r.tablelock,
       r.password, r.numberid1, r.areaid1, r.watch);
};
// A record with numberid 7 and areaid 2 goes out starting 2, 7; sorting this list into struct
// order would exchange the ids at the other end.
constexpr auto Fields18091 = [](auto& io, auto& r) {
    io(r.areaid, r.numberid, r.value4, r.findnumberid, r.matchid, r.tableid, r.seat, r.status, r.value9);
};
constexpr auto Fields18008 = [](auto& io, auto& r) { io(r.matchid, r.areaid, r.numberid); };
constexpr auto Fields28205 = [](auto& io, auto& r) {
    io(r.areaid, r.numberid, r.text1, r.text2, r.kind, r.flowers, r.optionKind, r.value4);
};

}  // namespace

CBinaryStream& Serialize18008(CBinaryStream& stream, const PlayerRefresh& record)
{
    return WriteRecord(stream, record, Fields18008);
}

CBinaryStream& Deserialize18006(CBinaryStream& stream, RoomTexts& record)
{
    return ReadRecord(stream, record, Fields18006);
}

CBinaryStream& Serialize18006(CBinaryStream& stream, const RoomTexts& record)
{
    return WriteRecord(stream, record, Fields18006);
}

CBinaryStream& Deserialize18010(CBinaryStream& stream, SeatChangeInGame& record)
{
    Zero(record);
    ReadInts(stream, record.matchid, record.tableid, record.count);
    // Checked before the loop, because the count decides how far the loop writes into the fixed
    // array.
    record.count = CheckCount(record.count, SeatChangeInGame::kCapacity);
    // With count 3 and seats 2, 0, 1, the player on seat 0 moves to 2, the one on 1 to 0 and the
    // one on 2 to 1. Elements past the count stay 0, which looks like a real seat, so read only
    // the first count.
    for (int32_t i = 0; i < record.count; ++i)
        stream.ReadValue(&record.seats[i]);
    return stream;
}

CBinaryStream& Serialize18010(CBinaryStream& stream, const SeatChangeInGame& record)
{
    // The local count is both written and used as the loop's bound, so the number on the wire
    // matches the seats that follow it.
    int32_t count = CutCount(record.count, SeatChangeInGame::kCapacity);
    WriteInts(stream, record.matchid, record.tableid, count);
    for (int32_t i = 0; i < count; ++i)
        stream.WriteValue(record.seats[i]);
    return stream;
}

CBinaryStream& Deserialize18011(CBinaryStream& stream, EntryList& record)
{
    Zero(record);
    stream.ReadValue(&record.count);
    record.count = CheckCount(record.count, EntryList::kCapacity);
    for (int32_t i = 0; i < record.count; ++i)
        ReadRecord(stream, record.items[i], FieldsEntry);
    // These fields come straight after the last entry, so their place in the stream depends on the
    // count: with 3 entries, text follows the third.
    Reader reader{stream};
    reader(record.text, record.value1, record.value2);
    return stream;
}

CBinaryStream& Serialize18011(CBinaryStream& stream, const EntryList& record)
{
    int32_t count = CutCount(record.count, EntryList::kCapacity);
    stream.WriteValue(count);
    for (int32_t i = 0; i < count; ++i)
        WriteRecord(stream, record.items[i], FieldsEntry);
    Writer writer{stream};
    writer(record.text, record.value1, record.value2);
    return stream;
}

CBinaryStream& Deserialize18021(CBinaryStream& stream, TableList& record)
{
    Zero(record);
    // value3 and value4 lie between the count and the first table, so all four integers must be
    // read before the loop.
    ReadInts(stream, record.matchid, record.count, record.value3, record.value4);
    record.count = CheckCount(record.count, TableList::kCapacity);
    for (int32_t i = 0; i < record.count; ++i)
        ReadRecord(stream, record.tables[i], FieldsTable);
    return stream;
}

CBinaryStream& Serialize18021(CBinaryStream& stream, const TableList& record)
{
    int32_t count = CutCount(record.count, TableList::kCapacity);
    WriteInts(stream, record.matchid, count, record.value3, record.value4);
    for (int32_t i = 0; i < count; ++i)
        WriteRecord(stream, record.tables[i], FieldsTable);
    return stream;
}

CBinaryStream& Deserialize18022(CBinaryStream& stream, PlayerList& record)
{
    Zero(record);
    ReadInts(stream, record.matchid, record.page, record.pagecount, record.count);
    // 0 and 10 pass, while -1 and 11 throw before a player is read. The record then already holds
    // the page fields and the bad count, so a caller that catches this must not use it.
    if (record.count < 0 || record.count > PlayerList::kCapacity)
        throw agproexception{2};
    for (int32_t i = 0; i < record.count; ++i)
        DeserializeRoomPlayer(stream, record.players[i]);
    return stream;
}

CBinaryStream& Serialize18022(CBinaryStream& stream, const PlayerList& record)
{
    int32_t count = CutCount(record.count, PlayerList::kCapacity);
    WriteInts(stream, record.matchid, record.page, record.pagecount, count);
    for (int32_t i = 0; i < count; ++i)
        SerializeRoomPlayer(stream, record.players[i]);
    return stream;
}

CBinaryStream& Deserialize18030(CBinaryStream& stream, SeatRequest& record)
{
    return ReadRecord(stream, record, Fields18030);
}

CBinaryStream& Serialize18030(CBinaryStream& stream, const SeatRequest& record)
{
    return WriteRecord(stream, record, Fields18030);
}

CBinaryStream& Deserialize18091(CBinaryStream& stream, FindPlayerRecord& record)
{
    return ReadRecord(stream, record, Fields18091);
}

CBinaryStream& Serialize18091(CBinaryStream& stream, const FindPlayerRecord& record)
{
    return WriteRecord(stream, record, Fields18091);
}

CBinaryStream& Deserialize28205(CBinaryStream& stream, FlowerExchange& record)
{
    return ReadRecord(stream, record, Fields28205);
}

CBinaryStream& Serialize28205(CBinaryStream& stream, const FlowerExchange& record)
{
    return WriteRecord(stream, record, Fields28205);
}
