// A first-in first-out chain of packets, as every queue of the network library holds them.
#include "PacketList.h"

// Links packets through their own next field and keeps both ends, so appending, splicing and
// popping take constant time without walking the chain. Both end pointers are null exactly when
// the list is empty; each operation restores that.
void CPacketList::Append(CPacket* packet)
{
    packet->next = nullptr;
    if (m_last)
        m_last->next = packet;
    else
        m_first = packet;
    m_last = packet;
}

void CPacketList::Splice(CPacketList& other)
{
    if (!other.m_first)
        return;
    if (m_last)
        m_last->next = other.m_first;
    else
        m_first = other.m_first;
    m_last = other.m_last;
    // The other list must let go of the chain, or both would delete the same packets.
    other.m_first = other.m_last = nullptr;
}

CPacket* CPacketList::PopFront()
{
    CPacket* packet = m_first;
    if (packet) {
        m_first = packet->next;
        if (!m_first)
            m_last = nullptr;
        packet->next = nullptr;
    }
    return packet;
}

void CPacketList::Clear()
{
    while (CPacket* packet = PopFront())
        delete packet;
}
