// The encrypted connection layer's own message ids.
#pragma once

#include <cstdint>

// Every other id is an application message.
enum IndirMsgId : int16_t {
    IndirMsgVersion = 1,  // int32 version, always 1
    IndirMsgReqKey = 2,  // empty
    IndirMsgRespKey = 3,  // uint8 key length, then the key bytes, under the default key
    IndirMsgCheckAct = 4,  // uint16 180, the client's heartbeat
};
