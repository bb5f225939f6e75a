// The player records several links carry: the parts of RoomPlayer, messages 10, 11, 12 and 18071.
#pragma once

#include <cstdint>

#include "foundation/util/RoomPlayer.h"
#include "foundation/stream/BinaryStream.h"

// Message 10.
struct PlayerBaseRecord {
    int32_t areaid;
    int32_t numberid;
    PlayerBaseInfo info;
};

// Message 11.
struct PlayerValueRecord {
    int32_t areaid;
    int32_t numberid;
    PlayerValue info;
};

// Message 12.
struct PlayerGameRecord {
    int32_t areaid;
    int32_t numberid;
    PlayerGameInfo info;
};

// Message 18071: the options the player set, sent to the room's game server.
struct TableOptionRecord {
    int32_t matchid;
    int32_t numberid;
    int32_t areaid;
    TableOption option;
};
static_assert(sizeof(TableOptionRecord) == 84);

// The parts in their wire order. PlayerGameInfo travels with ext4 before extra1 and never
// carries reserved; the table password is read into the first 21 bytes of its array.
CBinaryStream& DeserializePlayerBaseInfo(CBinaryStream& stream, PlayerBaseInfo& record);
CBinaryStream& SerializePlayerBaseInfo(CBinaryStream& stream, const PlayerBaseInfo& record);
CBinaryStream& DeserializePlayerValue(CBinaryStream& stream, PlayerValue& record);
CBinaryStream& SerializePlayerValue(CBinaryStream& stream, const PlayerValue& record);
CBinaryStream& DeserializePlayerGameInfo(CBinaryStream& stream, PlayerGameInfo& record);
CBinaryStream& SerializePlayerGameInfo(CBinaryStream& stream, const PlayerGameInfo& record);
CBinaryStream& Deserialize18071Item(CBinaryStream& stream, TableOption& record);
CBinaryStream& Serialize18071Item(CBinaryStream& stream, const TableOption& record);

CBinaryStream& Deserialize10(CBinaryStream& stream, PlayerBaseRecord& record);
CBinaryStream& Serialize10(CBinaryStream& stream, const PlayerBaseRecord& record);
CBinaryStream& Deserialize11(CBinaryStream& stream, PlayerValueRecord& record);
CBinaryStream& Serialize11(CBinaryStream& stream, const PlayerValueRecord& record);
CBinaryStream& Deserialize12(CBinaryStream& stream, PlayerGameRecord& record);
CBinaryStream& Serialize12(CBinaryStream& stream, const PlayerGameRecord& record);
CBinaryStream& Deserialize18071(CBinaryStream& stream, TableOptionRecord& record);
CBinaryStream& Serialize18071(CBinaryStream& stream, const TableOptionRecord& record);

// A whole RoomPlayer: pwddigest, numberid, areaid, extra, TableOption, then the three parts.
// The base part comes in through CopyPlayerBrief, so the senior-membership days stay 0.
CBinaryStream& DeserializeRoomPlayer(CBinaryStream& stream, RoomPlayer& record);
CBinaryStream& SerializeRoomPlayer(CBinaryStream& stream, const RoomPlayer& record);

// Copies account and nickname (at most 20 bytes each), sex and avatar through memberdays;
// the target's senior-membership days keep their values.
void CopyPlayerBrief(PlayerBaseInfo& target, const PlayerBaseInfo& source);

// True when every option is equal, the passwords compared as texts; padding is not compared.
bool MatchInfoEquals(const TableOption& a, const TableOption& b);
