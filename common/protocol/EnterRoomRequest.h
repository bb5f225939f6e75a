// The enter-room request (message 18004) sent first on a game-server or match link.
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

struct EnterRoomRequest {
    int32_t matchid;
    int32_t numberid;
    int32_t areaid;
    char pwddigest[33];
    char address[20];  // the lobby's public address text
    char spare[23];  // empty
    int32_t last;  // -1
};

CBinaryStream& Serialize18004(CBinaryStream& stream, const EnterRoomRequest& record);
