// The crash sender beside a child program: a crash is posted to the receiver and the program
// started again once, a second crash soon after only reported; an orderly end lets it go.
#include "tests/support/FileFault.h"
#include "tools/crashrecv/CrashReceiver.h"
#include "tools/testkit/EventDeadline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WaitFor(const fs::path& path, int ms)
{
    return WaitUntil([&] { return fs::exists(path); }, ms, 20);
}

class CrashSenderTest : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 60000;

    void SetUp() override
    {
        // Whatever the helpers start comes back to this process when its parent ends, so the
        // test sees every process of the run end.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        std::string pattern = (fs::temp_directory_path() / "hall-sender-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override
    {
        EndWhatIsLeft();
        m_receiver.Stop();
        fs::remove_all(m_root);
    }

    // Ends every process of the run still there (after a failure): each comes back to this one
    // when its parent ends, so its children are all of them in turn.
    static void EndWhatIsLeft()
    {
        const std::string self = std::to_string(getpid());
        for (int round = 0; round < 1000; ++round) {
            bool any = false;
            for (const auto& entry : fs::directory_iterator("/proc")) {
                const std::string status = ReadText(entry.path() / "status");
                const size_t at = status.find("\nPPid:\t");
                if (at != std::string::npos && status.compare(at + 7, self.size() + 1, self + "\n") == 0) {
                    kill(static_cast<pid_t>(std::stol(entry.path().filename().string())), SIGKILL);
                    any = true;
                }
            }
            while (waitpid(-1, nullptr, WNOHANG) > 0)
                any = true;
            if (!any && waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Runs the helper with the sender settings in its environment; its wait status.
    int RunHelper(const char* mode, const std::string& upload, bool restart)
    {
        std::vector<std::string> env = {"CRASH_HELPER_SENDER=" + m_sender, "CRASH_HELPER_UPLOAD=" + upload,
                                        std::string("CRASH_HELPER_RESTART=") + (restart ? "1" : "0")};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("CRASH_HELPER_", 0) != 0)
                env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string folder = (m_root / "crash").string(), log = (m_root / "lobby_test.log").string();
        char* argv[] = {const_cast<char*>(CRASH_HELPER), folder.data(), log.data(), const_cast<char*>(mode), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, CRASH_HELPER, nullptr, nullptr, argv, envp.data()) != 0)
            return -1;
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    // Waits for every process that came back to this one to end; how many ended. Fails the test
    // when one is still running after the deadline.
    int ReapDescendants()
    {
        EventDeadline deadline(kWaitMs);
        int ended = 0;
        for (;;) {
            const pid_t pid = waitpid(-1, nullptr, WNOHANG);
            if (pid > 0) {
                ++ended;
                continue;
            }
            if (pid < 0 && errno == ECHILD)
                return ended;
            if (deadline.Passed()) {
                ADD_FAILURE() << "a process of the run is still there";
                return ended;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The local report folders, oldest first.
    std::vector<fs::path> Reports() const
    {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_root / "crash", error))
            found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    // A copy of the sender (and the library beside it) in a folder of its own, which then holds its
    // log; the helper's runs use it from now on.
    fs::path CopySender()
    {
        const fs::path program = m_root / "program";
        fs::create_directories(program);
        for (const char* file : {"CrashSender", "libhall_foundation.so"})
            fs::copy_file(fs::path(CRASH_SENDER).parent_path() / file, program / file);
        m_sender = (program / "CrashSender").string();
        return program;
    }

    // What the sender's log (in its folder's log folder) holds.
    static std::string SenderLog(const fs::path& program)
    {
        std::string log;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(program / "log", error))
            if (entry.is_regular_file())
                log += ReadText(entry.path());
        return log;
    }

    // Runs the sender alone, as if a program of reports in root had crashed and sent the message;
    // its wait status, once it has ended.
    int RunSender(const fs::path& root, const std::string& message)
    {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return -1;
        // The program it watches is not its parent: it counts as gone once the socket closes.
        const std::string address = m_receiver.Address(), folder = root.string();
        const char* argv[] = {m_sender.c_str(), "--report-fd",  "3",        "--program-pid", "1",
                              "--report-root",  folder.c_str(), "--upload", address.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
        pid_t sender = 0;
        const bool started = posix_spawn(&sender, m_sender.c_str(), &actions, nullptr, const_cast<char**>(argv),
                                         environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pair[1]);
        if (started)
            send(pair[0], message.data(), message.size(), MSG_NOSIGNAL);
        close(pair[0]);
        int status = -1;
        EventDeadline deadline;
        while (started && waitpid(sender, &status, WNOHANG) == 0 && !deadline.Passed())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return status;
    }

    void StartReceiver()
    {
        std::string error;
        ASSERT_TRUE(m_receiver.Start({(m_root / "received").string(), 0, {}}, &error)) << error;
    }

    fs::path m_root;
    std::string m_sender = CRASH_SENDER;
    crashrecv::CrashReceiver m_receiver;
};

TEST_F(CrashSenderTest, ACrashIsPostedAndTheProgramStartedAgainOnceThenOnlyReported)
{
    StartReceiver();
    const int status = RunHelper("segv", m_receiver.Address(), true);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV) << "the program still ends with its signal";

    // The run started again crashes at once: its report is posted, and nothing more is started.
    ASSERT_TRUE(m_receiver.WaitReports(2, kWaitMs)) << m_receiver.Reports().size();
    const std::vector<fs::path> reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    for (const fs::path& report : reports)
        ASSERT_TRUE(WaitFor(report / "delivery.txt", kWaitMs)) << report;
    const std::string first = ReadText(reports[0] / "delivery.txt");
    const std::string second = ReadText(reports[1] / "delivery.txt");
    EXPECT_NE(first.find("restart: started again as process "), std::string::npos) << first;
    EXPECT_NE(second.find("restart: not started again: it had been started again after a crash less than 300 s before"),
              std::string::npos)
        << second;
    for (const std::string& note : {first, second})
        EXPECT_NE(note.find("upload: sent, the server answered 200\n"), std::string::npos) << note;
    EXPECT_EQ(ReapDescendants(), 3) << "the first run's sender, the second run and its sender";

    // Each report arrived as it was copied: the report, the traces and the attached log.
    const std::vector<std::string> received = m_receiver.Reports();
    ASSERT_EQ(received.size(), 2u);
    for (size_t i = 0; i < reports.size(); ++i) {
        const fs::path arrived = received[i];
        EXPECT_EQ(arrived.filename(), reports[i].filename());
        for (const char* file : {"report.txt", "backtrace.txt", "lobby_test.log"})
            EXPECT_EQ(ReadText(arrived / file), ReadText(reports[i] / file)) << file;
        EXPECT_NE(ReadText(arrived / "report.txt").find("signal: 11 (SIGSEGV)"), std::string::npos);
        EXPECT_FALSE(fs::exists(arrived / "damaged.txt")) << "every part came out whole";
    }
}

// A full disk under one part of the report: the report and the traces are written before the
// attachments take the room left, and what is posted says which part is cut, or missing when the
// disk took none of it (its empty file is not left to pass for the part).
TEST_F(CrashSenderTest, APartTheDiskDidNotTakeIsMarkedInWhatIsPosted)
{
    StartReceiver();
    for (const bool once : {true, false}) {
        for (const char* part : {"report.txt", "backtrace.txt", "lobby_test.log"}) {
            SCOPED_TRACE(std::string(part) + (once ? ": its first write fails" : ": every write fails"));
            FileFault full;
            full.fault = "ENOSPC";
            full.path = part;
            full.program = "crash_helper";
            if (once) {
                full.once = (m_root / "strike").string();
                std::ofstream(full.once) << "once";
            }
            const size_t before = m_receiver.Reports().size();
            int status = 0;
            {
                const ScopedFileFault fault(full);
                status = RunHelper("abort", m_receiver.Address(), false);
            }
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            ASSERT_TRUE(m_receiver.WaitReports(before + 1, kWaitMs));
            EXPECT_EQ(ReapDescendants(), 1) << "the sender ends";
            const fs::path arrived = m_receiver.Reports().back();
            const std::string line = std::string(part) +
                (once ? ": cut (the disk did not take all of it)\n" : ": missing (the disk took none of it)\n");
            EXPECT_EQ(ReadText(arrived / "damaged.txt"), line);
            const fs::path local = m_root / "crash" / arrived.filename();
            ASSERT_TRUE(WaitFor(local / "delivery.txt", kWaitMs));
            EXPECT_NE(ReadText(local / "delivery.txt").find("damaged parts:\n" + line), std::string::npos);
            EXPECT_EQ(fs::exists(local / part), once) << "an empty part is not left";
            EXPECT_EQ(fs::exists(arrived / part), once) << "nor posted";
            if (once) {
                EXPECT_GT(fs::file_size(local / part), 0u);
            }
            for (const char* whole : {"report.txt", "backtrace.txt"}) {
                if (std::string(whole) != part) {
                    EXPECT_GT(fs::file_size(local / whole), 0u) << whole;
                }
            }
        }
    }
}

TEST_F(CrashSenderTest, AnUnreachableServerLeavesTheReportWithItsReason)
{
    // A port nothing listens on: the receiver is started and stopped again.
    StartReceiver();
    const std::string address = m_receiver.Address();
    m_receiver.Stop();
    const int status = RunHelper("abort", address, false);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::vector<fs::path> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(WaitFor(reports[0] / "delivery.txt", kWaitMs));
    const std::string note = ReadText(reports[0] / "delivery.txt");
    EXPECT_EQ(note.rfind("upload: failed: ", 0), 0u) << note;
    EXPECT_EQ(note.find("restart:"), std::string::npos) << "not asked to";
    EXPECT_NE(ReadText(reports[0] / "backtrace.txt").find("(faulted: SIGABRT)"), std::string::npos);
    EXPECT_EQ(ReapDescendants(), 1) << "the sender ends";
}

// A full disk under the delivery note: no empty or half note is left in the report, and the sender
// says in its own log what it could not write.
TEST_F(CrashSenderTest, ADeliveryNoteThatCannotBeWrittenLeavesNoneAndIsLogged)
{
    const fs::path program = CopySender();
    StartReceiver();
    FileFault full;
    full.fault = "ENOSPC";
    full.path = "delivery.txt";
    full.program = "CrashSender";
    int status = 0;
    {
        const ScopedFileFault fault(full);
        status = RunHelper("abort", m_receiver.Address(), false);
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(ReapDescendants(), 1) << "the sender ends";
    const std::vector<fs::path> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(fs::exists(reports[0] / "delivery.txt")) << ReadText(reports[0] / "delivery.txt").size() << " bytes";
    const std::string log = SenderLog(program);
    EXPECT_NE(log.find("delivery.txt not written (write: No space left on device)"), std::string::npos) << log;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(reports[0]))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(
        std::count_if(left.begin(), left.end(), [](const std::string& name) { return name.rfind("delivery", 0) == 0; }),
        0)
        << "no temporary is left";
}

// The sender takes from a crashed program's message only what its reporter makes: a report folder
// directly inside the report root (by no other name, never through a link), and in it the regular
// files the message names. Anything else is neither posted nor written to, and its log says why.
TEST_F(CrashSenderTest, OnlyTheNamedFilesOfAReportFolderOfItsOwnArePosted)
{
    const fs::path program = CopySender();
    StartReceiver();
    const fs::path root = m_root / "crash", report = root / "20260101-000000-1";
    fs::create_directories(report);
    std::ofstream(report / "report.txt") << "the report";
    std::ofstream(report / "planted.txt") << "not the reporter's";
    std::ofstream(m_root / "secret.txt") << "secret";
    fs::create_symlink(m_root / "secret.txt", report / "link.log");
    fs::create_directories(m_root / "outside");
    std::ofstream(m_root / "outside" / "report.txt") << "elsewhere";
    fs::create_directory_symlink(m_root / "outside", root / "20260101-000000-2");

    const struct {
        const char* what;
        std::string message;
        const char* log;  // null: posted
    } cases[] = {
        {"the named files of its folder",
         "folder\t20260101-000000-1\nfile\treport.txt\nfile\tlink.log\nfile\t../secret.txt\nend\n", nullptr},
        {"the folder above the root", "folder\t..\nfile\tsecret.txt\nend\n", "named no report folder of its own"},
        {"a folder elsewhere", "folder\t" + (m_root / "outside").string() + "\nfile\treport.txt\nend\n",
         "named no report folder of its own"},
        {"a link to a folder elsewhere", "folder\t20260101-000000-2\nfile\treport.txt\nend\n", "cannot be opened"},
        {"a message cut short", "folder\t20260101-000000-1\nfile\treport.txt\n", "message was not whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = m_receiver.Reports().size();
        const int status = RunSender(root, c.message);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::vector<std::string> received = m_receiver.Reports();
        if (c.log) {
            EXPECT_EQ(received.size(), before) << "nothing is posted";
            EXPECT_NE(SenderLog(program).find(c.log), std::string::npos) << SenderLog(program);
            continue;
        }
        ASSERT_EQ(received.size(), before + 1);
        std::vector<std::string> arrived;
        for (const auto& entry : fs::directory_iterator(received.back()))
            arrived.push_back(entry.path().filename().string());
        std::sort(arrived.begin(), arrived.end());
        EXPECT_EQ(arrived, (std::vector<std::string>{"damaged.txt", "report.txt"}));
        EXPECT_EQ(ReadText(fs::path(received.back()) / "damaged.txt"),
                  "link.log: missing (not a file of the report)\n../secret.txt: missing (not a file of the report)\n");
        EXPECT_EQ(ReadText(report / "delivery.txt"), "upload: sent, the server answered 200\n");
    }
    // Nothing was written outside the report folder.
    for (const fs::path& folder : {m_root, root, m_root / "outside"})
        EXPECT_FALSE(fs::exists(folder / "delivery.txt")) << folder;
}

TEST_F(CrashSenderTest, AnOrderlyEndLetsTheSenderGoWithoutPostingOrStarting)
{
    StartReceiver();
    const int status = RunHelper("exit", m_receiver.Address(), true);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReapDescendants(), 1) << "the sender ends with the program";
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(m_receiver.Reports().empty());
}

}  // namespace
