// Tests of the MD5 digest against the RFC 1321 test suite.
#include "foundation/util/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Compares digests with published values and checks that the way the input is fed in does not
// change them. Md5Hex digests a text in one call, while Md5Context takes it in pieces through
// Append and gives the 16 bytes in Finish, which Md5DigestToHex turns into text. The one-call form
// ends at a zero byte, the context goes by the length it is given.
struct Vector {
    const char* input;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5Test, Rfc1321Suite)
{
    for (const Vector& v : kRfc1321)
        EXPECT_EQ(Md5Hex(v.input), v.digest) << '"' << v.input << '"';
}

TEST(Md5Test, DigestStopsAtTheFirstZeroByte)
{
    using namespace std::string_literals;
    // The s suffix keeps all 7 bytes in the string, yet the digest is that of "abc".
    EXPECT_EQ(Md5Hex("abc\0def"s), "900150983cd24fb0d6963f7d28e17f72");
    // The cast selects the pointer overload; null gives the digest of an empty text.
    EXPECT_EQ(Md5Hex(static_cast<const char*>(nullptr)), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5Test, ChunksOfAnySizeGiveTheSameDigest)
{
    // Lengths around the block and padding boundaries, appended in uneven chunks from
    // unaligned addresses.
    std::string data(1000, '\0');
    // Letters only, so Md5Hex below does not stop early at a zero byte.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + i * 7 % 26);
    const std::string shifted = "x" + data;  // the same bytes from an odd address
    // Padding needs 9 bytes, so 55 still fits one 64-byte block and 56 takes a second; 119 and 120
    // repeat this one block later.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 999u}) {
        Md5Context whole;
        whole.Append(data.data(), static_cast<int64_t>(length));
        uint8_t expected[16];
        whole.Finish(expected);
        EXPECT_EQ(Md5DigestToHex(expected), Md5Hex(data.substr(0, length)));

        Md5Context chunks;
        size_t done = 0;
        // The step runs 1, 4, 13, 40, 50, 9 and so on, and is at least 1, so the loop ends.
        for (size_t step = 1; done < length; step = step * 3 % 71 + 1) {
            size_t take = std::min(step, length - done);
            chunks.Append(shifted.data() + 1 + done, static_cast<int64_t>(take));
            done += take;
        }
        // Zero and negative lengths must leave the state as it was.
        chunks.Append(data.data(), 0);
        chunks.Append(data.data(), -5);
        uint8_t actual[16];
        chunks.Finish(actual);
        EXPECT_EQ(Md5DigestToHex(actual), Md5DigestToHex(expected)) << "length " << length;
    }
}

TEST(Md5Test, MillionLettersA)
{
    Md5Context context;
    const std::string block(1000, 'a');
    // 1000 is no multiple of 64, so a remainder is carried between calls.
    for (int i = 0; i < 1000; ++i)
        context.Append(block.data(), static_cast<int64_t>(block.size()));
    uint8_t digest[16];
    context.Finish(digest);
    EXPECT_EQ(Md5DigestToHex(digest), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
