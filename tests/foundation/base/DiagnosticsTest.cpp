// The layers' own diagnostics: repeats folded with their second, bytes charged to the log
// folder's day, or to the process's own bound, and the mark where the bound ends them.
#include "foundation/base/Diagnostics.h"
#include "foundation/base/LogAllowance.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace diagnostics {

// 2016-02-29 16:00:00 UTC: already 2016-03-01 in the zone UTC+8.
constexpr int64_t kLeapEvening = 1456761600;

// A file standing for standard error or standard output.
class Capture {
public:
    Capture()
    {
        char path[] = "/tmp/hall-diagnostics-XXXXXX";
        m_fd = mkstemp(path);
        if (m_fd >= 0)
            unlink(path);
    }
    ~Capture()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Fd() const { return m_fd; }
    std::string Text() const
    {
        std::string text;
        char chunk[4096];
        for (ssize_t got; (got = pread(m_fd, chunk, sizeof chunk, static_cast<off_t>(text.size()))) > 0;)
            text.append(chunk, static_cast<size_t>(got));
        return text;
    }

private:
    int m_fd = -1;
};

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class DiagnosticsTest : public testing::Test {
protected:
    void Write(const std::string& line, Console console = Console::Error)
    {
        diagnostics.Write(line.c_str(), line.size(), console, false);
    }
    void WriteEnd(const std::string& line) { diagnostics.Write(line.c_str(), line.size(), Console::Error, true); }
    // What the counts of day 29 of February 2016 hold.
    uint64_t Counted()
    {
        uint64_t count = 0;
        const int file = open((folder.Path() + "log/2016-2/" + CLogAllowance::kFileName).c_str(), O_RDONLY);
        if (file >= 0) {
            if (pread(file, &count, sizeof count, 29 * sizeof count) != static_cast<ssize_t>(sizeof count))
                count = 0;
            close(file);
        }
        return count;
    }

    ScopedTimeZone zone{"UTC"};
    TempProgramFolder folder;
    TestClock clock{kLeapEvening};
    Capture error;
    Capture output;
    CDiagnostics diagnostics{error.Fd(), output.Fd()};
};

const char* const kLogMark = "Warning: the logs of this folder reached ";
const char* const kLoneMark = "Warning: this process wrote ";

// A connection loop makes the same lines over and over, naming connections at several addresses:
// the first of a second is written as it is, its repeats are one count line, said before the first
// line of a later second and stamped with the second they came in, on the stream the line went to.
// A line that says why the program ends is written each time. Eight lines of a second are
// counted; one that came once gives its place to a new one.
TEST_F(DiagnosticsTest, RepeatsOfASecondAreOneLineAndACountOfThatSecond)
{
    char accept[64];
    for (int i = 0; i < 500; ++i) {
        std::snprintf(accept, sizeof accept, "Info: CPacket::PT_ACCEPT, 0x%x\n", 0x5000 + 0x2340 * (i % 7));
        Write(accept);
        Write("INFO: Server SendVersion\n");
    }
    for (int i = 0; i < 3; ++i)
        Write("Lua GetList Err\n", Console::Output);
    WriteEnd("Lua panic: boom\n");
    WriteEnd("Lua panic: boom\n");
    clock.Advance(2);
    Write("Info: dispatcher thread exit\n");
    for (int i = 0; i < 7; ++i) {  // seven that repeat, then three that come once
        Write("Info: thread t" + std::to_string(i) + " is running\n");
        Write("Info: thread t" + std::to_string(i) + " is running\n");
    }
    for (int i = 7; i < 10; ++i)
        Write("Info: thread t" + std::to_string(i) + " is running\n");
    Write("Info: thread t9 is running\n");  // counted: t9 has t8's place, t8 had t7's, t7 the exit line's
    Write("Info: thread t8 is running\n");  // written again: every place holds a line that repeated
    diagnostics.SayFoldCounts();

    EXPECT_EQ(error.Text(),
              "Info: CPacket::PT_ACCEPT, 0x5000\n"
              "INFO: Server SendVersion\n"
              "Lua panic: boom\n"
              "Lua panic: boom\n"
              "Info: the line \"Info: CPacket::PT_ACCEPT, %p\" came 499 more times in the second 2016-03-01 "
              "00:00:00\n"
              "Info: the line \"INFO: Server SendVersion\" came 499 more times in the second 2016-03-01 00:00:00\n"
              "Info: dispatcher thread exit\n"
              "Info: thread t0 is running\nInfo: thread t1 is running\nInfo: thread t2 is running\n"
              "Info: thread t3 is running\nInfo: thread t4 is running\nInfo: thread t5 is running\n"
              "Info: thread t6 is running\nInfo: thread t7 is running\nInfo: thread t8 is running\n"
              "Info: thread t9 is running\nInfo: thread t8 is running\n"
              "Info: the line \"Info: thread t0 is running\" came 1 more times in the second 2016-03-01 00:00:02\n"
              "Info: the line \"Info: thread t1 is running\" came 1 more times in the second 2016-03-01 00:00:02\n"
              "Info: the line \"Info: thread t2 is running\" came 1 more times in the second 2016-03-01 00:00:02\n"
              "Info: the line \"Info: thread t3 is running\" came 1 more times in the second 2016-03-01 00:00:02\n"
              "Info: the line \"Info: thread t4 is running\" came 1 more times in the second 2016-03-01 00:00:02\n"
              "Info: the line \"Info: thread t5 is running\" came 1 more times in the second 2016-03-01 00:00:02\n"
              "Info: the line \"Info: thread t6 is running\" came 1 more times in the second 2016-03-01 00:00:02\n"
              "Info: the line \"Info: thread t9 is running\" came 1 more times in the second 2016-03-01 00:00:02\n");
    EXPECT_EQ(output.Text(),
              "Lua GetList Err\n"
              "Info: the line \"Lua GetList Err\" came 2 more times in the second 2016-03-01 00:00:00\n");
}

// The network library's threads write at once: whole lines only, and every repeat counted once.
TEST_F(DiagnosticsTest, LinesFromManyThreadsAreWholeAndEveryRepeatIsCounted)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            char accept[64];
            for (int i = 0; i < kLines; ++i) {
                std::snprintf(accept, sizeof accept, "Info: CPacket::PT_ACCEPT, 0x%x\n", 0x5000 + t * 0x100 + i);
                Write(accept);
                Write("Info: dispatcher thread exit\n");
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    diagnostics.SayFoldCounts();

    const std::string text = error.Text();
    EXPECT_EQ(Occurrences(text, "\n"), 4u) << text;
    EXPECT_EQ(Occurrences(text, "Info: dispatcher thread exit\n"), 1u) << text;
    EXPECT_NE(text.find("Info: the line \"Info: CPacket::PT_ACCEPT, %p\" came " +
                        std::to_string(kThreads * kLines - 1) + " more times in the second 2016-03-01 00:00:00\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Info: the line \"Info: dispatcher thread exit\" came " +
                        std::to_string(kThreads * kLines - 1) + " more times in the second 2016-03-01 00:00:00\n"),
              std::string::npos)
        << text;
}

// With the log open the lines take their bytes from the day's allowance of its folder, which other
// programs share: past it one mark, then only the lines that say why a program ends, from the
// reserve. Once closed, the folder's count holds what was written, the rest of the grant given back.
TEST_F(DiagnosticsTest, WithTheLogOpenLinesAreChargedToTheFoldersDayAndMarkedWhereItEnds)
{
    constexpr uint64_t kCap = 8192;
    constexpr uint64_t kLeft = 2048;  // what another program left of the day
    constexpr uint64_t kEndBytes = 1024;
    ASSERT_TRUE(std::filesystem::create_directories(folder.Path() + "log/2016-2"));
    {
        CLogAllowance other;
        ASSERT_TRUE(other.Open(folder.Path() + "log/2016-2/"));
        other.SetDay(29);
        ASSERT_TRUE(other.Charge(kCap - kLeft, kCap, false));
    }
    diagnostics.OpenLog(folder.Path() + "log/", kCap, kEndBytes);
    char line[80];
    for (int i = 0; i < 400; ++i) {
        std::snprintf(line, sizeof line, "Warning: CConnect::Connect socket连接失败 err=%d\n", i);
        Write(line);
    }
    WriteEnd("window layer: a UI-only call on another thread\n");
    diagnostics.CloseLog();

    const std::string text = error.Text();
    const size_t mark = text.find(kLogMark);
    ASSERT_NE(mark, std::string::npos) << text;
    EXPECT_EQ(Occurrences(text, kLogMark), 1u);
    EXPECT_EQ(text.rfind("Warning: CConnect::Connect socket连接失败 err=0\n"
                         "Warning: CConnect::Connect socket连接失败 err=1\n",
                         0),
              0u)
        << "the lines as they came";
    EXPECT_LE(mark, kLeft);
    EXPECT_GT(mark, kLeft - 64) << "the allowance is used up to the mark";
    EXPECT_TRUE(EndsWith(text,
                         "Warning: the logs of this folder reached 8192 bytes today; the diagnostics after this line "
                         "are dropped, but for those that say why a program ends\n"
                         "window layer: a UI-only call on another thread\n"))
        << text;
    EXPECT_EQ(Counted(), kCap - kLeft + text.size()) << "what was taken and not written is given back";

    // The next day has an allowance of its own.
    diagnostics.OpenLog(folder.Path() + "log/", kCap, kEndBytes);
    clock.Advance(24 * 3600);
    Write("Info: CPacket::PT_ACCEPT, 0x5000\n");
    EXPECT_TRUE(EndsWith(error.Text(), "\nInfo: CPacket::PT_ACCEPT, 0x5000\n"));
}

// Before its log opens (and after it closes) a process writes a small bound of its own: a flood
// then ends in one mark, the line that says why it ends still comes, and an opened log takes
// lines again.
TEST_F(DiagnosticsTest, WithoutALogAProcessWritesOnlyItsOwnSmallBound)
{
    char line[80];
    for (int i = 0; i < 5000; ++i) {
        std::snprintf(line, sizeof line, "Warning: CConnect::Connect socket连接失败 err=%d\n", i);
        Write(line);
    }
    WriteEnd("usage: CrashSender --report-fd N\n");
    std::string text = error.Text();
    EXPECT_NE(text.find(std::string(kLoneMark) + std::to_string(CDiagnostics::kLoneBytes) +
                        " bytes of diagnostics while no log counted them; the diagnostics after this line are dropped, "
                        "but for those that say why it ends\n"),
              std::string::npos);
    EXPECT_LE(text.size(), CDiagnostics::kLoneBytes + CDiagnostics::kLoneEndBytes);
    EXPECT_GT(text.size(), CDiagnostics::kLoneBytes - 64);
    EXPECT_EQ(Occurrences(text, kLoneMark), 1u);
    EXPECT_TRUE(EndsWith(text, "usage: CrashSender --report-fd N\n"));

    diagnostics.OpenLog(folder.Path() + "log/", 1 << 20, 1024);
    Write("Info: dispatcher thread exit\n");
    diagnostics.CloseLog();
    Write("Info: thread logthread is running\n");
    text = error.Text();
    EXPECT_TRUE(EndsWith(text, "usage: CrashSender --report-fd N\nInfo: dispatcher thread exit\n"))
        << "the process's own bound stays spent, its mark said once";
    EXPECT_EQ(Occurrences(text, kLoneMark), 1u);
}

}  // namespace diagnostics
