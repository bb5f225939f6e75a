// The log's files, lines, queue limit, levels, modes and life cycle.
#include "foundation/base/Log.h"
#include "foundation/base/LogWriter.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/TestClock.h"
#include "tests/support/ThreadWakeups.h"
#include "tests/support/faults/WriteFault.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// 2016-02-29 16:00:00 UTC: already 2016-03-01 in the zone UTC+8.
constexpr int64_t kLeapEvening = 1456761600;

class LogTest : public testing::Test {
protected:
    ~LogTest() override { LogClose(); }

    std::string File(const std::string& relative) { return folder.ReadFile(relative); }

    ScopedTimeZone zone{"UTC"};
    TempProgramFolder folder;
    TestClock clock{kLeapEvening};
};

class CountingSink : public ILogSink {
public:
    void OnLogLine(const char* line) override
    {
        last = line;
        ++count;
    }
    std::string last;
    std::atomic<int> count{0};
};

// Holds the writer inside its first sink call until released.
class BlockingSink : public ILogSink {
public:
    void OnLogLine(const char*) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_cond.notify_all();
        m_cond.wait(lock, [this] { return m_released; });
    }
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [this] { return m_entered; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_entered = false;
    bool m_released = false;
};

int CountLines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(LogTime, IsTheTimeOfUtcPlusEight)
{
    EXPECT_EQ(FormatLogTime(0), "1970-01-01 08:00:00");
    EXPECT_EQ(FormatLogTime(kLeapEvening), "2016-03-01 00:00:00");
    EXPECT_EQ(FormatLogTime(1420041600), "2015-01-01 00:00:00");  // 2014-12-31 16:00:00 UTC
}

TEST_F(LogTest, WritesExactLinesInTheDailyFileOfTheMonthFolder)
{
    CountingSink sink;
    LogInit("lobby", 1, LOG_DEBUG, &sink);
    Log(LOG_INFO, "CMainDlg::OnInitDialog start");
    LogFormat(LOG_ERROR, "CCoinServer::OnMsg catch error, pid = %d", 18002);
    Log(LOG_DEBUG, "失去连接");
    Log(LOG_WARN, "warned");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(File("log/2016-2/lobby_2016-02-29.log"),
              "2016-03-01 00:00:00 [INFO ] CMainDlg::OnInitDialog start\n"
              "2016-03-01 00:00:00 [ERROR] CCoinServer::OnMsg catch error, pid = 18002\n"
              "2016-03-01 00:00:00 [DEBUG] 失去连接\n"
              "2016-03-01 00:00:00 [WARN ] warned\n");
    EXPECT_EQ(sink.count, 4);
    EXPECT_EQ(sink.last, "2016-03-01 00:00:00 [WARN ] warned");
}

TEST_F(LogTest, LinesOnBothSidesOfLocalMidnightGoToTwoFiles)
{
    clock.Set(kLeapEvening + 8 * 3600 - 1);  // 23:59:59 local (UTC)
    LogInit("Update", 1, LOG_INFO, nullptr);
    Log(LOG_INFO, "before");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    clock.Advance(2);
    Log(LOG_INFO, "after");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(File("log/2016-2/Update_2016-02-29.log"), "2016-03-01 07:59:59 [INFO ] before\n");
    EXPECT_EQ(File("log/2016-3/Update_2016-03-01.log"), "2016-03-01 08:00:01 [INFO ] after\n");
}

TEST_F(LogTest, TextsAreCutAt1023Characters)
{
    LogInit("lobby", 1, LOG_INFO, nullptr);
    std::string whole(1023, 'a');
    std::string longer(1024, 'b');
    Log(LOG_INFO, whole.c_str());
    Log(LOG_INFO, longer.c_str());
    LogFormat(LOG_INFO, "%s", std::string(2000, 'c').c_str());
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    const std::string prefix = "2016-03-01 00:00:00 [INFO ] ";
    EXPECT_EQ(File("log/2016-2/lobby_2016-02-29.log"),
              prefix + whole + "\n" + prefix + std::string(1023, 'b') + "\n" + prefix + std::string(1023, 'c') + "\n");
}

TEST_F(LogTest, AFullQueueDropsTheNewestLine)
{
    BlockingSink sink;
    LogInit("lobby", 1, LOG_INFO, &sink);
    Log(LOG_INFO, "first");
    sink.WaitEntered();  // the writer holds "first"; the queue is empty
    for (size_t i = 0; i < CLogWriter::kMaxQueued; ++i)
        LogFormat(LOG_INFO, "queued %zu", i);
    Log(LOG_INFO, "dropped");
    sink.Release();
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    std::string text = File("log/2016-2/lobby_2016-02-29.log");
    EXPECT_EQ(CountLines(text), 1025);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
}

TEST_F(LogTest, SecondInitChangesNothing)
{
    LogInit("lobby", 1, LOG_ERROR, nullptr);
    LogInit("other", 0, LOG_DEBUG, nullptr);
    Log(LOG_INFO, "filtered");
    Log(LOG_ERROR, "kept");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(File("log/2016-2/lobby_2016-02-29.log"), "2016-03-01 00:00:00 [ERROR] kept\n");
    EXPECT_FALSE(folder.Exists("log/2016-2/other_2016-02-29.log"));
}

TEST_F(LogTest, LevelSevenTurnsLoggingOffAndMinusThreeLogsEverything)
{
    LogInit("off", 1, 7, nullptr);
    Log(LOG_ERROR, "never");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_FALSE(folder.Exists("log/2016-2/off_2016-02-29.log"));
    LogClose();
    LogInit("all", 1, -3, nullptr);
    Log(LOG_DEBUG, "debug");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(File("log/2016-2/all_2016-02-29.log"), "2016-03-01 00:00:00 [DEBUG] debug\n");
}

TEST_F(LogTest, StandardOutputModeNeverCallsTheSink)
{
    CountingSink sink;
    testing::internal::CaptureStdout();
    LogInit("lobby", 0, LOG_INFO, &sink);
    Log(LOG_INFO, "to stdout");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    LogClose();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2016-03-01 00:00:00 [INFO ] to stdout\n");
    EXPECT_EQ(sink.count, 0);
    EXPECT_FALSE(folder.Exists("log/2016-2/lobby_2016-02-29.log"));
}

TEST_F(LogTest, ReinitialisesAfterCloseAndIgnoresLinesInBetween)
{
    LogInit("first", 1, LOG_INFO, nullptr);
    Log(LOG_INFO, "one");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    LogClose();
    Log(LOG_INFO, "lost");
    LogInit("second", 1, LOG_INFO, nullptr);
    Log(LOG_INFO, "two");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(File("log/2016-2/first_2016-02-29.log"), "2016-03-01 00:00:00 [INFO ] one\n");
    EXPECT_EQ(File("log/2016-2/second_2016-02-29.log"), "2016-03-01 00:00:00 [INFO ] two\n");
}

TEST_F(LogTest, AnIdleWriterSleepsUntilALineComes)
{
    LogInit("lobby", 1, LOG_INFO, nullptr);
    Log(LOG_INFO, "one");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    const uint64_t before = ThreadWakeups({"logthread"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(ThreadWakeups({"logthread"}) - before, 2u) << "an idle writer keeps waking up";
    Log(LOG_INFO, "two");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(File("log/2016-2/lobby_2016-02-29.log"),
              "2016-03-01 00:00:00 [INFO ] one\n2016-03-01 00:00:00 [INFO ] two\n");
}

TEST_F(LogTest, ManyThreadsLogWithoutLosingLines)
{
    LogInit("lobby", 1, LOG_INFO, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                LogFormat(LOG_INFO, "thread %d line %d", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(CountLines(File("log/2016-2/lobby_2016-02-29.log")), 400);
}

// The console copy never waits on the file: with no log folder every line still reaches the sink,
// and the file, once it can be made, says how many lines it is missing.
TEST_F(LogTest, TheConsoleCopyGoesOnWhenTheLogFolderCannotBeMade)
{
    folder.WriteFile("log", "a file where the log folder should be");
    CountingSink sink;
    LogInit("lobby", 1, LOG_DEBUG, &sink);
    for (int i = 0; i < 3; ++i)
        LogFormat(LOG_INFO, "line %d", i);
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(sink.count, 3);
    EXPECT_EQ(sink.last, "2016-03-01 00:00:00 [INFO ] line 2");

    ASSERT_EQ(std::remove((folder.Path() + "log").c_str()), 0);
    Log(LOG_INFO, "back");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(sink.count, 4);
    EXPECT_EQ(File("log/2016-2/lobby_2016-02-29.log"),
              "2016-03-01 00:00:00 [WARN ] CLogWriter: 3 lines of the log were lost (the log file could not be "
              "written)\n"
              "2016-03-01 00:00:00 [INFO ] back\n");
}

// A full disk: the lines that could not be written are counted, and the count is the first line
// written once the disk takes lines again.
TEST_F(LogTest, LinesLostToAFullDiskAreCountedInTheFileOnceItTakesLinesAgain)
{
    CountingSink sink;
    LogInit("lobby", 1, LOG_DEBUG, &sink);
    Log(LOG_INFO, "before");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    {
        ScopedWriteFault full("lobby_2016-02-29.log");
        Log(LOG_INFO, "lost one");
        ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
        Log(LOG_INFO, "lost two");
        ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
        EXPECT_GE(full.Refused(), 2);
    }
    Log(LOG_INFO, "after");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(sink.count, 4) << "the console copy has every line";
    EXPECT_EQ(File("log/2016-2/lobby_2016-02-29.log"),
              "2016-03-01 00:00:00 [INFO ] before\n"
              "2016-03-01 00:00:00 [WARN ] CLogWriter: 2 lines of the log were lost (the log file could not be "
              "written)\n"
              "2016-03-01 00:00:00 [INFO ] after\n");
}

// A flood of lines (a server sending frames without end) fills the day's file only up to its cap:
// a mark says where lines were dropped, and the console copy still gets every line.
TEST_F(LogTest, AFloodStaysUnderTheFileCapWithAMarkWhereLinesWereDropped)
{
    constexpr uint64_t kCap = 4096;
    TheLogWriter().SetFileCap(kCap);
    CountingSink sink;
    LogInit("lobby", 1, LOG_DEBUG, &sink);
    for (int i = 0; i < 300; ++i)
        LogFormat(LOG_INFO, "player list of room %d refused: page %d", i, i);
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    LogClose();
    TheLogWriter().SetFileCap(CLogWriter::kMaxFileBytes);
    const std::string text = File("log/2016-2/lobby_2016-02-29.log");
    const std::string mark =
        "2016-03-01 00:00:00 [WARN ] CLogWriter: the log file reached 4096 bytes; the lines after this one are "
        "dropped\n";
    EXPECT_LE(text.size(), kCap);
    EXPECT_GT(text.size(), kCap - 400) << "the cap is used up to the mark";
    ASSERT_GE(text.size(), mark.size());
    EXPECT_EQ(text.substr(text.size() - mark.size()), mark);
    EXPECT_EQ(sink.count, 300);
}

// Repeats of a line in one second (a refused or unasked frame, over and over) are one line and a
// count, written before the next second's lines; different lines in between do not break the fold.
// The count, written when a later second's line comes, carries the second the repeats came in.
TEST_F(LogTest, RepeatedLinesAreFoldedIntoOneLineWithACountOfTheirSecond)
{
    CountingSink sink;
    LogInit("lobby", 1, LOG_DEBUG, &sink);
    for (int i = 0; i < 400; ++i) {
        Log(LOG_WARN, "unasked frame 28150 dropped");
        Log(LOG_INFO, "CCoinServer::OnMsg() PID_BAGPROP");
    }
    Log(LOG_INFO, "once");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));  // lines take the time they are written at
    clock.Advance(5);
    Log(LOG_WARN, "unasked frame 28150 dropped");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(File("log/2016-2/lobby_2016-02-29.log"),
              "2016-03-01 00:00:00 [WARN ] unasked frame 28150 dropped\n"
              "2016-03-01 00:00:00 [INFO ] CCoinServer::OnMsg() PID_BAGPROP\n"
              "2016-03-01 00:00:00 [INFO ] once\n"
              "2016-03-01 00:00:00 [WARN ] CLogWriter: the line \"unasked frame 28150 dropped\" came 399 more times\n"
              "2016-03-01 00:00:00 [INFO ] CLogWriter: the line \"CCoinServer::OnMsg() PID_BAGPROP\" came 399 more "
              "times\n"
              "2016-03-01 00:00:05 [WARN ] unasked frame 28150 dropped\n");
    EXPECT_EQ(sink.count, 802) << "the console copy has every line";
}

namespace {

void LogInAnExitHook()
{
    Log(LOG_INFO, "a line after the log ended");
}

}  // namespace

// A thread still logging as the process exits (one the exit cut short, as a link's dispatcher
// was) and an exit hook that runs after the log's own end find the log ended: their lines go
// nowhere and touch nothing the exit took down.
TEST(LogAtExit, LinesAfterTheLogsEndTouchNothingTheExitTookDown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempProgramFolder folder;
    EXPECT_EXIT(
        {
            std::atexit(&LogInAnExitHook);  // before the log exists: it runs after the log's end
            LogInit("exit", 1, LOG_DEBUG, nullptr);
            std::thread([] {
                for (int i = 0;; ++i)
                    LogFormat(LOG_DEBUG, "line %d", i);
            }).detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
