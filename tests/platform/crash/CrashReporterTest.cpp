// The crash reporter in a child program: the report folder, its traces and attachments, the exit status.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing trace or report shows up as
// a failed find in the tests, not as an error of its own.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test runs the helper as a child process, because the crash under test ends the process it
// happens in. The helper's log and the "crash" folder both lie under a fresh temporary root, so no
// test sees another's report.
class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the X's in place, so it needs a writable string, which
        // then holds the folder's path.
        std::string pattern = (fs::temp_directory_path() / "hall-crash-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Runs the helper and returns its wait status.
    int RunHelper(const char* mode, std::string stall = "")
    {
        // The argument list below points into these strings, so they must stay alive until the
        // spawn. The log lies beside the crash folder, not in it, which keeps it out of
        // ReportFolder's count.
        std::string folder = (m_root / "crash").string(), log = (m_root / "lobby_test.log").string();
        std::vector<char*> argv = {const_cast<char*>(CRASH_HELPER), folder.data(), log.data(), const_cast<char*>(mode)};
        // Given a path, the helper attaches that file as well; an empty one must add no argument,
        // not an empty one.
        if (!stall.empty())
            argv.push_back(stall.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // With glibc's macros -1 does not count as ended by a signal, so a failed spawn stops the
        // test at its WIFSIGNALED check.
        if (posix_spawn(&child, CRASH_HELPER, nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = 0;
        // Blocks until the helper has ended, without a time limit of its own; the report is read
        // only after that.
        waitpid(child, &status, 0);
        return status;
    }

    // The one report folder the helper wrote.
    fs::path ReportFolder()
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_root / "crash"))
            found.push_back(entry.path());
        // An ASSERT cannot be used in a function that returns a value, hence the fallback to an
        // empty path below.
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? fs::path() : found.front();
    }

    fs::path m_root;
};

TEST_F(CrashReporterTest, SegfaultWritesEveryThreadsTraceAndEndsWithTheSignal)
{
    int status = RunHelper("segv");
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    fs::path folder = ReportFolder();
    std::string trace = ReadAll(folder / "backtrace.txt");
    EXPECT_NE(trace.find("(faulted: SIGSEGV)"), std::string::npos) << trace;
    size_t faulted = trace.find("CrashInHelperFunction");
    size_t idle = trace.find("WaitInIdleWorker");
    EXPECT_NE(faulted, std::string::npos) << trace;
    EXPECT_NE(idle, std::string::npos) << trace;
    // Compares offsets in the text: the smaller one stands earlier in the trace.
    EXPECT_LT(faulted, idle) << "the faulting thread comes first";
    EXPECT_NE(trace.find("\"idleworker\""), std::string::npos) << trace;

    std::string report = ReadAll(folder / "report.txt");
    EXPECT_NE(report.find("program: crash helper"), std::string::npos) << report;
    EXPECT_NE(report.find("version: 1.0.0"), std::string::npos);
    EXPECT_NE(report.find("signal: 11 (SIGSEGV)"), std::string::npos);
    // The helper attaches a path that does not exist; the report must name it as missing, and no
    // file may appear for it.
    EXPECT_NE(report.find("StringTable File: stringtable.dat (missing)"), std::string::npos) << report;
    EXPECT_NE(report.find("line 500 of the helper's log\n"), std::string::npos) << "the last log lines";
    EXPECT_EQ(report.find("line 1 of"), std::string::npos) << "only the last lines";
    EXPECT_EQ(ReadAll(folder / "lobby_test.log"), ReadAll(m_root / "lobby_test.log"));
    EXPECT_FALSE(fs::exists(folder / "stringtable.dat"));
}

TEST_F(CrashReporterTest, AbortIsReportedWithItsOwnStatus)
{
    int status = RunHelper("abort");
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    std::string trace = ReadAll(ReportFolder() / "backtrace.txt");
    EXPECT_NE(trace.find("(faulted: SIGABRT)"), std::string::npos) << trace;
    EXPECT_NE(trace.find("CrashInHelperFunction"), std::string::npos) << trace;
}

TEST_F(CrashReporterTest, AnAttachedPipeIsSkippedInsteadOfStallingTheReport)
{
    // Opening a pipe without a writer would never return.
    std::string fifo = (m_root / "stall.fifo").string();
    // Nobody opens the pipe's other end, so a plain blocking open for reading would wait forever.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int status = RunHelper("segv", fifo);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const fs::path folder = ReportFolder();
    EXPECT_NE(ReadAll(folder / "backtrace.txt").find("WaitInIdleWorker"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "stall.fifo"));
}

TEST_F(CrashReporterTest, ThreadsThatNeverAnswerLeaveTheAttachmentsWhole)
{
    int status = RunHelper("deaf");
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const fs::path folder = ReportFolder();
    const std::string log = ReadAll(m_root / "lobby_test.log");
    // The helper's 100000 lines come to about 3 MB. Being over 2 MB shows that the log really had
    // to be cut, and keeps the subtraction below from wrapping.
    ASSERT_GT(log.size(), 2u << 20);
    // The cut is counted in bytes, 1048576 from the end, so the copy may begin in the middle of a
    // line.
    EXPECT_EQ(ReadAll(folder / "lobby_test.log"), log.substr(log.size() - (1u << 20))) << "only the last megabyte";
    const std::string trace = ReadAll(folder / "backtrace.txt");
    EXPECT_NE(trace.find("(blocks the trace signal)"), std::string::npos) << trace;
    EXPECT_NE(trace.find("WaitInIdleWorker"), std::string::npos) << trace;
}

TEST_F(CrashReporterTest, ThreadsThatCannotAnswerStillLeaveTheTraceWholeInTime)
{
    // Twelve threads that take the signal and never run its handler: each wait is bounded by the
    // clock and all of them together by a share of the report's time, so the trace is not cut.
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the thread checker turns vfork into fork, so no thread is held in one";
#endif
    int status = RunHelper("mute");
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const fs::path folder = ReportFolder();
    const std::string trace = ReadAll(folder / "backtrace.txt");
    EXPECT_NE(trace.find("(no answer)"), std::string::npos) << trace;
    EXPECT_NE(trace.find("WaitInIdleWorker"), std::string::npos) << trace;
    EXPECT_EQ(ReadAll(folder / "lobby_test.log"), ReadAll(m_root / "lobby_test.log"));
    size_t threads = 0;
    // The leading newline counts only headings at the start of a line. The helper has 14 threads:
    // main, the idle worker and twelve mute ones. A heading on the very first line would not be
    // counted, and 13 still holds.
    for (size_t at = trace.find("\nthread "); at != std::string::npos; at = trace.find("\nthread ", at + 1))
        ++threads;
    EXPECT_GE(threads, 13u) << "every thread is listed, traced or not: " << trace;
}

TEST_F(CrashReporterTest, AFaultInsideTheHeapStillGivesWholeTracesAndAttachments)
{
    // The trace names its frames without the heap, whose lock the faulted thread holds: a lookup
    // that allocated waited there until the report's time ran out.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers bring their own heap";
#endif
    int status = RunHelper("inheap");
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const fs::path folder = ReportFolder();
    const std::string trace = ReadAll(folder / "backtrace.txt");
    EXPECT_NE(trace.find("CrashInHelperFunction"), std::string::npos) << trace;
    EXPECT_NE(trace.find("WaitInIdleWorker"), std::string::npos) << trace;
    // Only the main thread and the idle worker run in this mode, and neither blocks signals, so
    // each must give its trace.
    EXPECT_EQ(trace.find("(no answer)"), std::string::npos) << trace;
    EXPECT_EQ(ReadAll(folder / "lobby_test.log"), ReadAll(m_root / "lobby_test.log"));
}

}  // namespace
