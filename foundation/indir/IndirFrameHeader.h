// The 20-byte clear header in front of every encrypted message body.
#pragma once

#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the frame header is copied as little-endian memory");

#pragma pack(push, 1)
struct IndirFrameHeader {
    int16_t length;  // body bytes; 0 to 4084 when sent, a negative value is never complete
    int16_t id;
    int32_t h1;  // the four values are carried through unchanged; 0 for the layer's own messages
    int32_t h2;
    int32_t h3;
    int32_t h4;
};
#pragma pack(pop)

static_assert(sizeof(IndirFrameHeader) == 20);
