// The test hall's own reader of frames out of a byte stream.
#include "FrameParser.h"

namespace hallsim {

namespace {

// Packs frames into bytes and cuts them back out of a stream: 20 little-endian header bytes, then
// a body that passes through still encrypted. Feed appends to one buffer, and Next takes a frame
// from its unread part by moving m_used forward. One Feed can complete several frames, so Next is
// called until it returns false.
int32_t ReadLe32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

int16_t ReadLe16(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void PutLe(std::vector<uint8_t>* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> BuildFrame(int id, const std::vector<uint8_t>& encryptedBody, int32_t h1, int32_t h2, int32_t h3,
                                int32_t h4, int announcedLength)
{
    std::vector<uint8_t> frame;
    frame.reserve(20 + encryptedBody.size());
    PutLe(&frame, static_cast<uint16_t>(announcedLength), 2);
    PutLe(&frame, static_cast<uint16_t>(id), 2);
    for (int32_t value : {h1, h2, h3, h4})
        PutLe(&frame, static_cast<uint32_t>(value), 4);
    frame.insert(frame.end(), encryptedBody.begin(), encryptedBody.end());
    return frame;
}

void FrameParser::Feed(const uint8_t* bytes, size_t length)
{
    if (m_used > 0 && m_used == m_bytes.size()) {
        m_bytes.clear();
        m_used = 0;
    }
    m_bytes.insert(m_bytes.end(), bytes, bytes + length);
}

bool FrameParser::Next(Frame* frame)
{
    if (Pending() < 20)
        return false;
    const uint8_t* p = m_bytes.data() + m_used;
    int length = ReadLe16(p);
    // Nothing is consumed on this path, so a later Feed can complete the frame: a length of 5
    // needs 25 pending bytes, and with 24 the header is simply read again next time.
    if (length < 0 || Pending() < 20 + static_cast<size_t>(length))
        return false;
    frame->length = length;
    frame->id = ReadLe16(p + 2);
    for (int i = 0; i < 4; ++i)
        frame->h[i] = ReadLe32(p + 4 + 4 * i);
    frame->body.assign(p + 20, p + 20 + length);
    m_used += 20 + static_cast<size_t>(length);
    // Erasing moves all the bytes behind it, so the consumed front is dropped only once it passes
    // 64 KiB, and after the body is copied, because p points into this buffer.
    if (m_used > 65536) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_used));
        m_used = 0;
    }
    return true;
}

}  // namespace hallsim
