// The game data of message 18002, relayed between the servers and the game client.
#include "RelayBlob.h"

#include "RecordIo.h"

using namespace recordio;

CBinaryStream& ReadRelayBlob(CBinaryStream& stream, RelayBlob& record)
{
    Zero(record);
    ReadInts(stream, record.matchid, record.length);
    record.length = CutCount(record.length, RelayBlob::kMaxData);  // a negative length reads nothing
    stream.ReadText(record.data, size_t(record.length));
    return stream;
}

CBinaryStream& WriteRelayBlob(CBinaryStream& stream, const RelayBlob& record)
{
    int32_t length = CutCount(record.length, RelayBlob::kMaxData);
    WriteInts(stream, record.matchid, length);
    stream.Write(record.data, size_t(length));
    return stream;
}
