// The chat and loudspeaker record of message 18003.
#pragma once

#include <cstdint>

#include "controls/ChatChannel.h"
#include "foundation/stream/BinaryStream.h"

// On the wire the four ids come first: matchid, channel, numberid, areaid, context, nickname,
// rfield, rfieldstr, value. The channel is one of ChatChannel (controls/ChatChannel.h).
struct ChatRecord {
    int32_t matchid;
    int32_t channel;
    char context[401];
    char nickname[21];
    int32_t numberid;
    int32_t areaid;
    int32_t rfield;
    char rfieldstr[401];
    int32_t value;
};
static_assert(sizeof(ChatRecord) == 852);

CBinaryStream& Deserialize18003(CBinaryStream& stream, ChatRecord& record);
CBinaryStream& Serialize18003(CBinaryStream& stream, const ChatRecord& record);
