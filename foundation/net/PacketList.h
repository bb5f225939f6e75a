// A first-in first-out chain of packets, as every queue of the network library holds them.
#pragma once

#include "Packet.h"

// Linked through CPacket::next; it takes no lock: the owner of the queue guards it.
class CPacketList {
public:
    CPacketList() = default;
    CPacketList(const CPacketList&) = delete;
    CPacketList& operator=(const CPacketList&) = delete;
    ~CPacketList() { Clear(); }

    bool IsEmpty() const { return m_first == nullptr; }
    CPacket* First() const { return m_first; }
    void Append(CPacket* packet);
    // Moves every packet of other to the end of this list, in order.
    void Splice(CPacketList& other);
    // Unlinks and returns the first packet, null when empty.
    CPacket* PopFront();
    // Deletes every packet.
    void Clear();

private:
    CPacket* m_first = nullptr;
    CPacket* m_last = nullptr;
};
