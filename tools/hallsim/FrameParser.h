// The test hall's own reader of frames out of a byte stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hallsim {

// One frame; body is the plain body once the link has decrypted it.
struct Frame {
    int id = 0;
    int length = 0;
    int32_t h[4] = {0, 0, 0, 0};
    std::vector<uint8_t> body;
};

// Builds the 20 clear header bytes followed by an already encrypted body.
std::vector<uint8_t> BuildFrame(int id, const std::vector<uint8_t>& encryptedBody, int32_t h1, int32_t h2, int32_t h3,
                                int32_t h4, int announcedLength);

// Not thread-safe. Bytes go in however they were split; whole frames come out in order, with
// their bodies still encrypted.
class FrameParser {
public:
    void Feed(const uint8_t* bytes, size_t length);
    // The next whole frame; false while it is incomplete.
    bool Next(Frame* frame);
    // Bytes held that do not make a frame yet.
    size_t Pending() const { return m_bytes.size() - m_used; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_used = 0;
};

}  // namespace hallsim
