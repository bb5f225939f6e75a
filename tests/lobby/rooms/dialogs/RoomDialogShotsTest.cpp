// The room dialogs, the settings dialog and the web-page dialog on a real display, shot for the eye
// (build/shots/rooms/): each filled as a player would see it.
#include "RoomDialogsFixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>

#include <filesystem>

#include "lobby/rooms/dialogs/DlgAvatar.h"
#include "lobby/rooms/dialogs/DlgExplorer.h"
#include "lobby/rooms/dialogs/DlgFindPlayer.h"
#include "lobby/rooms/dialogs/DlgOption.h"
#include "lobby/rooms/dialogs/DlgRoomOption.h"
#include "tests/support/WebEngineTests.h"
#include "tools/testkit/HttpTestServer.h"
#include "tests/support/InstalledAvatars.h"
#include "tests/support/XTestDisplay.h"

namespace {

const bool kWebEngineChosen = UseWebEngineInTests();

void Shot(CWnd* window, const std::string& name)
{
    ASSERT_TRUE(WaitExposed(window->GetWidget()));
    PumpFor(400);  // painted
    std::filesystem::create_directories(SHOTS_DIR);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(window->GetWidget()->window()->winId()).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SHOTS_DIR) + "/" + name))) << name;
}

TEST_F(RoomDialogsTest, RoomSettingsForAMember)
{
    SetMembership(2, 30);
    HttpTestServer server;
    server.AddFile("/ip", "您的IP地址是：[203.0.113.9] 来自：北京</b></p></body>\r\n");
    WriteSettings(server.Url("/ip"));
    TableOption options{};
    options.membersOnly = 1;
    std::strcpy(options.password, "8848");
    options.inviteMode = 2;
    options.limitDelay = 1;
    options.maxDelay = 300;
    options.limitMinCoin = 1;
    options.minCoin = 1000;
    options.followedExempt = 1;
    CDlgRoomOption dlg(options, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgRoomOption::IDD, nullptr));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    std::string ip;
    ASSERT_TRUE(PumpUntil([&] { dlg.GetDlgItemText(CDlgRoomOption::kMyIp, ip); return ip.find('[') != std::string::npos; }));
    Shot(&dlg, "room-settings.png");
}

TEST_F(RoomDialogsTest, FindPlayerWithItsAnswer)
{
    CDlgFindPlayer box(nullptr);
    ASSERT_TRUE(box.Create(CDlgFindPlayer::IDD, nullptr));
    box.CenterWindow();
    box.SetDlgItemText(CDlgFindPlayer::kNameEdit, "棋手二号");
    box.ShowResult(true, -1, -1);
    box.ShowWindow(SW_SHOW);
    Shot(&box, "find-player.png");
}

TEST_F(RoomDialogsTest, AvatarChoiceBothPages)
{
    ASSERT_GT(LoadInstalledAvatars(HALL_PROGRAM_FOLDER), 0);
    struct Picks : IListCtrlExSink {
        void OnCellSelected(int, int) override {}
    } picks;
    CDlgAvatar dlg(5, 1, &picks, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgAvatar::IDD, nullptr));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    dlg.SelectPage(0);
    Shot(&dlg, "avatar-client.png");
    dlg.SelectPage(1);
    Shot(&dlg, "avatar-hall.png");
}

TEST_F(RoomDialogsTest, MachineLockAndItsAnswer)
{
    struct Sink : IMachineLockSink {
        bool MachineLockRequest(const ::MachineLockRequest*) override { return true; }
    } sink;
    CDlgOption dlg(nullptr, &sink);
    ASSERT_TRUE(dlg.Create(CDlgOption::IDD, nullptr));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    Shot(&dlg, "machine-lock.png");
    dlg.SendMessage(CDlgOption::kLockAnswer, 0);
    Shot(dlg.GetMessageDlg(), "machine-lock-bound.png");
}

TEST_F(RoomDialogsTest, WebPageCountingDown)
{
    ASSERT_TRUE(kWebEngineChosen);
    HttpTestServer server;
    server.AddFile("/help.html",
                   reinterpret_cast<const char*>(u8"<html><head><meta charset=\"utf-8\"></head>"
                                                 u8"<body style=\"font:16px sans-serif;background:#f4f8ff\">"
                                                 u8"<h3>游戏帮助</h3><p>右键点击玩家可以赠送礼物。</p></body></html>"),
                   "text/html; charset=utf-8");
    CDlgExplorer dlg("帮助", server.Url("/help.html"), 30, nullptr);
    QTimer::singleShot(0, [&] {
        dlg.CenterWindow();
        PumpUntil([&] { return server.RequestCount("/help.html") >= 1; }, 45000);
        PumpFor(1500);
        Shot(&dlg, "web-page.png");
        dlg.OnButtonClick(CDlgExplorer::kCloseButton);
    });
    dlg.DoModal();
}

}  // namespace
