// The records only the game client reads from the lobby's local link: 20008 and its player batch.
#include "ClientRecords.h"

#include <cstring>

#include "common/protocol/PlayerRecords.h"
#include "common/protocol/RecordIo.h"

PlayerListBatch::PlayerListBatch()
{
    // Overwriting the object bytewise is valid only while RoomPlayer stays plain data.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

CBinaryStream& Deserialize20008(CBinaryStream& stream, BeKickedRecord& record)
{
    recordio::ReadInts(stream, record.matchid, record.tableid, record.seat, record.type);
    return stream;
}

CBinaryStream& DeserializePlayerListBatch(CBinaryStream& stream, PlayerListBatch& batch)
{
    std::memset(static_cast<void*>(&batch), 0, sizeof batch);
    // The stream order is not the struct's: count comes last here but is the second field.
    recordio::ReadInts(stream, batch.leading, batch.batchid, batch.totalbatch, batch.count);
    // Checked before the loop, since players has room for 13; entries from count onwards stay
    // zero.
    if (batch.count < 0 || batch.count > PlayerListBatch::kCapacity)
        throw agproexception{2};
    for (int32_t i = 0; i < batch.count; ++i)
        DeserializeRoomPlayer(stream, batch.players[i]);
    return stream;
}
