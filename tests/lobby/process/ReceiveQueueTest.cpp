// The receive queue: order through wrapping and growth, the growth rule, cut reads, clearing.
#include "lobby/process/ReceiveQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Checks CReceiveQueue against plain data built beside it. The first test feeds one pseudo-random
// mix of inserts and takes to the queue and to a std::deque, then drains both. The second follows
// a few records through exact capacities, a read with too little room and a clear. Record's bytes
// depend on the serial, so neighbouring records taken in the wrong order compare unequal.
std::vector<uint8_t> Record(uint32_t serial, size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(serial * 31 + i);
    return bytes;
}

TEST(ReceiveQueue, KeepsArrivalOrderThroughWrapsAndGrowth)
{
    CReceiveQueue queue;
    std::deque<std::pair<uint16_t, std::vector<uint8_t>>> model;
    uint32_t x = 12345, serial = 0;
    size_t grownTimes = 0, lastCapacity = 0;
    for (int step = 0; step < 5000; ++step) {
        // The unsigned product wraps modulo 2^32 and the seed is fixed, so each run repeats the
        // same steps.
        x = x * 1103515245u + 12345u;
        // Three remainders of five insert, so the backlog tends to grow; an empty model forces an
        // insert, since Take would fail.
        bool insert = model.empty() || (x >> 16) % 5 < 3;
        if (insert) {
            auto bytes = Record(serial, (x >> 8) % 300);
            // The serial advances only after Record has used it; 5000 steps stay below 65536, so
            // no kind repeats.
            uint16_t kind = static_cast<uint16_t>(serial++ & 0xFFFF);
            ASSERT_TRUE(queue.Insert(kind, bytes.data(), bytes.size()));
            model.emplace_back(kind, bytes);
        } else {
            uint16_t kind = 0;
            size_t length = 0;
            std::vector<uint8_t> out(1000);
            ASSERT_TRUE(queue.Take(&kind, out.data(), out.size(), &length));
            out.resize(length);
            ASSERT_EQ(kind, model.front().first) << "step " << step;
            ASSERT_EQ(out, model.front().second) << "step " << step;
            model.pop_front();
        }
        if (queue.Capacity() != lastCapacity) {
            // lastCapacity starts at 0, so the first allocation counts too; more than one means
            // the queue grew while in use.
            ++grownTimes;
            lastCapacity = queue.Capacity();
        }
    }
    EXPECT_GT(grownTimes, 1u);
    while (!model.empty()) {
        uint16_t kind = 0;
        size_t length = 0;
        std::vector<uint8_t> out(1000);
        ASSERT_TRUE(queue.Take(&kind, out.data(), out.size(), &length));
        out.resize(length);
        EXPECT_EQ(out, model.front().second);
        model.pop_front();
    }
    uint16_t kind = 0;
    size_t length = 0;
    uint8_t out[8];
    EXPECT_FALSE(queue.Take(&kind, out, sizeof(out), &length));
}

TEST(ReceiveQueue, GrowsByHalfOrTenRecordsAndCutsLongReads)
{
    CReceiveQueue queue;
    auto ten = Record(1, 10);
    ASSERT_TRUE(queue.Insert(1, ten.data(), ten.size()));
    EXPECT_EQ(queue.Capacity(), 140u) << "ten times the record with its header";
    auto big = Record(2, 200);
    ASSERT_TRUE(queue.Insert(2, big.data(), big.size()));
    // The record and its 4-byte header take 204 bytes; ten of them, 2040, exceed half of 140, so
    // 2040 is added.
    EXPECT_EQ(queue.Capacity(), 140u + 2040u);

    uint16_t kind = 0;
    size_t length = 99;
    uint8_t small[16];
    ASSERT_TRUE(queue.Take(&kind, small, sizeof(small), &length));
    EXPECT_EQ(length, 10u);
    ASSERT_TRUE(queue.Take(&kind, small, sizeof(small), &length));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(length, 0u) << "a record longer than the reader's room is dropped";
    EXPECT_EQ(queue.DataSize(), 0u);

    ASSERT_TRUE(queue.Insert(3, ten.data(), ten.size()));
    queue.Clear();
    EXPECT_EQ(queue.DataSize(), 0u);
    EXPECT_EQ(queue.Capacity(), 2180u) << "clearing keeps the memory";
    EXPECT_FALSE(queue.Take(&kind, small, sizeof(small), &length));
}

}  // namespace
