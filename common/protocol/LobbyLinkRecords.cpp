// The records that only the lobby server link receives (25120, 25150, 25180, 25184).
#include "LobbyLinkRecords.h"

#include "RecordIo.h"

using namespace recordio;

// Fills the four lobby-only records from the stream. Each reader zeroes its record first, then
// reads fields in wire order, which may differ from the order of the struct.
CBinaryStream& Deserialize25120(CBinaryStream& stream, IdPairList& record)
{
    Zero(record);
    stream.ReadValue(&record.count);
    // Checked before the loop because count indexes pairs: 30 still fits, while 31 would write to
    // pairs[30], past the last row.
    if (record.count < 0 || record.count > IdPairList::kCapacity)
        throw agproexception{2};
    for (int16_t i = 0; i < record.count; ++i)
        ReadInts(stream, record.pairs[i][0], record.pairs[i][1]);
    return stream;
}

CBinaryStream& Deserialize25150(CBinaryStream& stream, OnlineCountRecord& record)
{
    Zero(record);
    ReadInts(stream, record.online, record.further, record.matchid);
    return stream;
}

CBinaryStream& Deserialize25180(CBinaryStream& stream, TransferLimits& record)
{
    Zero(record);
    Reader{stream}(record.reserve, record.maximum, record.minimum, record.value4, record.value5, record.value6);
    return stream;
}

CBinaryStream& Deserialize25184(CBinaryStream& stream, CharmRanking& record)
{
    // Nothing below reads value3, so this zeroing is what gives it its 0.
    Zero(record);
    for (CharmEntry& entry : record.entries)
        Reader{stream}(entry.rank, entry.numberid, entry.value4, entry.charm, entry.nickname);
    return stream;
}
