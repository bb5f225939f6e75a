// The records the lobby writes on the local link to a game client (20009, 20010).
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

// Message 20009: the room's texts and the signed-in player's ids.
struct ShellRoomInfo {
    char text1[64];
    char text2[128];
    char text3[128];
    int32_t value1;
    int32_t value2;
    int32_t value3;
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
