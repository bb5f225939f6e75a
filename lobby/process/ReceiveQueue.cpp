// The circular byte queue of packets a process control received, each under a 4-byte header.
#include "lobby/process/ReceiveQueue.h"

#include <algorithm>
#include <cstring>
#include <new>

// Stores packets back to back in one buffer and hands them out oldest first. Insert writes at the
// insert position, jumps to the bottom when the top has no room but the space freed by Take is
// enough, and otherwise calls Grow, which lays the live records out in one run. Take follows the
// same path and makes the same jump at m_terminal. Equal read and insert positions can mean empty
// or full, and m_dataSize tells which.
bool CReceiveQueue::Insert(uint16_t kind, const uint8_t* record, size_t length)
{
    if (length > 0xFFFF)
        return false;
    size_t needed = kHeaderSize + length;
    if (m_dataSize == 0)
        m_readPos = m_insertPos = m_terminal = 0;
    bool wrapped = m_insertPos < m_readPos || (m_dataSize > 0 && m_insertPos == m_readPos);
    if (!wrapped) {
        if (m_buffer.size() - m_insertPos < needed) {
            if (m_readPos >= needed) {
                // Marks where the top records end, since the bytes from here to the buffer's end
                // hold nothing and Take must skip them.
                m_terminal = m_insertPos;
                m_insertPos = 0;
            } else if (!Grow(needed)) {
                return false;
            }
        }
    } else if (m_readPos - m_insertPos < needed && !Grow(needed)) {
        return false;
    }
    uint8_t* at = m_buffer.data() + m_insertPos;
    at[0] = static_cast<uint8_t>(length);
    at[1] = static_cast<uint8_t>(length >> 8);
    at[2] = static_cast<uint8_t>(kind);
    at[3] = static_cast<uint8_t>(kind >> 8);
    if (length)
        std::memcpy(at + kHeaderSize, record, length);
    m_insertPos += needed;
    m_dataSize += needed;
    return true;
}

bool CReceiveQueue::Grow(size_t needed)
{
    // The first record of 12 bytes needs 16 with its header, so an empty buffer grows to 160; if
    // that fills up, the same need makes it 320.
    size_t capacity = m_buffer.size() + std::max(m_buffer.size() / 2, needed * 10);
    std::vector<uint8_t> grown;
    try {
        grown.resize(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The live records, oldest first: from the read position to the top's end, then from the start.
    size_t copied = 0;
    if (m_dataSize > 0) {
        bool wrapped = m_insertPos <= m_readPos;
        size_t topEnd = wrapped ? m_terminal : m_insertPos;
        std::memcpy(grown.data(), m_buffer.data() + m_readPos, topEnd - m_readPos);
        copied = topEnd - m_readPos;
        if (wrapped) {
            std::memcpy(grown.data() + copied, m_buffer.data(), m_insertPos);
            copied += m_insertPos;
        }
    }
    // Swapped only after the copy is complete, so a failed allocation leaves the queue as it was.
    m_buffer.swap(grown);
    m_readPos = 0;
    m_insertPos = m_terminal = copied;
    return true;
}

bool CReceiveQueue::Take(uint16_t* kind, uint8_t* record, size_t capacity, size_t* length)
{
    if (m_dataSize == 0)
        return false;
    if (m_readPos == m_terminal && m_insertPos <= m_readPos)
        m_readPos = 0;  // the top is used up; the rest starts at the bottom
    const uint8_t* at = m_buffer.data() + m_readPos;
    size_t recordLength = static_cast<size_t>(at[0] | at[1] << 8);
    *kind = static_cast<uint16_t>(at[2] | at[3] << 8);
    if (recordLength <= capacity) {
        if (recordLength)
            std::memcpy(record, at + kHeaderSize, recordLength);
        *length = recordLength;
    } else {
        *length = 0;
    }
    // Moves on by the stored length even when the record was too long for the caller, so the next
    // Take starts on a header.
    m_readPos += kHeaderSize + recordLength;
    m_dataSize -= kHeaderSize + recordLength;
    if (m_dataSize == 0)
        m_readPos = m_insertPos = m_terminal = 0;
    return true;
}

void CReceiveQueue::Clear()
{
    m_dataSize = m_readPos = m_insertPos = m_terminal = 0;
}
