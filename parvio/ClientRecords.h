// The records only the game client reads from the lobby's local link: 20008 and its player batch.
#pragma once

#include <cstdint>

#include "foundation/util/RoomPlayer.h"
#include "foundation/stream/BinaryStream.h"

// Message 20008: the lobby removed the player from the table.
struct BeKickedRecord {
    int32_t matchid;
    int32_t tableid;
    int32_t seat;
    int32_t type;
};
static_assert(sizeof(BeKickedRecord) == 16);

// Message 18022 as the game client keeps it: up to 13 players of one batch.
struct PlayerListBatch {
    static constexpr int32_t kCapacity = 13;

    PlayerListBatch();

    int32_t leading;
    int32_t count;
    int32_t batchid;
    int32_t totalbatch;
    RoomPlayer players[kCapacity];
};
static_assert(sizeof(RoomPlayer) == 308);
static_assert(sizeof(PlayerListBatch) == 4020);

// Reads the four int32; the caller zero-fills the record.
CBinaryStream& Deserialize20008(CBinaryStream& stream, BeKickedRecord& record);
// Zero-fills the batch, reads leading value, batchid, totalbatch and count (outside 0..13 throws
// agproexception 2), then count players.
CBinaryStream& DeserializePlayerListBatch(CBinaryStream& stream, PlayerListBatch& batch);
