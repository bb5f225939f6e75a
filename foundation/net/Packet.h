// The unit of work handed from a pool's socket completions to its dispatcher's call-backs.
#pragma once

#include "foundation/base/FreeList.h"

#include <cstdint>

class CConnect;
class IConnectSink;

enum PacketType : int32_t {
    PT_DATA = 0,
    PT_ACCEPT = 1,
    PT_SETCALLBACK = 2,
    PT_CLOSE_ACTIVE = 3,
    PT_CLOSE_PASSIVE = 4,
};

// Pooled in blocks of a free list (refill 5). A packet belongs to one queue at a time; whoever
// holds that queue's lock owns it.
class CPacket : public CPooled<CPacket, 5> {
public:
    static constexpr int32_t kDataSize = 1024;

    CPacket(CConnect* connection, int32_t type) : connection(connection), type(type) {}

    CPacket* next = nullptr;
    CConnect* connection;
    int32_t length = 0;  // data bytes; 0 for every type but PT_DATA
    int32_t type;
    IConnectSink* callback = nullptr;  // PT_SETCALLBACK: the sink to install
    uint8_t data[kDataSize];
};
