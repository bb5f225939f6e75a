// The game-master console records of the game link (29001 to 29006).
#pragma once

#include <cstdint>

#include "LobbyRecords.h"
#include "foundation/util/RoomPlayer.h"
#include "foundation/stream/BinaryStream.h"

// Message 29001, both ways: a game-master command and its answer.
struct GmCommandRecord {
    int32_t code;  // the command; in an answer, the command answered
    int32_t result;  // -1 in a request; 0 success, 105001 no such player
    int32_t numberid;  // the target player
    int32_t areaid;  // the target's area id
    int32_t reserved;  // always 0
    int32_t operand1;  // in an answer, the flag word of the reading commands
    int32_t operand2;
    int32_t operand3;
    char text[255];
};

// One entry of messages 29002 and 29003: values A, B and C and a text. A login record (29002)
// holds two times (seconds since 1970) and an IPv4 address; a money record (29003) the amount,
// the direction or source, and the time.
struct GmRecordEntry {
    int32_t valueA;
    int32_t valueB;
    int32_t valueC;
    char text[30];
};
static_assert(sizeof(GmRecordEntry) == 44);

// Messages 29002 (login records) and 29003 (money records).
struct GmRecordList {
    static constexpr int32_t kCapacity = 100;

    int32_t value;  // the list's kind; 29003: 34 transfers, 35 recharges
    int32_t count;
    GmRecordEntry entries[kCapacity];
};

// Message 29004: entries of numberid, area id and IPv4 address.
struct GmOnlineList {
    static constexpr int32_t kCapacity = 400;

    int32_t value;
    int32_t count;
    int32_t entries[kCapacity][3];
};

// Message 29006.
struct GmPlayerData {
    int32_t value;
    RoomPlayer player;
};

CBinaryStream& Deserialize29001(CBinaryStream& stream, GmCommandRecord& record);
CBinaryStream& Serialize29001(CBinaryStream& stream, const GmCommandRecord& record);
// Also 29003.
CBinaryStream& Deserialize29002(CBinaryStream& stream, GmRecordList& record);
CBinaryStream& Serialize29002(CBinaryStream& stream, const GmRecordList& record);
CBinaryStream& Deserialize29004(CBinaryStream& stream, GmOnlineList& record);
CBinaryStream& Serialize29004(CBinaryStream& stream, const GmOnlineList& record);
// The NoticeRecord of the lobby's 25183.
CBinaryStream& Deserialize29005(CBinaryStream& stream, NoticeRecord& record);
CBinaryStream& Serialize29005(CBinaryStream& stream, const NoticeRecord& record);
CBinaryStream& Deserialize29006(CBinaryStream& stream, GmPlayerData& record);
CBinaryStream& Serialize29006(CBinaryStream& stream, const GmPlayerData& record);
