// The thread checker's settings, suppressions and report filter keep to what is not ours: a race of
// ours is reported, also under a Qt slot or against a write inside Qt, and Qt's own races are not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

// Runs the racing program with the environment the suite runs with (its TSAN_OPTIONS name the
// shipped suppressions), or with the shipped file when the test runs on its own. The program runs
// to its end past the first report, so that every report it makes is seen.
// extraOptions: settings of the checker added after the suite's.
std::string RunSlotRace(const std::string& mode, int* status, const std::string& extraOptions = "")
{
    std::string options = "suppressions=" TSAN_SUPPRESSIONS;
    if (const char* suite = std::getenv("TSAN_OPTIONS");
        suite && std::string(suite).find("suppressions=") != std::string::npos)
        options = suite;
    const std::string command = "TSAN_OPTIONS='" + options + " halt_on_error=0 " + extraOptions +
        "' " SLOT_RACE_PROGRAM " " + mode + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, got);
    *status = pclose(pipe);
    return output;
}

// The checker's reports in a program's output, each from its warning line to the next.
std::vector<std::string> Reports(const std::string& output)
{
    const std::string warning = "WARNING: ThreadSanitizer";
    std::vector<std::string> reports;
    for (size_t at = output.find(warning); at != std::string::npos;) {
        const size_t next = output.find(warning, at + warning.size());
        reports.push_back(output.substr(at, next - at));
        at = next;
    }
    return reports;
}

TEST(TsanSuppressionsTest, ARaceBetweenOurFunctionsUnderAQtSlotIsReported)
{
    int status = -1;
    const std::string report = RunSlotRace("", &status);
    ASSERT_TRUE(WIFEXITED(status)) << report;
    EXPECT_NE(WEXITSTATUS(status), 0) << report;
    EXPECT_NE(report.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << report;
    EXPECT_NE(report.find("CountFromTheSlot"), std::string::npos) << report;
    EXPECT_NE(report.find("CountFromTheThread"), std::string::npos) << report;
    // The slot's side runs under Qt's event loop: Qt's frame is in the report and did not hide it.
    EXPECT_NE(report.find("libQt6Core.so"), std::string::npos) << report;
    // Every report is of our race (one per access of it): the races among Qt's own threads on a real
    // display (its D-Bus thread and the UI thread, through Qt's locks the checker cannot see) are not.
    for (const std::string& one : Reports(report))
        EXPECT_NE(one.find("CountFromTheSlot"), std::string::npos) << one;
}

// The write happens inside Qt's own code (not built for the checker), the read in ours: no setting
// may drop the accesses a Qt library makes through the C library's functions.
TEST(TsanSuppressionsTest, ARaceWithAWriteInsideQtIsReported)
{
    int status = -1;
    const std::string report = RunSlotRace("--bytes", &status);
    ASSERT_TRUE(WIFEXITED(status)) << report;
    EXPECT_NE(WEXITSTATUS(status), 0) << report;
    EXPECT_NE(report.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << report;
    EXPECT_NE(report.find("ReadTheBytes"), std::string::npos) << report;
    // The write is Qt's own: its stack tops in Qt's function.
    EXPECT_NE(report.find("QByteArray::fill"), std::string::npos) << report;
}

// Reports the filter must keep although a library's frame or no frame at all tops one of their
// stacks.
TEST(TsanSuppressionsTest, ReportsOfOursWithoutOurFrameOnTopAreReported)
{
    struct Case {
        const char* mode;
        const char* options;
        const char* warning;
        std::vector<const char*> names;  // in the report
    };
    const Case cases[] = {
        // The first write is older than the checker's default history: restored with the settings
        // the programs start with,
        {"--old-access", "", "WARNING: ThreadSanitizer: data race", {"WriteTheGlobalSecond", "WriteTheGlobalFirst"}},
        // and kept when its stack cannot be restored.
        {"--old-access", "history_size=0", "WARNING: ThreadSanitizer: data race", {"WriteTheGlobalSecond"}},
        // The allocation is the C library's, inside the function our handler called.
        {"--signal",
         "",
         "WARNING: ThreadSanitizer: signal-unsafe call inside of a signal",
         {"AllocateInASignalHandler"}},
        // A thread our code started, by the C library's call, and never joined.
        {"--leak", "", "WARNING: ThreadSanitizer: thread leak", {"LeakAThread"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.options);
        int status = -1;
        const std::string report = RunSlotRace(c.mode, &status, c.options);
        ASSERT_TRUE(WIFEXITED(status)) << report;
        EXPECT_NE(WEXITSTATUS(status), 0) << report;
        EXPECT_NE(report.find(c.warning), std::string::npos) << report;
        for (const char* name : c.names)
            EXPECT_NE(report.find(name), std::string::npos) << name << "\n" << report;
    }
}

}  // namespace
