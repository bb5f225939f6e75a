// One message of the pipe link: its 16-byte header and body in one block.
#pragma once

#include <cstdint>

constexpr int32_t PIPE_MESSAGE_ID = -2;
constexpr uint16_t PIPE_KIND_HELLO = 0xFFFF;
constexpr uint16_t PIPE_KIND_DATA = 0xF001;
constexpr uint16_t PIPE_VERSION = 2;
constexpr uint32_t PIPE_HEADER_SIZE = 16;
// The largest body either end sends or accepts (the largest record is 4128 bytes); a header
// announcing more ends the link.
constexpr uint32_t PIPE_MAX_BODY = 64 * 1024;

// The header as it lies on the link, little-endian.
struct PipeMessageHeader {
    uint32_t length;  // body bytes after the header
    int32_t id;  // always PIPE_MESSAGE_ID
    uint16_t kind;  // PIPE_KIND_HELLO or PIPE_KIND_DATA
    uint16_t version;  // always PIPE_VERSION
    uint32_t sequence;  // the process-wide counter when the message was queued
};
static_assert(sizeof(PipeMessageHeader) == PIPE_HEADER_SIZE);

// The next value of the process-wide message counter; the first is 1001. Safe from any thread.
uint32_t NextPipeSequence();

// A message being built (owns its block) or a view over received bytes (owns nothing).
// One thread at a time.
class CPipeMessage {
public:
    // A new message with an empty body; IsValid is false when no memory could be had.
    CPipeMessage(int32_t id, uint16_t kind, uint16_t version);
    // A view over a whole received message (header and body) that stays where it is.
    static CPipeMessage View(const uint8_t* bytes);
    ~CPipeMessage();
    CPipeMessage(CPipeMessage&& other) noexcept;
    CPipeMessage(const CPipeMessage&) = delete;
    CPipeMessage& operator=(const CPipeMessage&) = delete;
    CPipeMessage& operator=(CPipeMessage&&) = delete;

    bool IsValid() const { return m_buffer != nullptr; }

    // Appends one field at the next 4-byte boundary of the body; false when the block cannot grow.
    bool Append(const void* data, uint32_t size);
    // Reads the next 4 body bytes (little-endian); false when fewer remain.
    bool ReadUInt32(uint32_t* out);
    // Takes the next sequence value; done just before the message is queued.
    void StampSequence();

    PipeMessageHeader Header() const;
    const uint8_t* Data() const { return m_buffer; }
    uint32_t TotalSize() const { return PIPE_HEADER_SIZE + BodyLength(); }
    const uint8_t* Body() const { return m_buffer + PIPE_HEADER_SIZE; }
    uint32_t BodyLength() const;
    uint32_t Capacity() const { return m_capacity; }

private:
    static constexpr uint32_t kViewCapacity = 0xFFFFFFFF;  // a view: the bytes are not ours
    CPipeMessage() = default;
    void SetBodyLength(uint32_t length);

    uint8_t* m_buffer = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_cursor = 0;  // next body offset ReadUInt32 reads
};
