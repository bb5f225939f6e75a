// The circular byte queue of packets a process control received, each under a 4-byte header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Records are kept whole (never split at the buffer's end) in arrival order. The buffer starts
// empty; when a record does not fit it grows by half its size or ten times the record, whichever
// is larger, and the live records move to its start. Used on one thread (the UI thread).
class CReceiveQueue {
public:
    static constexpr size_t kHeaderSize = 4;  // uint16 record length, uint16 kind

    // False when the record is dropped (no memory, or longer than a header can say).
    bool Insert(uint16_t kind, const uint8_t* record, size_t length);
    // Takes the oldest record: false when there is none. A record longer than capacity is
    // dropped and read with a length of 0.
    bool Take(uint16_t* kind, uint8_t* record, size_t capacity, size_t* length);
    // Drops every record; the memory stays.
    void Clear();

    size_t Capacity() const { return m_buffer.size(); }
    size_t DataSize() const { return m_dataSize; }

private:
    bool Grow(size_t needed);

    std::vector<uint8_t> m_buffer;
    size_t m_dataSize = 0;  // bytes of live records and their headers
    size_t m_readPos = 0;  // the oldest record
    size_t m_insertPos = 0;  // where the next record goes
    size_t m_terminal = 0;  // end of the records at the top of the buffer once writing wrapped
};
