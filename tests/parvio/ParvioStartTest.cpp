// Tests of the Parvio program's start-up and shut-down, run as a child process.
#include "GameInstall.h"
#include "LinkFixture.h"
#include "ParvioProcess.h"
#include "tools/testkit/EventDeadline.h"
#include "tests/support/PrivateXServer.h"
#include "tools/hallsim/SimBody.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// A thread that a hall handler starts (on the link's reading thread) and the test joins: the
// handle is set and read under a lock, so the test's join is ordered after the handler's start.
class HandlerThread {
public:
    template <class Body> void Start(Body body)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_thread = std::thread(std::move(body));
    }
    void Join()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::thread m_thread;
};

class ParvioStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_keys = InstallTestKeys();
        m_folder.WriteFile("deploy.ini", DeployIniText(m_keys));
        m_hall = std::make_unique<hallsim::HallSim>(m_keys);
    }
    void TearDown() override
    {
        m_hall.reset();
        SetDeploymentSettings(nullptr);
    }
    // Starts the game client for the table and ends the game from the hall once it has announced
    // itself; the program then leaves (its status in parvio.Status()).
    void PlayUntilTheLobbyEndsTheGame(ParvioProcess& parvio)
    {
        ASSERT_TRUE(parvio.Start(Line("KXR")));
        hallsim::SimLink* link = m_hall->WaitLink(0, kWaitMs);
        ASSERT_TRUE(link);
        hallsim::Frame frame;
        ASSERT_TRUE(link->WaitFrame(20001, kWaitMs, &frame));
        hallsim::BodyReader reader(frame.body);
        EXPECT_EQ(reader.I32(), 50006);
        const std::vector<uint8_t> end = hallsim::BodyWriter().I32(50006).Data();
        link->SendFrame(20004, end.data(), static_cast<int>(end.size()));
        ASSERT_TRUE(parvio.WaitExit(kWaitMs));
    }
    std::string Line(const std::string& game) const
    {
        return "50006'" + std::to_string(m_hall->Port()) + "'2'1'1'0'1'1'3'3'8'120'" + game;
    }

    TempProgramFolder m_folder;
    hallsim::SimKeys m_keys;
    std::unique_ptr<hallsim::HallSim> m_hall;
};

TEST_F(ParvioStartTest, StartsLogsConnectsAnnouncesAndLeavesWhenTheLobbyEndsTheGame)
{
    GameInstall install;
    install.name = "KXR";
    install.WriteTo(m_folder);
    ASSERT_TRUE(m_hall->Start());
    ParvioProcess parvio(m_folder);
    PlayUntilTheLobbyEndsTheGame(parvio);
    EXPECT_TRUE(WIFEXITED(parvio.Status()) && WEXITSTATUS(parvio.Status()) == 0) << parvio.Stderr();
    const std::string log = parvio.LogText("Parvio50006");
    EXPECT_NE(log.find("CClient::OnConnect  SendMatchIDMSG"), std::string::npos) << log;
    EXPECT_NE(log.find("CClient::OnEndGameMsg"), std::string::npos);
    // The sound module loaded from the library path and SDL's dummy device opened.
    EXPECT_EQ(log.find("InitSound() errcode"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot load"), std::string::npos) << log;
}

// The program's status carries the leak checker's reports: a block leaked inside it (by a library
// preloaded into it) turns a game that ends in order into a failure, which a test sees.
TEST_F(ParvioStartTest, ALeakInsideTheProgramShowsInItsStatus)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leak checker runs in the address-sanitizer build";
#else
    GameInstall install;
    install.name = "KXR";
    install.WriteTo(m_folder);
    ASSERT_TRUE(m_hall->Start());
    // The sanitizer's run-time is not the first library then, which it must be told it may accept.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ParvioProcess parvio(
        m_folder,
        {std::string("LD_PRELOAD=") + PLANTED_LEAK_LIBRARY,
         std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"});
    PlayUntilTheLobbyEndsTheGame(parvio);
    EXPECT_TRUE(WIFEXITED(parvio.Status()) && WEXITSTATUS(parvio.Status()) != 0) << parvio.Status();
    EXPECT_NE(parvio.Stderr().find("Direct leak of 40 byte(s) in 1 object(s)"), std::string::npos) << parvio.Stderr();
    EXPECT_NE(parvio.LogText("Parvio50006").find("CClient::OnEndGameMsg"), std::string::npos) << "it ended in order";
#endif
}

// The sound library starts before the link; the end signals still close the table window, which
// ends the program in its own order.
TEST_F(ParvioStartTest, SigtermAndSigintCloseTheTableWindow)
{
    GameInstall install;
    install.name = "KXR";
    install.WriteTo(m_folder);
    ASSERT_TRUE(m_hall->Start());
    for (int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        const int links = m_hall->LinkCount();
        ParvioProcess parvio(m_folder);
        ASSERT_TRUE(parvio.Start(Line("KXR")));
        hallsim::SimLink* link = m_hall->WaitLink(links, kWaitMs);
        ASSERT_TRUE(link && link->WaitFrame(20001, kWaitMs));
        kill(parvio.Pid(), number);
        ASSERT_TRUE(parvio.WaitExit(kWaitMs));
        EXPECT_TRUE(WIFEXITED(parvio.Status()) && WEXITSTATUS(parvio.Status()) == 0) << parvio.Status();
        EXPECT_TRUE(link->WaitClosed(kWaitMs));
    }
}

// A line of four fields (a game list without the table's layout fields) is not the client's:
// the log says so and a box tells the player, who closes it (here the end signal does).
TEST_F(ParvioStartTest, AnUnreadableCommandLineIsLoggedAndShown)
{
    GameInstall install;
    install.name = "KXR";
    install.WriteTo(m_folder);
    ASSERT_TRUE(m_hall->Start());
    ParvioProcess parvio(m_folder);
    const std::string line = "50006'" + std::to_string(m_hall->Port()) + "''KXR";
    ASSERT_TRUE(parvio.Start(line));
    WaitUntil([&] { return parvio.LogText("Parvio").find(line) != std::string::npos; }, kWaitMs, 20);
    EXPECT_NE(parvio.LogText("Parvio").find("无法识别的命令行: " + line), std::string::npos)
        << parvio.LogText("Parvio");
    EXPECT_FALSE(parvio.WaitExit(200)) << "the box waits for the player";
    kill(parvio.Pid(), SIGTERM);
    ASSERT_TRUE(parvio.WaitExit(kWaitMs));
    EXPECT_EQ(m_hall->LinkCount(), 0);
}

TEST_F(ParvioStartTest, StartUpFailuresEndTheProgramWithTheirLines)
{
    ASSERT_TRUE(m_hall->Start());
    {
        // The game folder is there (the reader's log goes into it), its config.ini is not.
        m_folder.WriteFile("NONE/readme.txt", "");
        ParvioProcess parvio(m_folder);
        ASSERT_TRUE(parvio.Start(Line("NONE")));
        ASSERT_TRUE(parvio.WaitExit(kWaitMs));
        EXPECT_NE(parvio.Stderr().find("CMainDlg::OnInitDialog(), 打开配置文件config.ini失败! filename=" +
                                       m_folder.Path() + "NONE/config.ini"),
                  std::string::npos)
            << parvio.Stderr();
    }
    {
        GameInstall install;
        install.name = "NOSKIN";
        install.skin = false;
        install.WriteTo(m_folder);
        ParvioProcess parvio(m_folder);
        ASSERT_TRUE(parvio.Start(Line("NOSKIN")));
        ASSERT_TRUE(parvio.WaitExit(kWaitMs));
        const std::string log = parvio.LogText("Parvio50006");
        EXPECT_NE(log.find("边框图片加载失败"), std::string::npos) << log;
        EXPECT_NE(log.find("respath = " + m_folder.Path() + "NOSKIN//skin"), std::string::npos);
    }
    for (const char* size : {"800", "800,600,1"}) {
        GameInstall install;
        install.name = "BADSIZE";
        install.dlgsize = size;
        install.WriteTo(m_folder);
        ParvioProcess parvio(m_folder);
        ASSERT_TRUE(parvio.Start(Line("BADSIZE")));
        ASSERT_TRUE(parvio.WaitExit(kWaitMs));
        EXPECT_NE(parvio.LogText("Parvio50006").find(std::string("窗口初始大小配置错误 dlgsize = ") + size),
                  std::string::npos);
    }
    EXPECT_EQ(m_hall->LinkCount(), 0);
}

TEST_F(ParvioStartTest, ClosingWhileTheLobbyFloodsGameDataEndsPromptly)
{
    GameInstall install;
    install.name = "KXR";
    install.extraConfig = "config.loglevel = 1\n";  // no line per message
    install.WriteTo(m_folder);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    HandlerThread flood;
    // The flood is bounded: the end request comes behind whatever the link holds by then, and on a
    // loaded machine an endless flood put thousands more before it (the exit once took 28 s).
    constexpr int kFlood = 3000;
    m_hall->SetHandler(20001, [&](hallsim::SimLink& link, const hallsim::Frame&) {
        flood.Start([&, target = &link] {
            const std::vector<uint8_t> body =
                hallsim::BodyWriter().I32(50006).I32(64).Bytes(std::string(64, 'g').data(), 64).Data();
            while (!stop && sent < kFlood && !target->IsClosed() &&
                   target->SendFrame(18002, body.data(), static_cast<int>(body.size())))
                ++sent;
        });
    });
    ASSERT_TRUE(m_hall->Start());
    ParvioProcess parvio(m_folder);
    ASSERT_TRUE(parvio.Start(Line("KXR")));
    hallsim::SimLink* link = m_hall->WaitLink(0, kWaitMs);
    ASSERT_TRUE(link && link->WaitFrame(20001, kWaitMs));
    // The flood is under way when the game client is asked to end.
    WaitUntil([&] { return sent >= 1000; }, kWaitMs, 5);
    EXPECT_GE(sent, 1000) << "the flood never got going";
    const auto asked = std::chrono::steady_clock::now();
    EventDeadline bound(10000);
    const std::vector<uint8_t> end = hallsim::BodyWriter().I32(50006).Data();
    link->SendFrame(20004, end.data(), static_cast<int>(end.size()));
    const bool exited = parvio.WaitExit(kWaitMs);
    const bool late = bound.Passed();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    stop = true;
    flood.Join();
    // About half a second on a quiet machine; the bound only catches a hang, not a slow machine.
    ASSERT_TRUE(exited);
    EXPECT_FALSE(late) << took.count() << " ms";
    std::printf("exit took %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_TRUE(WIFEXITED(parvio.Status()));
}

// The program ends while the lobby floods it with game data, a line logged for each: by the loss of
// its display (Qt's exit() with the table window's loop still running), also with the lobby's link
// gone at the same moment, or by the end signal as the link goes. The dispatcher thread is handing
// data on, or telling of the link's loss, when the program ends: it stops before anything it uses
// goes (the log, the window, the crypto library), every time.
TEST_F(ParvioStartTest, EndingWhileTheLobbyFloodsGameDataStopsTheLinkFirstEveryTime)
{
    struct Ending {
        const char* name;
        bool display;  // else SIGTERM
        bool linkGoes;
    };
    const Ending endings[] = {
        {"display lost", true, false},
        {"display and link lost at once", true, true},
        {"SIGTERM as the link goes", false, true},
    };
    constexpr int kRounds = 10;
    GameInstall install;
    install.name = "KXR";
    install.WriteTo(m_folder);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    HandlerThread flood;
    m_hall->SetHandler(20001, [&](hallsim::SimLink& link, const hallsim::Frame&) {
        flood.Start([&, target = &link] {
            const std::vector<uint8_t> body =
                hallsim::BodyWriter().I32(50006).I32(64).Bytes(std::string(64, 'g').data(), 64).Data();
            while (!stop && target->SendFrame(18002, body.data(), static_cast<int>(body.size())))
                ++sent;
        });
    });
    ASSERT_TRUE(m_hall->Start());
    for (const Ending& ending : endings) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(ending.name) + ", round " + std::to_string(round));
            std::filesystem::remove_all(m_folder.Path() + "log");
            stop = false;
            sent = 0;
            PrivateXServer display;
            ASSERT_TRUE(display.Start());
            const int links = m_hall->LinkCount();
            ParvioProcess parvio(m_folder, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.Display()});
            ASSERT_TRUE(parvio.Start(Line("KXR")));
            hallsim::SimLink* link = m_hall->WaitLink(links, kWaitMs);
            ASSERT_TRUE(link && link->WaitFrame(20001, kWaitMs));
            // The program takes the data in: its socket's buffers alone hold far fewer frames.
            WaitUntil([&] { return sent >= 5000; }, kWaitMs, 10);
            EXPECT_GE(sent.load(), 5000);  // the flood thread is joined below either way
            // Two seconds as a loaded machine counts them (an EventDeadline).
            EventDeadline bound(2000 * kSanitizerSlowdown);
            if (ending.display)
                display.Kill();
            else
                kill(parvio.Pid(), SIGTERM);
            if (ending.linkGoes)
                link->Drop();
            const bool exited = parvio.WaitExit(kWaitMs);
            const bool late = bound.Passed();
            stop = true;
            link->Drop();
            flood.Join();
            ASSERT_TRUE(exited) << "still running 30 s after its end";
            EXPECT_FALSE(late) << "it took more than two seconds to end";
            // Qt's status for a lost display, 0 for the signal's orderly end; a fault or a sanitizer's
            // report changes it.
            ASSERT_TRUE(WIFEXITED(parvio.Status())) << parvio.Status() << parvio.Stderr();
            EXPECT_EQ(WEXITSTATUS(parvio.Status()), ending.display ? 1 : 0) << parvio.Stderr();
            if (ending.display) {
                // The exit went through the program's own order.
                EXPECT_NE(parvio.LogText("Parvio50006").find("显示连接已断开，游戏客户端退出"), std::string::npos);
            }
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
