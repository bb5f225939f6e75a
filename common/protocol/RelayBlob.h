// The game data of message 18002, relayed between the servers and the game client.
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

struct RelayBlob {
    static constexpr int32_t kMaxData = 4084;

    int32_t matchid;
    int32_t length;  // 0..kMaxData once read
    uint8_t data[kMaxData];
};
static_assert(sizeof(RelayBlob) == 4092);

// Zero-fills the record, reads matchid and length, cuts the length to 0..4084 and reads that
// many bytes; a body that ends first throws biosexception.
CBinaryStream& ReadRelayBlob(CBinaryStream& stream, RelayBlob& record);
// Writes matchid, the length cut to 0..4084 and that many bytes.
CBinaryStream& WriteRelayBlob(CBinaryStream& stream, const RelayBlob& record);
