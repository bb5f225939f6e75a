// Threads start once, stop cooperatively and can start again; events wait and time out.
#include "foundation/base/CritSec.h"
#include "foundation/base/ManualEvent.h"
#include "foundation/base/NamedThread.h"
#include "tools/testkit/EventDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Runs real threads against CNamedThread and CManualEvent and reads the results through atomics.
// Two subclasses supply the thread bodies: one loops until IsRunning() turns false, the other
// works on for a while after that, so that Stop overruns its limit. The tests call Start and Stop
// from their own thread and check the counters, the flag and the text captured from stderr. The
// last test passes one lock between a waiter and a thread that sets the event.
class CountingThread : public CNamedThread {
public:
    CountingThread() : CNamedThread("counter") {}
    ~CountingThread() override { Stop(1000); }
    std::atomic<int> loops{0};
    std::atomic<int> runs{0};

protected:
    void Run() override
    {
        // Counted before the first IsRunning() check, so a run stopped before its first loop still
        // counts.
        ++runs;
        while (IsRunning()) {
            ++loops;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

class SlowToStopThread : public CNamedThread {
public:
    SlowToStopThread() : CNamedThread("slow") {}
    // Stop has to be called here: once this destructor is done, the members and the Run override
    // that the thread uses are gone.
    ~SlowToStopThread() override { Stop(1000); }
    std::atomic<bool> finished{false};

protected:
    void Run() override
    {
        while (IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Outlasts the limit of 10 given to Stop in the late-thread test. The flag is set last, so
        // it is true only when Run got to its end.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        finished = true;
    }
};

}  // namespace

TEST(NamedThread, StartsRunsAndStopsWellBeforeTheTimeOut)
{
    CountingThread thread;
    ASSERT_TRUE(thread.Start());
    // Waits until Run is inside its loop, so that the Stop below is timed on a working thread.
    while (thread.loops == 0)
        std::this_thread::yield();
    // A bound of 1000 against a limit of 5000: a Stop that sat out its whole limit would fail
    // here.
    EventDeadline bound(1000);
    thread.Stop(5000);
    EXPECT_FALSE(bound.Passed());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(NamedThread, SecondStartWithoutStopFails)
{
    CountingThread thread;
    ASSERT_TRUE(thread.Start());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(thread.Start());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("thread start failed\n"), std::string::npos);
    // The refused second start must leave the first thread running.
    EXPECT_TRUE(thread.IsRunning());
}

TEST(NamedThread, StopOfANeverStartedThreadDoesNothing)
{
    CountingThread thread;
    thread.Stop(10);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.runs, 0);
}

TEST(NamedThread, StartsAgainAfterStop)
{
    CountingThread thread;
    ASSERT_TRUE(thread.Start());
    thread.Stop(1000);
    ASSERT_TRUE(thread.Start());
    thread.Stop(1000);
    EXPECT_EQ(thread.runs, 2);
}

TEST(NamedThread, ALateThreadIsWarnedAboutAndJoinedNotKilled)
{
    SlowToStopThread thread;
    ASSERT_TRUE(thread.Start());
    testing::internal::CaptureStderr();
    thread.Stop(10);
    std::string err = testing::internal::GetCapturedStderr();
    // Read straight after Stop returns: a Stop that gave up at its limit would find the flag still
    // false.
    EXPECT_TRUE(thread.finished);
    EXPECT_NE(err.find("Warning: thread slow did not stop"), std::string::npos);
}

TEST(ManualEvent, WaitUnlockedLeavesTheLockAndResets)
{
    CCritSec lock;
    CManualEvent event;
    std::atomic<bool> entered{false};
    // Taken before the other thread exists, so that thread cannot set the event until WaitUnlocked
    // leaves the lock.
    CAutoLock hold(lock);
    std::thread other([&] {
        CAutoLock inner(lock);  // only possible while the waiter has left the lock
        entered = true;
        event.Set();
    });
    // Waited for in short waits, so that a loaded machine lengthens the whole (an EventDeadline).
    EventDeadline deadline;
    bool set = false;
    while (!(set = event.WaitUnlocked(lock, 100)) && !deadline.Passed()) {}
    EXPECT_TRUE(set);
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_FALSE(event.WaitUnlocked(lock, 20));  // reset by the first wait
}
