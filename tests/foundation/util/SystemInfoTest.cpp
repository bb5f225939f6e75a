// Tests of the machine facts and the step times.
#include "foundation/util/SystemInfo.h"

#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/TestClock.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Checks the facts Collect gathers from the running machine and the durations TimeIn records per
// step. Machine values differ, so they are tested by range or length.
TEST(SystemInfoTest, CollectsTheFactsLinuxHas)
{
    CSystemInfo info;
    info.Collect();
    const SystemFacts& facts = info.Facts();
    EXPECT_GT(facts.totalMemory, 0);
    EXPECT_LE(facts.freeMemory, facts.totalMemory);
    EXPECT_EQ(1, facts.systemClass);
    EXPECT_EQ(0, facts.screenWidth);  // until the window layer tells
#if defined(__x86_64__)
    EXPECT_EQ(12u, std::strlen(facts.cpuVendor));
    // The flag is kept as its single bit, 23, and not as 1.
    EXPECT_EQ(0x800000, facts.mmx);
#endif
    // Six pairs and five separators make 17 characters; a machine without a usable adapter gives
    // an empty text.
    size_t mac = std::strlen(facts.macAddress);
    EXPECT_TRUE(mac == 0 || mac == 17) << facts.macAddress;

    info.SetScreenFacts(1920, 1080, 96);
    EXPECT_EQ(1920, info.Facts().screenWidth);
    EXPECT_EQ(1080, info.Facts().screenHeight);
    EXPECT_EQ(96, info.Facts().screenDpi);
}

TEST(SystemInfoTest, StepTimesCountFromThePreviousStep)
{
    TestClock clock;
    CSystemInfo info;
    info.Collect();
    clock.Advance(2);
    info.TimeIn(2);
    // A range, so that a little extra time between the calls does no harm.
    EXPECT_GE(info.Facts().stepTimes[2], 2000);
    EXPECT_LT(info.Facts().stepTimes[2], 3000);
    clock.Advance(1);
    // Without this restart the next duration would be 1 + 3 = 4 seconds and miss the range below.
    info.TimeIn(20);  // outside 0-19: only restarts the clock
    clock.Advance(3);
    info.TimeIn(2);  // the later duration is kept
    EXPECT_GE(info.Facts().stepTimes[2], 3000);
    EXPECT_LT(info.Facts().stepTimes[2], 4000);
    for (int step = 0; step < CSystemInfo::kSteps; ++step) {
        if (step != 2) {
            EXPECT_EQ(0, info.Facts().stepTimes[step]) << step;
        }
    }
    EXPECT_EQ(&CSystemInfo::Instance(), &CSystemInfo::Instance());
}

}  // namespace
