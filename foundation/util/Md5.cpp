// The MD5 message digest of RFC 1321 and its hexadecimal form.
#include "Md5.h"

#include <cstring>

namespace {

// Computes MD5 digests, either piecewise through Md5Context or in one call through Md5Hex. Append
// gathers input into 64-byte blocks and passes full ones to Compress, which mixes them into
// m_state; Finish adds the padding and the message length through the same Append, then writes out
// the state. The bit count m_bits also tells how full m_buffer is, so the two must change
// together. A context is ready for use after construction and again after Finish.
inline uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Assembles the word from single bytes, lowest first, so neither the alignment of p nor the byte
// order of the processor matters.
inline uint32_t Load32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Store32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The four round functions, in the forms that need the fewest operations.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Expands to two statements, so it cannot serve as the unbraced body of an if or a loop. Only the
// first of the four variables changes; the calls below rotate the argument order instead of moving
// values between variables.
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                                               \
    (a) += f((b), (c), (d)) + (x) + (t);                                                                               \
    (a) = Rotl((a), (s)) + (b)

}  // namespace

// m_buffer needs no clearing: with m_bits at 0 none of its bytes count as message.
void Md5Context::Init()
{
    m_bits = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
}

// Reads exactly 64 * blocks bytes and leaves m_bits and m_buffer alone; the caller does that
// bookkeeping.
void Md5Context::Compress(const uint8_t* block, size_t blocks)
{
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (; blocks > 0; --blocks, block += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = Load32(block + 4 * i);
        // The state before the block is kept because it is added back after the 64 steps; the sums
        // are the starting values for the next block.
        const uint32_t sa = a, sb = b, sc = c, sd = d;

        // Round 1 takes the message words in order, with shifts 7, 12, 17 and 22 in turn.
        MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

        // Round 2 moves on by five words each step, modulo 16: 1, 6, 11, 0 and so on.
        MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

        // Round 3 starts at word 5 and moves on by three: 5, 8, 11, 14, 1 and so on.
        MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

        // Round 4 moves on by seven from word 0: 0, 7, 14, 5 and so on.
        MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);

        a += sa;
        b += sb;
        c += sc;
        d += sd;
    }
    m_state[0] = a;
    m_state[1] = b;
    m_state[2] = c;
    m_state[3] = d;
}

void Md5Context::Append(const void* bytes, int64_t count)
{
    if (count <= 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    size_t left = static_cast<size_t>(count);
    // The bytes waiting in m_buffer, 0 to 63, taken from the old length; m_bits must be raised
    // only afterwards.
    size_t used = static_cast<size_t>((m_bits >> 3) & 63);
    m_bits += static_cast<uint64_t>(left) << 3;
    if (used > 0) {
        // Tops up the waiting block first. With 60 bytes waiting and 10 new ones, 4 complete the
        // block, it is compressed, and the other 6 end up at the start of m_buffer.
        size_t take = 64 - used < left ? 64 - used : left;
        std::memcpy(m_buffer + used, in, take);
        in += take;
        left -= take;
        // Still not full: returning here keeps the final memcpy from overwriting the waiting
        // bytes.
        if (used + take < 64)
            return;
        Compress(m_buffer, 1);
    }
    if (left >= 64) {
        // Whole blocks are compressed straight from the caller's memory without passing through
        // m_buffer.
        Compress(in, left / 64);
        in += left & ~size_t(63);
        left &= 63;
    }
    std::memcpy(m_buffer, in, left);
}

void Md5Context::Finish(uint8_t digest[16])
{
    uint8_t length[8];
    // The length has to be saved before padding, since Append counts the padding bytes in m_bits
    // too.
    const uint64_t bits = m_bits;
    for (int i = 0; i < 8; ++i)
        length[i] = uint8_t(bits >> (8 * i));
    static const uint8_t padding[64] = {0x80};
    size_t used = static_cast<size_t>((bits >> 3) & 63);
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes, and adds at least one byte.
    // With 3 bytes waiting it adds 53; with 60 it adds 60, which runs 56 bytes into a further
    // block.
    Append(padding, used < 56 ? 56 - used : 120 - used);
    // These 8 bytes fill the last block, so Append compresses it and m_state is final before it is
    // stored.
    Append(length, 8);
    for (int i = 0; i < 4; ++i)
        Store32(digest + 4 * i, m_state[i]);
    Init();
}

std::string Md5DigestToHex(const uint8_t digest[16])
{
    static const char digits[] = "0123456789abcdef";
    std::string hex(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte comes first: 0x0f becomes "0f".
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 15];
    }
    return hex;
}

std::string Md5Hex(const char* text)
{
    Md5Context context;
    // A null text is hashed like an empty one.
    if (text)
        context.Append(text, static_cast<int64_t>(std::strlen(text)));
    uint8_t digest[16];
    context.Finish(digest);
    return Md5DigestToHex(digest);
}

std::string Md5Hex(const std::string& text)
{
    return Md5Hex(text.c_str());
}
