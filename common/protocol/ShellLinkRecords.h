// The records the lobby writes on the local link to a game client (20009, 20010).
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

// Message 20009: the room's texts, the signed-in player's place and ids.
struct ShellRoomInfo {
    char title[64];  // the game-list entry's shell title
    char link[128];  // the advert's address; empty for the game's own page
    char name[128];  // the entry's name, shown beside the title
    int32_t tableid;
    int32_t seat;
    int32_t status;  // 0x80000: looking on
    int32_t numberid;
    int32_t areaid;
};
static_assert(sizeof(ShellRoomInfo) == 340);

// Message 20010: a match's state and the signed-in player's brief; the game client hands it on to
// the game module as the module's own record of the same layout.
struct MatchInit {
    int32_t matchid;
    int32_t lefttime;
    int32_t signup;
    char waitmatch[32];
    char nickname[21];
    int8_t sex;
    int32_t avatar;
    int32_t identity;  // -1 for a member whose membership ran out
    int32_t baseextra;
};
static_assert(sizeof(MatchInit) == 80);

CBinaryStream& Serialize20009(CBinaryStream& stream, const ShellRoomInfo& record);
CBinaryStream& Deserialize20009(CBinaryStream& stream, ShellRoomInfo& record);
CBinaryStream& Serialize20010(CBinaryStream& stream, const MatchInit& record);
CBinaryStream& Deserialize20010(CBinaryStream& stream, MatchInit& record);
