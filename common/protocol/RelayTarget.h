// The real server's address that a client sends first (message 100) on a link through a relay.
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

struct RelayTarget {
    char address[20];  // at most 19 characters
    uint16_t port;
    int32_t value1;  // 0
    int32_t value2;  // 0
};

// Link modes of a client.
constexpr int32_t kLinkDirect = 0;
constexpr int32_t kLinkRelayed = 1;

// Address (length-prefixed text), port (16 bits), value 1, value 2.
CBinaryStream& Serialize100(CBinaryStream& stream, const RelayTarget& record);
