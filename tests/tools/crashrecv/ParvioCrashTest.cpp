// The Parvio program installed in the hall's game folder, crashed by a signal: its report is posted
// with the hall's crash sender to the address of the hall's string table, and it is not started
// again (the game client's reporter does not restart). A program folder whose path holds a tab or
// a line end gets its own report posted, and nothing is read or written beside it.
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

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of a folder's entries.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// Waits for the condition with a deadline a loaded machine lengthens; its last value.
template <class Condition> bool WaitUntil(Condition condition)
{
    EventDeadline deadline;
    while (!condition()) {
        if (deadline.Passed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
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

    // The program folder as the build lays it out: the sender and the string table beside the game
    // folder, which holds the game client.
    void Install(const fs::path& hall)
    {
        fs::create_directories(hall / "game");
        fs::copy_file(std::string(HALL_DIR) + "/CrashSender", hall / "CrashSender");
        fs::copy_file(std::string(HALL_DIR) + "/game/Parvio", hall / "game" / "Parvio");
        std::ofstream(hall / "stringtable.dat")
            << "config = { crashreport = { upload = \"" << m_receiver.Address() << "\" } }\n";
    }

    bool Start(const fs::path& hall, const std::string& commandLine)
    {
        const std::string folder = (hall / "game").string() + "/";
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
        const std::string errors = (m_root / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        const bool started = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return started;
    }
    // True once a log file of the game client holds the text.
    static bool WaitLog(const fs::path& hall, const std::string& text)
    {
        return WaitUntil([&] {
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(hall / "game" / "log", error);
                 it != fs::recursive_directory_iterator(); ++it)
                if (it->is_regular_file() && Contents(it->path()).find(text) != std::string::npos)
                    return true;
            return false;
        });
    }

    fs::path m_root;
    crashrecv::CrashReceiver m_receiver;
    pid_t m_pid = 0;
};

// In each case a folder "hall" beside the program folder holds a file of its own: a report path
// split at its tab or line end would name that folder.
TEST_F(ParvioCrashTest, ACrashOfTheGameClientIsPostedAndItIsNotStartedAgain)
{
    const struct {
        const char* what;
        const char* folder;
    } cases[] = {
        {"a plain folder", "hallcopy"}, {"a tab in the path", "hall\tcopy"}, {"a line end in the path", "hall\ncopy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path place = m_root / c.what, hall = place / c.folder, beside = place / "hall";
        Install(hall);
        fs::create_directories(beside);
        std::ofstream(beside / "secret.txt") << "not the report's";
        const std::set<std::string> besideBefore = Names(beside);
        const size_t before = m_receiver.Reports().size();

        // A command line it cannot read: it shows the box and waits for the player, reporter installed.
        ASSERT_TRUE(Start(hall, "1'2"));
        ASSERT_TRUE(WaitLog(hall, "无法识别的命令行: 1'2")) << Contents(m_root / "stderr.txt");
        syscall(SYS_tgkill, m_pid, m_pid, SIGSEGV);
        int status = 0;
        ASSERT_EQ(waitpid(m_pid, &status, 0), m_pid);
        m_pid = 0;
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);

        ASSERT_TRUE(WaitUntil([&] { return m_receiver.Reports().size() > before; }));
        const std::vector<std::string> received = m_receiver.Reports();
        ASSERT_EQ(received.size(), before + 1);
        const std::set<std::string> reports = Names(hall / "game" / "crash");
        ASSERT_EQ(reports.size(), 1u);
        const fs::path report = hall / "game" / "crash" / *reports.begin();

        // Once the sender is done (its delivery note is in the report folder): only the report's
        // own files arrived, as they were written, and nothing was written elsewhere.
        const fs::path note = report / "delivery.txt";
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(note); }));
        EXPECT_EQ(Contents(note), "upload: sent, the server answered 200\n") << "posted, and nothing started";
        const fs::path arrived = received.back();
        EXPECT_EQ(arrived.filename(), report.filename());
        std::set<std::string> own = Names(report);
        own.erase("delivery.txt");
        EXPECT_EQ(Names(arrived), own);
        for (const std::string& name : own)
            EXPECT_EQ(Contents(arrived / name), Contents(report / name)) << name;
        const std::string text = Contents(arrived / "report.txt");
        EXPECT_NE(text.find("program: 游戏客户端\n"), std::string::npos) << text;
        EXPECT_NE(text.find("signal: 11 (SIGSEGV)"), std::string::npos) << text;
        EXPECT_EQ(Names(beside), besideBefore);
        std::vector<fs::path> notes;
        for (const auto& entry : fs::recursive_directory_iterator(place))
            if (entry.path().filename() == "delivery.txt")
                notes.push_back(entry.path());
        EXPECT_EQ(notes, std::vector<fs::path>{note});
    }
}

}  // namespace
