// One message of the pipe link: its 16-byte header and body in one block.
#include "PipeMessage.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Room for the header and 48 body bytes, so a hello never has to grow its block.
constexpr uint32_t kFirstCapacity = 64;

std::atomic<uint32_t> g_sequence{1000};

void PutU32(uint8_t* at, uint32_t value)
{
    // Written byte by byte, so the order does not depend on the machine: 4128 (0x1020) becomes 20
    // 10 00 00.
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

void PutU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint32_t GetU32(const uint8_t* at)
{
    // The top byte is widened to unsigned first; as an int, a value of 128 or more would be
    // shifted into the sign bit.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

uint16_t GetU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint64_t RoundUp(uint64_t value, uint64_t step)
{
    // With step 4, 5 becomes 8 and 8 stays 8.
    return (value + step - 1) / step * step;
}

}  // namespace

uint32_t NextPipeSequence()
{
    return g_sequence.fetch_add(1) + 1;
}

CPipeMessage::CPipeMessage(int32_t id, uint16_t kind, uint16_t version)
{
    // Zeroed memory gives a body length of 0 and a sequence of 0 until StampSequence.
    m_buffer = static_cast<uint8_t*>(std::calloc(1, kFirstCapacity));
    if (!m_buffer)
        return;
    m_capacity = kFirstCapacity;
    PutU32(m_buffer + 4, static_cast<uint32_t>(id));
    PutU16(m_buffer + 8, kind);
    PutU16(m_buffer + 10, version);
}

CPipeMessage CPipeMessage::View(const uint8_t* bytes)
{
    CPipeMessage view;
    view.m_buffer = const_cast<uint8_t*>(bytes);  // never written through: views are only read
    // This mark makes Append and StampSequence refuse the view and keeps the destructor from
    // freeing the bytes.
    view.m_capacity = kViewCapacity;
    return view;
}

CPipeMessage::CPipeMessage(CPipeMessage&& other) noexcept
    : m_buffer(other.m_buffer), m_capacity(other.m_capacity), m_cursor(other.m_cursor)
{
    other.m_buffer = nullptr;
    other.m_capacity = 0;
}

CPipeMessage::~CPipeMessage()
{
    if (m_capacity != kViewCapacity)
        std::free(m_buffer);
}

uint32_t CPipeMessage::BodyLength() const
{
    return GetU32(m_buffer);
}

void CPipeMessage::SetBodyLength(uint32_t length)
{
    PutU32(m_buffer, length);
}

PipeMessageHeader CPipeMessage::Header() const
{
    return {GetU32(m_buffer), static_cast<int32_t>(GetU32(m_buffer + 4)), GetU16(m_buffer + 8), GetU16(m_buffer + 10),
            GetU32(m_buffer + 12)};
}

// A field of 4 bytes after a body of 5 goes to offset 8: bytes 5 to 7 are zeroed and the new
// length is 12.
bool CPipeMessage::Append(const void* data, uint32_t size)
{
    if (!m_buffer || m_capacity == kViewCapacity)
        return false;
    const uint32_t oldLength = BodyLength();
    const uint64_t offset = RoundUp(oldLength, 4);
    const uint64_t newLength = offset + size;
    const uint64_t needed = PIPE_HEADER_SIZE + newLength;
    if (needed > UINT32_MAX - 64)
        return false;
    if (needed > m_capacity) {
        // At least doubles: 60 bytes added to an empty body need 76, so 64 grows to 128. A
        // multiple of 64 never equals kViewCapacity, and it leaves room for the fill bytes after
        // the last field.
        const uint64_t grown = RoundUp(std::max<uint64_t>(2ull * m_capacity, needed), 64);
        if (grown > UINT32_MAX)
            return false;
        // On failure the old block is untouched and still ours, so the message keeps its earlier
        // content.
        auto* bigger = static_cast<uint8_t*>(std::realloc(m_buffer, grown));
        if (!bigger)
            return false;
        std::memset(bigger + m_capacity, 0, grown - m_capacity);
        m_buffer = bigger;
        m_capacity = static_cast<uint32_t>(grown);
    }
    uint8_t* body = m_buffer + PIPE_HEADER_SIZE;
    std::memset(body + oldLength, 0, offset - oldLength);
    if (size)
        std::memcpy(body + offset, data, size);
    // Fill bytes up to the next field boundary are zero and never counted.
    std::memset(body + newLength, 0, RoundUp(newLength, 4) - newLength);
    SetBodyLength(static_cast<uint32_t>(newLength));
    return true;
}

bool CPipeMessage::ReadUInt32(uint32_t* out)
{
    // The length is compared with 4 first, or the subtraction would wrap. A body of 10 gives
    // values at 0 and 4; at 8 the read fails and the cursor stays.
    if (!m_buffer || BodyLength() < 4 || m_cursor > BodyLength() - 4)
        return false;
    *out = GetU32(Body() + m_cursor);
    m_cursor += 4;
    return true;
}

void CPipeMessage::StampSequence()
{
    if (m_buffer && m_capacity != kViewCapacity)
        PutU32(m_buffer + 12, NextPipeSequence());
}
