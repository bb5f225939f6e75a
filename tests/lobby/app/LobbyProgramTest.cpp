// The Lobby program from a fixture program folder: a clean run ended by a signal, and a crash report.
#include "LobbyFixture.h"

#include "tests/support/SanitizerSettings.h"
#include "tests/support/ScopedRuntimeFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class LobbyProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_built = HALL_BUILT_PROGRAM_DIR;
        std::string pattern = (fs::temp_directory_path() / "hall-lobby-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        // The program's own copy, so its folder is the fixture; its libraries stay where they were built.
        fs::copy_file(m_built + "/Lobby", m_folder + "Lobby");
        lobbytest::FillProgramFolder(m_folder, m_built, true, 5, true, true);
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        fs::remove_all(m_folder);
    }

    void Start()
    {
        std::string library = "LD_LIBRARY_PATH=" + m_built;
        std::string home = "HOME=" + m_folder + "home";
        std::string runtime = "HALL_RUNTIME_DIR=" + m_runtime.Path();
        std::vector<char*> env = {library.data(), home.data(), runtime.data(),
                                  const_cast<char*>("QT_QPA_PLATFORM=offscreen")};
        for (char** e = environ; *e; ++e)
            if (IsSanitizerSetting(*e))
                env.push_back(*e);
        env.push_back(nullptr);
        std::string program = m_folder + "Lobby";
        char* argv[] = {program.data(), nullptr};
        ASSERT_EQ(posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, env.data()), 0);
    }
    // Waits up to a minute for the text in the logs.
    // True once the program's UI thread has slept for half a second at a stretch: it waits in
    // its window loop, done with the work of showing the main window (its web pages).
    bool WaitUiThreadIdle()
    {
        const std::string stat = "/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(m_pid) + "/stat";
        int asleep = 0;
        for (int i = 0; i < 400 && asleep < 10; ++i) {
            std::ifstream file(stat);
            std::string line;
            std::getline(file, line);
            const size_t close = line.rfind(')');
            asleep = close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S' ? asleep + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return asleep >= 10;
    }
    bool WaitForLog(const std::string& text)
    {
        for (int i = 0; i < 600; ++i) {
            if (lobbytest::ReadLogs(m_folder).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
        return status;
    }

    ScopedRuntimeFolder m_runtime;
    std::string m_built;
    std::string m_folder;
    pid_t m_pid = 0;
};

TEST_F(LobbyProgramTest, StartsWithThePackagesAndEndsCleanlyOnSigterm)
{
    Start();
    ASSERT_TRUE(WaitForLog(lobbytest::kLotteryLine));
    EXPECT_NE(lobbytest::ReadLogs(m_folder).find(lobbytest::kObjectLine), std::string::npos);
    kill(m_pid, SIGTERM);
    int status = Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::is_empty(m_folder + "crash")) << "nothing crashed";
}

TEST_F(LobbyProgramTest, AFaultOnTheUiThreadWritesAReportAndEndsWithTheSignal)
{
    Start();
    ASSERT_TRUE(WaitForLog(lobbytest::kLotteryLine));
    ASSERT_TRUE(WaitUiThreadIdle());
    syscall(SYS_tgkill, m_pid, m_pid, SIGSEGV); // the UI thread faults inside the main window's loop
    int status = Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(m_folder + "crash"))
        reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    std::string trace = lobbytest::Read((reports[0] / "backtrace.txt").string());
    EXPECT_NE(trace.find("(faulted: SIGSEGV)"), std::string::npos) << trace;
    EXPECT_NE(trace.find("9CLobbyApp12InitInstance"), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"logthread\""), std::string::npos) << "every thread is traced";
    std::string report = lobbytest::Read((reports[0] / "report.txt").string());
    EXPECT_NE(report.find("version: 1.0.0"), std::string::npos) << report;
    EXPECT_NE(report.find("StringTable File: stringtable.dat\n"), std::string::npos);
    EXPECT_NE(report.find("Game List: 7.gl (missing)"), std::string::npos);
    EXPECT_NE(report.find("lottery loaded"), std::string::npos) << "the last log lines";
    EXPECT_TRUE(fs::exists(reports[0] / "stringtable.dat"));
}

} // namespace
