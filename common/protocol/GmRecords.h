// The game-master console records of the game link (29001 to 29006).
#pragma once

#include <cstdint>

#include "LobbyRecords.h"
#include "foundation/util/RoomPlayer.h"
#include "foundation/stream/BinaryStream.h"

// Message 29001.
struct GmQueryText {
    int32_t values[8];
    char text[255];
};

// One entry of messages 29002 and 29003.
struct GmListEntry {
    int32_t value1;
    int32_t value2;
    int32_t value3;
    char text[30];
};
static_assert(sizeof(GmListEntry) == 44);

// Messages 29002 and 29003.
struct GmList {
    static constexpr int32_t kCapacity = 100;

    int32_t value;
    int32_t count;
    GmListEntry entries[kCapacity];
};

// Message 29004.
struct GmTriples {
    static constexpr int32_t kCapacity = 400;

    int32_t value;
    int32_t count;
    int32_t entries[kCapacity][3];
};

// Message 29006.
struct GmPlayer {
    int32_t value;
    RoomPlayer player;
};

CBinaryStream& Deserialize29001(CBinaryStream& stream, GmQueryText& record);
CBinaryStream& Serialize29001(CBinaryStream& stream, const GmQueryText& record);
// Also 29003.
CBinaryStream& Deserialize29002(CBinaryStream& stream, GmList& record);
CBinaryStream& Serialize29002(CBinaryStream& stream, const GmList& record);
CBinaryStream& Deserialize29004(CBinaryStream& stream, GmTriples& record);
CBinaryStream& Serialize29004(CBinaryStream& stream, const GmTriples& record);
// The NoticeRecord of the lobby's 25183.
CBinaryStream& Deserialize29005(CBinaryStream& stream, NoticeRecord& record);
CBinaryStream& Serialize29005(CBinaryStream& stream, const NoticeRecord& record);
CBinaryStream& Deserialize29006(CBinaryStream& stream, GmPlayer& record);
CBinaryStream& Serialize29006(CBinaryStream& stream, const GmPlayer& record);
