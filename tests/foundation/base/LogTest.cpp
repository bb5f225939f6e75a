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
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Keeps every line it is given, as a console would show them.
class ConsoleSink : public ILogSink {
public:
    void OnLogLine(const char* line) override { text += std::string(line) + "\n"; }
    std::string text;
};

int CountLines(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The mark a writer leaves where the day's allowance of the folder refused its lines.
std::string CapMark(const std::string& time, uint64_t cap)
{
    return time + " [WARN ] CLogWriter: the logs of this folder reached " + std::to_string(cap) +
        " bytes today; the lines after this one are dropped, but for those that say a program started or why it "
        "ends\n";
}

// Restores the day's allowance of the global writer for the tests after.
struct ScopedDayCap {
    explicit ScopedDayCap(uint64_t bytes) { TheLogWriter().SetDayCap(bytes); }
    ~ScopedDayCap()
    {
        LogClose();
        TheLogWriter().SetDayCap(CLogWriter::kDayBytes);
    }
};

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
    Log(LOG_WARN | LOG_KEEP, "a line that says why the program ends");  // has room of its own
    sink.Release();
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    std::string text = File("log/2016-2/lobby_2016-02-29.log");
    EXPECT_EQ(CountLines(text), 1026);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_TRUE(EndsWith(text, "[WARN ] a line that says why the program ends\n"));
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

// A flood of lines (a server sending frames without end) fills the day's allowance of the log
// folder, the console copy included: both get the same lines up to a mark that says where lines
// were dropped, and the next day has an allowance of its own.
TEST_F(LogTest, TheFileAndTheConsoleCopyTogetherStayWithinTheDaysAllowance)
{
    constexpr uint64_t kCap = 4096;
    ScopedDayCap cap(kCap);
    ConsoleSink sink;
    LogInit("lobby", 1, LOG_DEBUG, &sink);
    for (int i = 0; i < 300; ++i)
        LogFormat(LOG_INFO, "player list of room %d refused: page %d", i, i);
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    const std::string text = File("log/2016-2/lobby_2016-02-29.log");
    const std::string mark = CapMark("2016-03-01 00:00:00", kCap);
    EXPECT_EQ(sink.text, text) << "the console shows what the file holds";
    ASSERT_TRUE(EndsWith(text, mark));
    const uint64_t lines = text.size() - mark.size();
    EXPECT_LE(2 * lines, kCap) << "the file's lines and their console copies";
    EXPECT_GT(2 * lines, kCap - 200) << "the allowance is used up to the mark";

    clock.Advance(24 * 3600);
    Log(LOG_INFO, "the next day");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(File("log/2016-3/lobby_2016-03-01.log"), "2016-03-02 00:00:00 [INFO ] the next day\n");
}

// Repeats of a line in one second (a refused or unasked frame, over and over) are one line and a
// count, in the file and on the console alike; different lines in between do not break the fold.
// The count, written when a later second's line comes, carries the second the repeats came in.
TEST_F(LogTest, RepeatedLinesAreFoldedIntoOneLineWithACountOfTheirSecond)
{
    ConsoleSink sink;
    LogInit("lobby", 1, LOG_DEBUG, &sink);
    for (int i = 0; i < 400; ++i) {
        Log(LOG_WARN, "unasked frame 28150 dropped");
        Log(LOG_INFO, "CCoinServer::OnMsg() PID_BAGPROP");
    }
    Log(LOG_INFO, "once");
    // Waiting for the writer also has the counts so far said: a caller finds every line it logged.
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    const std::string second0 =
        "2016-03-01 00:00:00 [WARN ] unasked frame 28150 dropped\n"
        "2016-03-01 00:00:00 [INFO ] CCoinServer::OnMsg() PID_BAGPROP\n"
        "2016-03-01 00:00:00 [INFO ] once\n"
        "2016-03-01 00:00:00 [WARN ] CLogWriter: the line \"unasked frame 28150 dropped\" came 399 more times\n"
        "2016-03-01 00:00:00 [INFO ] CLogWriter: the line \"CCoinServer::OnMsg() PID_BAGPROP\" came 399 more "
        "times\n";
    EXPECT_EQ(File("log/2016-2/lobby_2016-02-29.log"), second0);
    for (int i = 0; i < 3; ++i)
        Log(LOG_WARN, "unasked frame 28150 dropped");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));  // lines take the time they are written at
    clock.Advance(5);
    Log(LOG_WARN, "unasked frame 28150 dropped");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    const std::string expected = second0 +
        "2016-03-01 00:00:00 [WARN ] unasked frame 28150 dropped\n"
        "2016-03-01 00:00:00 [WARN ] CLogWriter: the line \"unasked frame 28150 dropped\" came 2 more times\n"
        "2016-03-01 00:00:05 [WARN ] unasked frame 28150 dropped\n";
    EXPECT_EQ(File("log/2016-2/lobby_2016-02-29.log"), expected);
    EXPECT_EQ(sink.text, expected);
}

// Two programs logging in one folder at once (two lobbies, a lobby and its updater) share the
// day's allowance: together they stay within it, each file says where its lines were dropped, and
// the folder's count, once both have stopped, is what their files hold.
TEST_F(LogTest, WritersInOneFolderShareTheDaysAllowance)
{
    constexpr uint64_t kCap = 8192;
    std::vector<std::unique_ptr<CLogWriter>> writers;
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        writers.push_back(std::make_unique<CLogWriter>());
        writers[w]->SetDayCap(kCap);
        writers[w]->Init(("lobby_" + std::to_string(w)).c_str(), 1, LOG_DEBUG, nullptr);
    }
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < 400; ++i) {
                const std::string line = "writer " + std::to_string(w) + " line " + std::to_string(i);
                writers[w]->Write(LOG_INFO, false, line.c_str(), line.size());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->WaitIdle(kEventDeadlineMs));
        writer->Close();
    }
    const std::string mark = CapMark("2016-03-01 00:00:00", kCap);
    uint64_t lines = 0;
    uint64_t total = 0;
    for (int w = 0; w < 2; ++w) {
        const std::string text = File("log/2016-2/lobby_" + std::to_string(w) + "_2016-02-29.log");
        EXPECT_TRUE(EndsWith(text, mark)) << "writer " << w;
        lines += text.size() - mark.size();
        total += text.size();
    }
    EXPECT_LE(lines, kCap);
    EXPECT_GT(lines, kCap - 1024) << "the allowance is used";
    uint64_t count = 0;
    const int file = open((folder.Path() + "log/2016-2/" + CLogAllowance::kFileName).c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    EXPECT_EQ(pread(file, &count, sizeof count, 29 * sizeof count), static_cast<ssize_t>(sizeof count));
    close(file);
    EXPECT_EQ(count, total) << "what was taken and not written is given back";
}

// The lines that say a program started and why it ended are written past the allowance: those of
// a program that flooded it, and those of a program started once it was spent.
TEST_F(LogTest, StartAndEndLinesAreWrittenPastTheDaysAllowance)
{
    constexpr uint64_t kCap = 2048;
    ScopedDayCap cap(kCap);
    ConsoleSink sink;
    LogInit("lobby", 1, LOG_DEBUG, &sink);
    Log(LOG_INFO | LOG_KEEP, "大厅启动中....");
    for (int i = 0; i < 200; ++i)
        LogFormat(LOG_INFO, "flood %d", i);
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    clock.Advance(1);
    LogFormat(LOG_WARN | LOG_KEEP, "the lobby ends: %s", "an end signal");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    LogClose();
    const std::string lobby = File("log/2016-2/lobby_2016-02-29.log");
    EXPECT_EQ(lobby.rfind("2016-03-01 00:00:00 [INFO ] 大厅启动中....\n", 0), 0u) << lobby;
    const std::string end = CapMark("2016-03-01 00:00:00", kCap) +
        "2016-03-01 00:00:01 [WARN ] the lobby ends: an end signal\n";
    EXPECT_TRUE(EndsWith(lobby, end)) << lobby;
    EXPECT_EQ(sink.text, lobby);

    LogInit("Update", 1, LOG_DEBUG, nullptr);
    Log(LOG_INFO | LOG_KEEP, "启动更新程序");
    Log(LOG_INFO, "a line the spent allowance refuses");
    Log(LOG_DEBUG | LOG_KEEP, "the updater ends");
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    EXPECT_EQ(File("log/2016-2/Update_2016-02-29.log"),
              "2016-03-01 00:00:01 [INFO ] 启动更新程序\n" + CapMark("2016-03-01 00:00:01", kCap) +
                  "2016-03-01 00:00:01 [DEBUG] the updater ends\n");
}

// The counts' file is the writers' own: in place of a link, a fifo or a folder, the writer counts
// on its own, follows nothing and still logs.
TEST_F(LogTest, AnAllowanceFileOfAnotherKindIsLeftAlone)
{
    const std::string outside = folder.WriteFile("outside.txt", "not a log");
    const std::string counts = folder.Path() + "log/2016-2/" + CLogAllowance::kFileName;
    const std::vector<std::function<void()>> kinds = {
        [&] { ASSERT_EQ(symlink(outside.c_str(), counts.c_str()), 0); },
        [&] { ASSERT_EQ(mkfifo(counts.c_str(), 0600), 0); },
        [&] { ASSERT_EQ(mkdir(counts.c_str(), 0700), 0); },
    };
    for (size_t kind = 0; kind < kinds.size(); ++kind) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(folder.Path() + "log");
        ASSERT_TRUE(std::filesystem::create_directories(folder.Path() + "log/2016-2"));
        kinds[kind]();
        LogInit("lobby", 1, LOG_DEBUG, nullptr);
        Log(LOG_INFO, "logged");
        ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
        LogClose();
        EXPECT_EQ(File("log/2016-2/lobby_2016-02-29.log"), "2016-03-01 00:00:00 [INFO ] logged\n");
        EXPECT_EQ(File("outside.txt"), "not a log");
    }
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
