// The thread checker's suppressions keep to Qt's own frames: a race between two of our functions,
// one of them called from a Qt slot under the event loop, is still reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the racing program with the environment the suite runs with (its TSAN_OPTIONS name the
// shipped suppressions), or with the shipped file when the test runs on its own.
std::string RunSlotRace(int* status)
{
    std::string command = SLOT_RACE_PROGRAM " 2>&1";
    const char* options = std::getenv("TSAN_OPTIONS");
    if (!options || std::string(options).find("suppressions=") == std::string::npos)
        command = "TSAN_OPTIONS='halt_on_error=1 ignore_noninstrumented_modules=1 suppressions=" TSAN_SUPPRESSIONS "' " + command;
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

TEST(TsanSuppressionsTest, ARaceBetweenOurFunctionsUnderAQtSlotIsReported)
{
    int status = -1;
    const std::string report = RunSlotRace(&status);
    ASSERT_TRUE(WIFEXITED(status)) << report;
    EXPECT_NE(WEXITSTATUS(status), 0) << report;
    EXPECT_NE(report.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << report;
    EXPECT_NE(report.find("CountFromTheSlot"), std::string::npos) << report;
    EXPECT_NE(report.find("CountFromTheThread"), std::string::npos) << report;
    // The slot's side runs under Qt's event loop: Qt's frame is in the report and did not hide it.
    EXPECT_NE(report.find("libQt6Core.so"), std::string::npos) << report;
    // The one report is ours: the races of Qt's own threads on a real display are not reported.
    EXPECT_EQ(report.find("WARNING: ThreadSanitizer"), report.rfind("WARNING: ThreadSanitizer")) << report;
}

}  // namespace
