// Pipe messages: the header on the link, 4-byte field alignment, growth and the sequence counter.
#include "common/pipe/PipeMessage.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace {

// Copies header and body in one piece, from the message's own memory, so a test can compare the
// exact bytes that would go on the link.
std::vector<uint8_t> BytesOf(const CPipeMessage& message)
{
    return std::vector<uint8_t>(message.Data(), message.Data() + message.TotalSize());
}

TEST(PipeMessage, HelloHeaderAndBodyAsOnTheLink)
{
    CPipeMessage hello(PIPE_MESSAGE_ID, PIPE_KIND_HELLO, PIPE_VERSION);
    const uint32_t pid = 0x01020304;
    ASSERT_TRUE(hello.Append(&pid, 4));
    // Numbers are little-endian: body length 4, id -2, kind 0xFFFF, version 2, then a sequence
    // still at 0 because the message was not stamped. The id 0x01020304 ends up as 4, 3, 2, 1.
    const std::vector<uint8_t> expected = {4, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           2, 0, 0, 0, 0,    0,    4,    3,    2,    1};
    EXPECT_EQ(BytesOf(hello), expected);
}

TEST(PipeMessage, FieldsStartOnFourByteBoundariesAndFillIsNotCounted)
{
    CPipeMessage message(PIPE_MESSAGE_ID, PIPE_KIND_DATA, PIPE_VERSION);
    ASSERT_TRUE(message.Append("abcde", 5));
    EXPECT_EQ(message.BodyLength(), 5u);
    ASSERT_TRUE(message.Append("xy", 2));
    // The second field starts at 8, not 5, so the length is 8 + 2 = 10. Fill between fields is
    // therefore included; only fill after the last one is left out.
    EXPECT_EQ(message.BodyLength(), 10u);
    // Reads two bytes past the body length on purpose, to see that the fill after "xy" is zero.
    // They still lie within the block.
    const std::vector<uint8_t> body(message.Body(), message.Body() + 12);
    const std::vector<uint8_t> expected = {'a', 'b', 'c', 'd', 'e', 0, 0, 0, 'x', 'y', 0, 0};
    EXPECT_EQ(body, expected);
}

TEST(PipeMessage, BlockGrowsInStepsOf64AndAtLeastDoubles)
{
    CPipeMessage message(PIPE_MESSAGE_ID, PIPE_KIND_DATA, PIPE_VERSION);
    EXPECT_EQ(message.Capacity(), 64u);
    const std::vector<uint8_t> chunk(60, 7);
    ASSERT_TRUE(message.Append(chunk.data(), 40));  // 56 bytes in all: still fits
    EXPECT_EQ(message.Capacity(), 64u);
    ASSERT_TRUE(message.Append(chunk.data(), 10));  // 16 + 40 + 10 needs more: doubled
    EXPECT_EQ(message.Capacity(), 128u);
    const std::vector<uint8_t> big(1000, 9);
    // The body goes from 50 up to 52 for alignment, and 16 + 52 + 1000 = 1068. Doubling to 256 is
    // not enough, so the need is rounded up to 17 steps of 64.
    ASSERT_TRUE(message.Append(big.data(), big.size()));  // needs 1068: raised to 1088
    EXPECT_EQ(message.Capacity(), 1088u);
    EXPECT_EQ(message.BodyLength(), 1052u);
    EXPECT_EQ(message.Body()[1051], 9);
    // The first byte of the second chunk, which must survive the move to the larger block.
    EXPECT_EQ(message.Body()[40], 7);
}

TEST(PipeMessage, ReadUInt32StopsAtTheEndOfTheBody)
{
    CPipeMessage message(PIPE_MESSAGE_ID, PIPE_KIND_DATA, PIPE_VERSION);
    const uint32_t values[2] = {11, 22};
    ASSERT_TRUE(message.Append(values, 8));
    ASSERT_TRUE(message.Append("z", 1));
    uint32_t out = 0;
    EXPECT_TRUE(message.ReadUInt32(&out));
    EXPECT_EQ(out, 11u);
    EXPECT_TRUE(message.ReadUInt32(&out));
    EXPECT_EQ(out, 22u);
    // The body is 9 bytes and two reads used 8. Fill after the "z" must not be taken for part of a
    // number.
    EXPECT_FALSE(message.ReadUInt32(&out));  // one byte left
}

TEST(PipeMessage, ViewReadsReceivedBytesInPlace)
{
    CPipeMessage built(PIPE_MESSAGE_ID, 0x1234, 7);
    const uint32_t pid = 99;
    ASSERT_TRUE(built.Append(&pid, 4));
    built.StampSequence();
    // The view points into the built message's block without copying, so that message has to
    // outlive it. It also cannot grow, which is why Append fails below.
    CPipeMessage view = CPipeMessage::View(built.Data());
    EXPECT_EQ(view.Data(), built.Data());
    EXPECT_EQ(view.Header().kind, 0x1234);
    EXPECT_EQ(view.Header().version, 7);
    EXPECT_EQ(view.Header().sequence, built.Header().sequence);
    uint32_t out = 0;
    EXPECT_TRUE(view.ReadUInt32(&out));
    EXPECT_EQ(out, 99u);
    EXPECT_FALSE(view.Append(&pid, 4));
}

TEST(PipeMessage, SequenceValuesAreDistinctAcrossThreadsAndAboveOneThousand)
{
    std::vector<std::vector<uint32_t>> taken(4);
    std::vector<std::thread> threads;
    for (auto& list : taken)
        threads.emplace_back([&list] {
            for (int i = 0; i < 1000; ++i)
                list.push_back(NextPipeSequence());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<uint32_t> all;
    for (const auto& list : taken)
        all.insert(list.begin(), list.end());
    // A set drops duplicates, so 4 times 1000 values stay 4000 only if no two threads got the same
    // one.
    EXPECT_EQ(all.size(), 4000u);
    EXPECT_GT(*all.begin(), 1000u);
}

}  // namespace
