// The records made only of int32 values: three, four, five, six and seven of them.
#include "IntRecords.h"

#include "RecordIo.h"

using namespace recordio;

// Reads and writes small records of int32 values, one function pair per message number, except
// 20001, which has only a reader. Readers clear their target first, then fill it in the same field
// order the writer uses. That order is the wire layout: the fields share one type, so a swap on
// one side still compiles but puts values in the wrong fields. The stream is returned so that
// calls can be chained.
CBinaryStream& Deserialize18001(CBinaryStream& stream, FiveIntRecord& record)
{
    Zero(record);
    ReadInts(stream, record.value1, record.value2, record.value3, record.value4, record.value5);
    return stream;
}

CBinaryStream& Serialize18001(CBinaryStream& stream, const FiveIntRecord& record)
{
    WriteInts(stream, record.value1, record.value2, record.value3, record.value4, record.value5);
    return stream;
}

CBinaryStream& Deserialize28215(CBinaryStream& stream, FourIntRecord& record)
{
    Zero(record);
    ReadInts(stream, record.value1, record.value2, record.value3, record.value4);
    return stream;
}

CBinaryStream& Serialize28215(CBinaryStream& stream, const FourIntRecord& record)
{
    WriteInts(stream, record.value1, record.value2, record.value3, record.value4);
    return stream;
}

CBinaryStream& Deserialize28217(CBinaryStream& stream, ThreeIntRecord& record)
{
    Zero(record);
    ReadInts(stream, record.value1, record.value2, record.value3);
    return stream;
}

CBinaryStream& Serialize28217(CBinaryStream& stream, const ThreeIntRecord& record)
{
    WriteInts(stream, record.value1, record.value2, record.value3);
    return stream;
}

CBinaryStream& Deserialize18031(CBinaryStream& stream, SeatAction& record)
{
    Zero(record);
    // Here numberid comes before areaid, the reverse of messages 10 to 12 in PlayerRecords.cpp.
    ReadInts(stream, record.matchid, record.action, record.numberid, record.areaid, record.value1, record.value2);
    return stream;
}

CBinaryStream& Serialize18031(CBinaryStream& stream, const SeatAction& record)
{
    WriteInts(stream, record.matchid, record.action, record.numberid, record.areaid, record.value1, record.value2);
    return stream;
}

CBinaryStream& Deserialize18050(CBinaryStream& stream, TableRestart& record)
{
    Zero(record);
    ReadInts(stream, record.matchid, record.tableid, record.value);
    return stream;
}

CBinaryStream& Serialize18050(CBinaryStream& stream, const TableRestart& record)
{
    WriteInts(stream, record.matchid, record.tableid, record.value);
    return stream;
}

CBinaryStream& Deserialize18090(CBinaryStream& stream, MovePlayerRecord& record)
{
    Zero(record);
    // The loop variable must be a reference, or the values read would land in a copy. The array's
    // size in the record sets how many are read and written, so changing it changes the message.
    for (int32_t& value : record.values)
        stream.ReadValue(&value);
    return stream;
}

CBinaryStream& Serialize18090(CBinaryStream& stream, const MovePlayerRecord& record)
{
    for (int32_t value : record.values)
        stream.WriteValue(value);
    return stream;
}

CBinaryStream& Deserialize20001(CBinaryStream& stream, int32_t& value)
{
    // Cleared first, so a read that stores nothing leaves 0 and not the caller's old value.
    value = 0;
    stream.ReadValue(&value);
    return stream;
}
