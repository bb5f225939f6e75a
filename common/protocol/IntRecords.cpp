// The records made only of int32 values: three, four, five, six and seven of them.
#include "IntRecords.h"

#include "RecordIo.h"

using namespace recordio;

namespace {

// Reads and writes records built only of int32 values, with one field list per layout that reader
// and writer share. The functions stand for layouts more than for single messages: several ids of
// the game and coin links send through the same writer. No record here carries a count, so each
// layout has a fixed number of values. The last reader takes a single bare int32 and needs no
// field list.
constexpr auto Fields18001 = [](auto& io, auto& r) { io(r.value1, r.value2, r.value3, r.value4, r.value5); };
constexpr auto Fields28215 = [](auto& io, auto& r) { io(r.value1, r.value2, r.value3, r.value4); };
constexpr auto Fields28217 = [](auto& io, auto& r) { io(r.value1, r.value2, r.value3); };
// The argument order is the wire order. Moving action behind the ids would leave this reader and
// writer in agreement with each other but not with the peer.
constexpr auto Fields18031 = [](auto& io, auto& r) {
    io(r.matchid, r.action, r.numberid, r.areaid, r.value1, r.value2);
};
constexpr auto Fields18050 = [](auto& io, auto& r) { io(r.matchid, r.tableid, r.flag); };
constexpr auto Fields18090 = [](auto& io, auto& r) {
    // Follows the length of the values array, so resizing the array changes the message in both
    // directions.
    for (auto& value : r.values)
        io(value);
};

}  // namespace

CBinaryStream& Deserialize18001(CBinaryStream& stream, FiveIntRecord& record)
{
    return ReadRecord(stream, record, Fields18001);
}

// The game link sends 18001, 18007, 18070 and 18096 through this writer, so a change to the field
// list alters all four.
CBinaryStream& Serialize18001(CBinaryStream& stream, const FiveIntRecord& record)
{
    return WriteRecord(stream, record, Fields18001);
}

CBinaryStream& Deserialize28215(CBinaryStream& stream, FourIntRecord& record)
{
    return ReadRecord(stream, record, Fields28215);
}

CBinaryStream& Serialize28215(CBinaryStream& stream, const FourIntRecord& record)
{
    return WriteRecord(stream, record, Fields28215);
}

CBinaryStream& Deserialize28217(CBinaryStream& stream, ThreeIntRecord& record)
{
    return ReadRecord(stream, record, Fields28217);
}

// Serves the lottery requests of both links, 28217 and 18093, and the join-game request 18095.
CBinaryStream& Serialize28217(CBinaryStream& stream, const ThreeIntRecord& record)
{
    return WriteRecord(stream, record, Fields28217);
}

CBinaryStream& Deserialize18031(CBinaryStream& stream, SeatAction& record)
{
    return ReadRecord(stream, record, Fields18031);
}

CBinaryStream& Serialize18031(CBinaryStream& stream, const SeatAction& record)
{
    return WriteRecord(stream, record, Fields18031);
}

CBinaryStream& Deserialize18050(CBinaryStream& stream, TableRestart& record)
{
    return ReadRecord(stream, record, Fields18050);
}

CBinaryStream& Serialize18050(CBinaryStream& stream, const TableRestart& record)
{
    return WriteRecord(stream, record, Fields18050);
}

CBinaryStream& Deserialize18090(CBinaryStream& stream, MovePlayerRecord& record)
{
    return ReadRecord(stream, record, Fields18090);
}

CBinaryStream& Serialize18090(CBinaryStream& stream, const MovePlayerRecord& record)
{
    return WriteRecord(stream, record, Fields18090);
}

CBinaryStream& Deserialize20001(CBinaryStream& stream, int32_t& value)
{
    // Replaces the caller's old number first, so it cannot be taken for a received one if the read
    // stores nothing.
    value = 0;
    stream.ReadValue(&value);
    return stream;
}
