// The Parvio program installed in the hall's game folder, crashed by a signal: its report is posted
// with the hall's crash sender to the address of the hall's string table, and it is not started
// again (the game client's reporter does not restart).
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/SanitizerSettings.h"
#include "tools/testkit/SessionBus.h"
#include "tools/crashrecv/CrashReceiver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 60000;

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ParvioCrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "hall-parviocrash-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::string error;
        ASSERT_TRUE(m_receiver.Start({(m_root / "received").string(), 0, {}}, &error)) << error;
        // The program folder as the build lays it out: the sender and the string table beside the
        // game folder, which holds the game client.
        fs::create_directories(m_root / "hall" / "game");
        fs::copy_file(std::string(HALL_DIR) + "/CrashSender", m_root / "hall" / "CrashSender");
        fs::copy_file(std::string(HALL_DIR) + "/game/Parvio", m_root / "hall" / "game" / "Parvio");
        std::ofstream(m_root / "hall" / "stringtable.dat")
            << "config = { crashreport = { upload = \"" << m_receiver.Address() << "\" } }\n";
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_receiver.Stop();
        if (!HasFailure())
            fs::remove_all(m_root);
    }

    bool Start(const std::string& commandLine)
    {
        const std::string folder = (m_root / "hall" / "game").string() + "/";
        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy",
                                        std::string("LD_LIBRARY_PATH=") + HALL_DIR, "HOME=" + folder, kNoSessionBus};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("PATH=", 0) == 0 || IsSanitizerSetting(*e))
                env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = folder + "Parvio", line = commandLine;
        char* argv[] = {program.data(), line.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errors = folder + "stderr.txt";
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        const bool started = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return started;
    }
    // True once a log file of the game client holds the text, waiting at most kWaitMs.
    bool WaitLog(const std::string& text) const
    {
        EventDeadline deadline(kWaitMs);
        do {
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(m_root / "hall" / "game" / "log", error);
                 it != fs::recursive_directory_iterator(); ++it)
                if (it->is_regular_file() && Contents(it->path()).find(text) != std::string::npos)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (!deadline.Passed());
        return false;
    }

    fs::path m_root;
    crashrecv::CrashReceiver m_receiver;
    pid_t m_pid = 0;
};

TEST_F(ParvioCrashTest, ACrashOfTheGameClientIsPostedAndItIsNotStartedAgain)
{
    // A command line it cannot read: it shows the box and waits for the player, reporter installed.
    ASSERT_TRUE(Start("1'2"));
    ASSERT_TRUE(WaitLog("无法识别的命令行: 1'2")) << Contents(m_root / "hall" / "game" / "stderr.txt");
    syscall(SYS_tgkill, m_pid, m_pid, SIGSEGV);
    int status = 0;
    ASSERT_EQ(waitpid(m_pid, &status, 0), m_pid);
    m_pid = 0;
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    ASSERT_TRUE(m_receiver.WaitReports(1, kWaitMs));
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(m_root / "hall" / "game" / "crash"))
        reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    const fs::path note = reports[0] / "delivery.txt";
    WaitUntil([&] { return fs::exists(note); }, kWaitMs, 20);
    EXPECT_EQ(Contents(note), "upload: sent, the server answered 200\n") << "posted, and nothing started";
    const fs::path received = m_receiver.Reports()[0];
    EXPECT_EQ(received.filename(), reports[0].filename());
    const std::string report = Contents(received / "report.txt");
    EXPECT_NE(report.find("program: 游戏客户端\n"), std::string::npos) << report;
    EXPECT_NE(report.find("signal: 11 (SIGSEGV)"), std::string::npos) << report;
    EXPECT_EQ(Contents(received / "backtrace.txt"), Contents(reports[0] / "backtrace.txt"));
}

}  // namespace
