// Length prefixes at their boundaries, byte order, and every overrun.
#include "foundation/stream/BinaryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the exact bytes a binary stream writes, that it reads them back, and what it throws when
// a buffer is too short. A stream is attached to a caller's buffer for writing or, by default, for
// reading, and can be attached again to start over. Encode writes one string and trims its buffer
// to what was written, which gives the string tests their input; its 16 spare bytes cover the
// longest prefix expected here, 7 bytes.
std::vector<uint8_t> Encode(const std::string& text, bool swap = false)
{
    std::vector<uint8_t> buffer(text.size() + 16);
    CBinaryStream out(swap);
    out.Attach(buffer.data(), buffer.size(), CBinaryStream::MODE_WRITE);
    out.WriteString(text.c_str(), text.size());
    buffer.resize(out.Written());
    return buffer;
}

std::vector<uint8_t> Head(const std::vector<uint8_t>& bytes, size_t n)
{
    return {bytes.begin(), bytes.begin() + static_cast<long>(n)};
}

}  // namespace

TEST(BinaryStream, LengthPrefixesAtTheirBoundaries)
{
    // Up to 254 the length is one byte. From 255 it is 0xFF and a uint16, so 255 becomes FF FF 00,
    // or FF 00 FF swapped. 65534 would still fit in two bytes but already takes the longer form:
    // FF, FF FF, then a uint32, here FE FF 00 00. The swap flag turns round the length and leaves
    // the text alone.
    struct Case {
        size_t length;
        bool swap;
        std::vector<uint8_t> prefix;
    } cases[] = {
        {0, false, {0x00}},
        {254, false, {0xFE}},
        {255, false, {0xFF, 0xFF, 0x00}},
        {255, true, {0xFF, 0x00, 0xFF}},
        {65533, false, {0xFF, 0xFD, 0xFF}},
        {65534, false, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65534, true, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFE}},
    };
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        std::vector<uint8_t> bytes = Encode(text, c.swap);
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Head(bytes, c.prefix.size()), c.prefix) << c.length << " swap " << c.swap;

        // One byte more than the text, for the terminator. The '#' filling would show up in the
        // comparison if no terminator were written.
        std::vector<char> target(c.length + 1, '#');
        CBinaryStream in(c.swap);
        in.Attach(bytes.data(), bytes.size());
        in.ReadString(target.data(), target.size());
        EXPECT_EQ(std::string(target.data()), text);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(BinaryStream, IntegersFollowTheSwapFlag)
{
    uint8_t buffer[4];
    CBinaryStream little(false);
    little.Attach(buffer, 4, CBinaryStream::MODE_WRITE);
    little.WriteValue<int32_t>(1);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    CBinaryStream big(true);
    big.Attach(buffer, 4, CBinaryStream::MODE_WRITE);
    big.WriteValue<int32_t>(1);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    int32_t value = 0;
    // Attached to the same bytes for reading, the stream keeps its swap flag and turns 0, 0, 0, 1
    // back into 1.
    big.Attach(buffer, 4);
    big.ReadInt32(&value);
    EXPECT_EQ(value, 1);
}

TEST(BinaryStream, RecordOfMixedFieldsRoundTrips)
{
    uint8_t buffer[64];
    CBinaryStream out;
    out.Attach(buffer, sizeof(buffer), CBinaryStream::MODE_WRITE);
    out.WriteValue<int32_t>(-5);
    out.WriteValue<uint8_t>(200);
    out.WriteString("玩家");
    out.WriteValue<int16_t>(-2);
    out.WriteValue<int64_t>(1234567890123LL);

    CBinaryStream in;
    in.Attach(buffer, out.Written());
    // Room for four text bytes and the terminator, so each of the two characters must take two
    // bytes, as in GBK.
    char name[5];
    EXPECT_EQ(in.ReadValue<int32_t>(), -5);
    EXPECT_EQ(in.ReadValue<uint8_t>(), 200);
    in.ReadString(name);
    EXPECT_EQ(std::string(name), "玩家");
    EXPECT_EQ(in.ReadValue<int16_t>(), -2);
    EXPECT_EQ(in.ReadValue<int64_t>(), 1234567890123LL);
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(BinaryStream, OverrunsThrowAndLeaveTheCursor)
{
    uint8_t buffer[3] = {1, 2, 3};
    CBinaryStream s;
    s.Attach(buffer, 3, CBinaryStream::MODE_WRITE);
    int32_t value = 0;
    try {
        // Four bytes do not fit in three. The throw must come before anything moves, which the
        // cursor check below confirms.
        s.Write(&value, 4);
        FAIL();
    } catch (const biosexception& e) {
        EXPECT_EQ(e.code, 2);
    }
    EXPECT_EQ(s.cur, s.start);
    EXPECT_THROW(s.WriteSwapped(&value, 4), biosexception);
    EXPECT_THROW(s.Read(&value, 4), biosexception);
    EXPECT_THROW(s.ReadSwapped(&value, 4), biosexception);
    EXPECT_EQ(s.cur, s.start);
    try {
        s.ReadText(&value, 4);
        FAIL();
    } catch (const biosexception& e) {
        // ReadText reports the same shortage with code 1, where Write gave 2, so callers can tell
        // the two apart.
        EXPECT_EQ(e.code, 1);
    }
    // A length of zero is no overrun and leaves the cursor where it is.
    s.WriteSwapped(&value, 0);
    s.ReadSwapped(&value, 0);
    EXPECT_EQ(s.cur, s.start);
}

TEST(BinaryStream, WriteStringWithoutRoomForItsBytesThrowsAfterThePrefix)
{
    uint8_t buffer[3];
    CBinaryStream s;
    s.Attach(buffer, 3, CBinaryStream::MODE_WRITE);
    // The string needs 1 + 4 bytes. The prefix fits and stays written, then the text fails, so the
    // cursor stands at 1 and not at the start.
    EXPECT_THROW(s.WriteString("abcd"), biosexception);
    EXPECT_EQ(s.Written(), 1u);
    EXPECT_EQ(buffer[0], 4);
    s.Attach(buffer, 0, CBinaryStream::MODE_WRITE);
    // Even an empty string needs one byte for its prefix.
    EXPECT_THROW(s.WriteString(""), biosexception);
    std::string longer(300, 'x');
    s.Attach(buffer, 2, CBinaryStream::MODE_WRITE);
    // Length 300 needs a prefix of three bytes and only two are there, so here the prefix itself
    // does not fit.
    EXPECT_THROW(s.WriteString(longer.c_str()), biosexception);
}

TEST(BinaryStream, ReadStringFailures)
{
    std::vector<uint8_t> twenty = Encode(std::string(20, 'a'));
    char fits[21];
    char tight[20];
    CBinaryStream s;

    s.Attach(twenty.data(), twenty.size());
    s.ReadString(fits);
    EXPECT_EQ(std::string(fits), std::string(20, 'a'));

    s.Attach(twenty.data(), twenty.size());
    // Twenty characters need 21 bytes with the terminator. A target that is too small throws
    // another type than a short stream does, and the cursor goes back before the prefix.
    EXPECT_THROW(s.ReadString(tight), agproexception);
    EXPECT_EQ(s.cur, s.start);
    EXPECT_THROW(s.ReadString(fits, 0), agproexception);

    uint8_t lonePrefix[] = {5};  // the text that should follow is missing
    s.Attach(lonePrefix, 1);
    try {
        s.ReadString(fits);
        FAIL();
    } catch (const biosexception& e) {
        EXPECT_EQ(e.code, 1);
    }
    s.Attach(lonePrefix, 0);
    try {
        s.ReadString(fits);
        FAIL();
    } catch (const biosexception& e) {
        EXPECT_EQ(e.code, 1);
    }
    uint8_t shortLength[] = {0xFF, 0x10};  // the uint16 length is cut
    s.Attach(shortLength, 2);
    try {
        s.ReadString(fits);
        FAIL();
    } catch (const biosexception& e) {
        EXPECT_EQ(e.code, 2);
    }
    // The 0xFF marker could be read, yet the cursor is back in front of it after the failure.
    EXPECT_EQ(s.cur, s.start);
}

TEST(BinaryStream, AShortTextIsTerminatedInAReusedBuffer)
{
    std::vector<uint8_t> bytes = Encode("ab");
    // Filled with other text, so a missing terminator would give "abzzzzz".
    char target[8] = "zzzzzzz";
    CBinaryStream s;
    s.Attach(bytes.data(), bytes.size());
    s.ReadString(target);
    EXPECT_STREQ(target, "ab");
}
