// The MD5 message digest of RFC 1321 and its hexadecimal form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One running digest. Not shared between threads: each caller keeps its own.
class Md5Context {
public:
    Md5Context() { Init(); }

    // Starts a new message.
    void Init();
    // Appends count bytes; a count of 0 or less appends nothing.
    void Append(const void* bytes, int64_t count);
    // Pads the message, writes the 16-byte digest and leaves the context to be initialised again.
    void Finish(uint8_t digest[16]);

private:
    void Compress(const uint8_t* block, size_t blocks);

    uint64_t m_bits = 0;  // message length so far, in bits
    uint32_t m_state[4];  // the chaining values A, B, C, D
    uint8_t m_buffer[64];  // the incomplete block
};

// 32 lower-case hexadecimal digits of a digest, two per byte in digest order.
std::string Md5DigestToHex(const uint8_t digest[16]);

// The MD5 of the text's bytes up to its first zero byte, as 32 lower-case hexadecimal digits.
std::string Md5Hex(const char* text);
std::string Md5Hex(const std::string& text);
