// The waits' deadline: a machine with more runnable threads than processors lengthens it, a hang
// still ends it.
#include "tools/testkit/EventDeadline.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(EventDeadlineTest, TheShareIsTheProcessorsOverTheRunnableThreadsWithinItsBounds)
{
    const struct {
        int runnable, processors;
        double share;
    } cases[] = {{0, 8, 1.0},      {8, 8, 1.0},     {16, 8, 0.5},
                 {24, 8, 1.0 / 3}, {3, 2, 2.0 / 3}, {1000, 8, 1.0 / kMostStretch}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ProcessorShareOf(c.runnable, c.processors), c.share) << c.runnable << " on " << c.processors;
    const double now = ProcessorShare();
    EXPECT_GE(now, 1.0 / kMostStretch);
    EXPECT_LE(now, 1.0);
}

double Quarter()
{
    return 0.25;
}
double Whole()
{
    return 1.0;
}

// How long a deadline of ms took to pass at the share, asked every 5 ms.
std::chrono::milliseconds TimeToPass(int ms, double (*share)())
{
    const auto start = std::chrono::steady_clock::now();
    EventDeadline deadline(ms, share);
    while (!deadline.Passed())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST(EventDeadlineTest, AQuarterOfAProcessorMakesADeadlineFourTimesAsLong)
{
    EXPECT_GE(TimeToPass(100, Whole).count(), 100);
    EXPECT_GE(TimeToPass(100, Quarter).count(), 400);
}

TEST(EventDeadlineTest, WaitUntilEndsOnTheEventOrAtItsDeadline)
{
    int polls = 0;
    EXPECT_TRUE(WaitUntil([&] { return ++polls == 3; }, kEventDeadlineMs, 1));
    EXPECT_EQ(polls, 3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitUntil([] { return false; }, 50, 5));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

}  // namespace
