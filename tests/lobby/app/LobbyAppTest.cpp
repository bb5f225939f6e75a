// The lobby's start-up and shut-down in this process: failures, packages, counts and threads.
#include "lobby/app/LobbyApp.h"

#include "lobby/liveupdate/LiveUpdate.h"
#include "lobby/main/MainDlg.h"

#include "LobbyFixture.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/win/MessageBox.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"

#include <QTimer>

#include <cstdlib>
#include <dirent.h>
#include "lobby/core/LobbyMessages.h"

namespace {

// Runs the lobby's start and end inside the test process, on a temporary program folder that each
// test fills first. A test then calls InitInstance and ExitInstance and judges the run by the
// recorded message boxes, the avatar counts, the log files and the names of the threads left.
// InitInstance is expected to return false in all the tests, even after a good run, so only those
// traces tell success from failure.
struct Box {
    std::string text;
    std::string caption;
    UINT type;
    bool mainWindow;  // a main window existed when it showed
};

// Names of this process's threads.
std::string ThreadNames()
{
    std::string names;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = tasks ? readdir(tasks) : nullptr) {
        // Skips "." and "..". Each comm file ends in a newline, which keeps the names apart; a
        // thread that ends during the walk just reads as empty text.
        if (entry->d_name[0] != '.')
            names += lobbytest::Read(std::string("/proc/self/task/") + entry->d_name + "/comm");
    }
    if (tasks)
        closedir(tasks);
    return names;
}

class LobbyAppTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        m_built = HALL_BUILT_PROGRAM_DIR;
        CMainDlg::SetLiveUpdateFactory(&CreateLiveUpdate);
        // Answers at once, so no box waits for a player. The main window is looked up here because
        // it may be gone by the time a test checks.
        SetMessageBoxOverride([this](HWND, const std::string& text, const std::string& caption, UINT type) {
            m_boxes.push_back({text, caption, type, AfxGetMainWnd() != nullptr});
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The override holds this fixture's pointer, so it must not outlive the test.
        SetMessageBoxOverride({});
        CMainDlg::SetLiveUpdateFactory(nullptr);
    }

    // Ends the main window as soon as it exists (its system close would ask first).
    void CloseMainWindowWhenShown()
    {
        // Polls, since the window does not exist yet when this is called. Posting lets the handler
        // return before the window ends, and deleteLater is needed because the timer is still
        // inside its own signal.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer] {
            if (CWnd* main = AfxGetMainWnd()) {
                main->PostMessage(LobbyMessage::kEndAsCancel);
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(20);
    }

    TempProgramFolder m_folder;
    ScopedRuntimeFolder m_runtime;  // the live-update pipe of this test's lobby
    std::string m_built;
    std::vector<Box> m_boxes;
};

TEST_F(LobbyAppTest, AMissingWordModuleShowsTheMessageAndNoWindow)
{
    // Both packages are present, so a log without "CLuaLog" means the start stopped before running
    // them.
    lobbytest::FillProgramFolder(m_folder.Path(), m_built, false, 5, true, true);
    CLobbyApp app;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。");
    EXPECT_TRUE(m_boxes[0].type & MB_ICONERROR);
    EXPECT_FALSE(m_boxes[0].mainWindow);
    EXPECT_EQ(app.ExitInstance(), 0);
    std::string logs = lobbytest::ReadLogs(m_folder.Path());
    EXPECT_EQ(logs.find("大厅启动中...."), std::string::npos);
    EXPECT_EQ(logs.find("CLuaLog"), std::string::npos) << "no package ran";
}

TEST_F(LobbyAppTest, WithoutNewLobbyLotteryIsNotTriedAndTheWindowEnds)
{
    lobbytest::FillProgramFolder(m_folder.Path(), m_built, true, 30, false, true);
    CLobbyApp app;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Load XAR failed!");
    EXPECT_EQ(m_boxes[0].caption, "");
    // The folder asks for 30 and 25 is expected, while the 4 of the last test comes back
    // unchanged.
    EXPECT_EQ(GetAvatarCounts().lobby, 25);
    EXPECT_EQ(app.ExitInstance(), 0);
    std::string logs = lobbytest::ReadLogs(m_folder.Path());
    EXPECT_NE(logs.find("大厅启动中...."), std::string::npos);
    EXPECT_NE(logs.find("大厅形象：25  客户端形象：0"), std::string::npos) << logs;
    // The Lottery package is in the folder, so its missing line means it was not run.
    EXPECT_EQ(logs.find(lobbytest::kLotteryLine), std::string::npos);
}

TEST_F(LobbyAppTest, RunsThePackagesWithTheTenObjectsAndJoinsItsThreads)
{
    lobbytest::FillProgramFolder(m_folder.Path(), m_built, true, 4, true, true);
    // Must come before InitInstance, which runs the window's loop and returns only once the window
    // has ended.
    CloseMainWindowWhenShown();
    CLobbyApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(GetAvatarCounts().lobby, 4);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(GetSensitiveWordCheck(), nullptr) << "the module is freed";
    // Read while app still exists, so the threads must have ended by ExitInstance, not by the
    // destructor.
    std::string threads = ThreadNames();
    EXPECT_EQ(threads.find("publicip"), std::string::npos) << threads;
    EXPECT_EQ(threads.find("avatarload"), std::string::npos) << threads;
    std::string logs = lobbytest::ReadLogs(m_folder.Path());
    EXPECT_NE(logs.find(lobbytest::kObjectLine), std::string::npos) << logs;
    EXPECT_NE(logs.find(lobbytest::kLotteryLine), std::string::npos);
}

}  // namespace
