// The Lobby program on a real X display, installed with its crash sender: a crash by a signal is
// received by the development crash-report receiver and the lobby comes back once, to its login
// window; its own crash soon after is only reported (build/shots/crash).
#include "tests/fixtures/LobbyDisplayTest.h"
#include "tools/crashrecv/CrashReceiver.h"

#include <sys/syscall.h>

#include <algorithm>
#include <csignal>
#include <regex>

namespace {

using namespace lobbyx;
namespace fs = std::filesystem;

class LobbyCrashEndToEndTest : public LobbyDisplayTest {
protected:
    LobbyCrashEndToEndTest() : LobbyDisplayTest({&m_lobby}, SHOTS_ROOT "/crash") {}

    // The install as the program folder lays it out, the sender beside the lobby, and its
    // reports posted to this test's receiver.
    void SetUpLobbies() override
    {
        std::string error;
        ASSERT_TRUE(m_receiver.Start({m_lobby.Root() + "received", 0, {}}, &error)) << error;
        fs::copy_file(std::string(HALL_DIR) + "/CrashSender", m_lobby.Folder() + "CrashSender");
        const std::string path = m_lobby.Folder() + "stringtable.dat";
        const std::string table = LobbyInstall::Read(path);
        const std::regex upload("upload = \"[^\"]*\"");
        ASSERT_TRUE(std::regex_search(table, upload)) << "the default configuration names the receiver";
        const std::string address = "upload = \"" + m_receiver.Address() + "\"";
        std::ofstream(path, std::ios::binary) << std::regex_replace(table, upload, address);
        LobbyDisplayTest::SetUpLobbies();
    }
    void TearDown() override
    {
        for (pid_t restarted : m_restarted)
            if (!Gone(restarted))
                kill(restarted, SIGKILL);
        LobbyDisplayTest::TearDown();
    }

    // The local report folders, oldest first.
    std::vector<fs::path> Reports() const
    {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_lobby.Folder() + "crash", error))
            found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }
    // The report's delivery note, once the sender has written it.
    std::string DeliveryNote(const fs::path& report)
    {
        const fs::path note = report / "delivery.txt";
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(note); })) << report;
        return LobbyInstall::Read(note.string());
    }
    // A process that has ended (or only waits to be reaped).
    static bool Gone(pid_t pid)
    {
        const std::string stat = LobbyInstall::Read("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
    }
    // The UI thread faults, as a crash inside the window loop does.
    static void Crash(pid_t pid) { syscall(SYS_tgkill, pid, pid, SIGSEGV); }

    LobbyInstall m_lobby{HALL_DIR};
    crashrecv::CrashReceiver m_receiver;
    std::vector<pid_t> m_restarted;
};

TEST_F(LobbyCrashEndToEndTest, ACrashIsReceivedAndTheLobbyStartedAgainOnceASecondOnlyReported)
{
    Crash(m_lobby.Pid());
    ASSERT_TRUE(m_lobby.WaitExit(kWaitMs)) << "the crashed lobby ends";
    ASSERT_TRUE(m_receiver.WaitReports(1, kWaitMs)) << m_lobby.Output();
    std::vector<fs::path> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string note = DeliveryNote(reports[0]);
    std::smatch started;
    ASSERT_TRUE(std::regex_search(note, started, std::regex("restart: started again as process (\\d+)\n"))) << note;
    EXPECT_NE(note.find("upload: sent, the server answered 200\n"), std::string::npos) << note;
    const pid_t again = static_cast<pid_t>(std::stol(started[1].str()));
    m_restarted.push_back(again);

    // What arrived: the report of the signal and the three attached files as they were copied.
    const fs::path received = m_receiver.Reports()[0];
    EXPECT_EQ(received.filename(), reports[0].filename());
    const std::string report = LobbyInstall::Read((received / "report.txt").string());
    EXPECT_NE(report.find("signal: 11 (SIGSEGV)"), std::string::npos) << report;
    EXPECT_NE(report.find("StringTable File: stringtable.dat\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Game List: 1.gl\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Log File: lobby_"), std::string::npos) << report;
    EXPECT_EQ(LobbyInstall::Read((received / "stringtable.dat").string()),
              LobbyInstall::Read(m_lobby.Folder() + "stringtable.dat"));
    EXPECT_EQ(LobbyInstall::Read((received / "1.gl").string()), LobbyInstall::Read(m_lobby.Folder() + "1.gl"));
    EXPECT_NE(LobbyInstall::Read((received / "backtrace.txt").string()).find("(faulted: SIGSEGV)"), std::string::npos);

    // The lobby is back, at its login window.
    const std::string login = FindWindow(again, kLoginTitle);
    ASSERT_FALSE(login.empty()) << m_lobby.Output();
    Shot(login, "restarted-login.png");

    // Its own crash, soon after: reported, and no lobby comes back.
    Crash(again);
    EXPECT_TRUE(WaitUntil([&] { return Gone(again); })) << "the restarted lobby ends";
    ASSERT_TRUE(m_receiver.WaitReports(2, kWaitMs)) << m_lobby.Output();
    reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    const std::string second = DeliveryNote(reports[1]);
    EXPECT_NE(second.find("restart: not started again: it had been started again after a crash less than 300 s"),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("upload: sent, the server answered 200\n"), std::string::npos) << second;
    EXPECT_EQ(fs::path(m_receiver.Reports()[1]).filename(), reports[1].filename());
    EXPECT_TRUE(VisibleWindows(again).empty());
}

}  // namespace
