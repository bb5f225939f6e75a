// The room dialogs, the settings dialog and the web-page dialog on a real display, shot for the eye
// (build/shots/rooms/): each filled as a player would see it.
#include "RoomDialogsFixture.h"
#include "tests/lobby/dialogs/DialogShot.h"

#include <QTimer>

#include "lobby/rooms/dialogs/DlgAvatar.h"
#include "lobby/rooms/dialogs/DlgExplorer.h"
#include "lobby/rooms/dialogs/DlgFindPlayer.h"
#include "lobby/rooms/dialogs/DlgOption.h"
#include "lobby/rooms/dialogs/DlgRoomOption.h"
#include "tests/fixtures/WebEngineTests.h"
#include "tools/testkit/HttpTestServer.h"
#include "tests/fixtures/InstalledAvatars.h"
#include "tests/fixtures/XTestDisplay.h"
#include "lobby/core/LobbyMessages.h"

namespace roomdialogshots {

const bool kWebEngineChosen = UseWebEngineInTests();

// How many pixels near the colour lie in the left part of a control: a check box's or a radio
// button's mark.
int MarkPixels(const QImage& shot, CWnd* dialog, int id, QRgb colour)
{
    const QImage control = ControlPicture(shot, dialog, id, 0);
    return PixelsNear(control.copy(0, 0, 18, control.height()), colour, 10);
}

// The blue frame of a grid's chosen cell: how wide it runs, 0 when there is none.
int ChosenFrameWidth(const QImage& shot)
{
    int left = shot.width(), right = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == (qRgb(0x00, 0x88, 0xFE) & 0xFFFFFF)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < 0 ? 0 : right - left + 1;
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
    ASSERT_TRUE(PumpUntil([&] {
        dlg.GetDlgItemText(CDlgRoomOption::kMyIp, ip);
        return ip.find('[') != std::string::npos;
    }));
    const QImage shot = Shot(&dlg, "room-settings.png");
    // The options given, as marks in their boxes: the green tick or dot where set, none elsewhere.
    const QRgb mark = qRgb(0x21, 0xA1, 0x21);
    for (const int id : {1045, 1047, 1048, 1050, 1044})
        EXPECT_GT(MarkPixels(shot, &dlg, id, mark), 10) << id;
    for (const int id : {1046, 1049, 1051, 1052, 1053, 1042, 1043})
        EXPECT_EQ(MarkPixels(shot, &dlg, id, mark), 0) << id;
    // The password and the two limits set in their boxes; the limits not set locked, without ink.
    for (const int id : {148, 150, 151})
        EXPECT_GT(Ink(ControlPicture(shot, &dlg, id)), 10) << id;
    for (const int id : {152, 153, 154})
        EXPECT_EQ(Ink(ControlPicture(shot, &dlg, id)), 0) << id;
    EXPECT_GT(Ink(ControlPicture(shot, &dlg, CDlgRoomOption::kMyIp, 0)), 50) << "the address line";
}

TEST_F(RoomDialogsTest, FindPlayerWithItsAnswer)
{
    CDlgFindPlayer box(nullptr);
    ASSERT_TRUE(box.Create(CDlgFindPlayer::IDD, nullptr));
    box.CenterWindow();
    box.SetDlgItemText(CDlgFindPlayer::kNameEdit, "棋手二号");
    box.ShowResult(true, -1, -1);
    box.ShowWindow(SW_SHOW);
    const QImage shot = Shot(&box, "find-player.png");
    EXPECT_GT(Ink(ControlPicture(shot, &box, CDlgFindPlayer::kNameEdit)), 20) << "the name";
    // The answer, in orange below the name.
    CRect edit;
    box.GetDlgItem(CDlgFindPlayer::kNameEdit)->GetWindowRect(&edit);
    const QPoint origin = box.GetWidget()->window()->mapToGlobal(QPoint(0, 0));
    const QImage below = shot.copy(0, edit.bottom - origin.y(), shot.width(), 30);
    EXPECT_GT(PixelsNear(below, qRgb(0xE5, 0x6C, 0x24), 40), 30) << "the answer";
    // The box's own title in its band (the desktop names it the same), and the line above its
    // button clear of the button: no row of the line's colour crosses 查找.
    std::string title;
    box.GetWindowText(title);
    EXPECT_EQ(title, "查找玩家");
    EXPECT_GT(PixelsNear(shot.copy(0, 0, shot.width() - 30, 26), qRgb(0xFF, 0xFF, 0xFF), 30), 30) << "the title";
    const QImage button = ControlPicture(shot, &box, CDlgFindPlayer::kOkButton, 0);
    for (int y = 0; y < button.height(); ++y)
        EXPECT_LT(PixelsNear(button.copy(0, y, button.width(), 1), qRgb(0xD6, 0xE2, 0xF0), 2), button.width() / 2) << y;
    EXPECT_GT(Ink(button, 200) + PixelsNear(button, qRgb(0xFF, 0xFF, 0xFF), 10), 20) << "查找 on its button";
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
    const QImage client = Shot(&dlg, "avatar-client.png");
    dlg.SelectPage(1);
    const QImage hall = Shot(&dlg, "avatar-hall.png");
    // Each page its own grid of pictures, the player's own framed: a head picture's small cell
    // (68), a figure's large one (134).
    for (const QImage* page : {&client, &hall})
        EXPECT_GT(Colourful(*page), 10000);
    EXPECT_NE(client, hall);
    EXPECT_GE(ChosenFrameWidth(client), 66);
    EXPECT_LE(ChosenFrameWidth(client), 72);
    EXPECT_GE(ChosenFrameWidth(hall), 130);
    EXPECT_LE(ChosenFrameWidth(hall), 138);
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
    const QImage unbound = Shot(&dlg, "machine-lock.png");
    CWnd* lock = dlg.GetDlgItem(CDlgOption::kLockButton);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->IsWindowVisible());
    EXPECT_GT(Colourful(ControlPicture(unbound, &dlg, lock, 0)), 200) << "the lock button";
    EXPECT_GT(Ink(unbound.copy(0, unbound.height() / 3, unbound.width(), unbound.height() / 3)), 200) << "the note";
    dlg.SendMessage(DialogMessage::kResult, 0);
    const QImage bound = Shot(dlg.GetMessageDlg(), "machine-lock-bound.png");
    EXPECT_NE(dlg.GetMessageDlg()->GetText().find("绑定成功"), std::string::npos);
    EXPECT_GT(Ink(bound), 300) << "the box's text";
    EXPECT_FALSE(lock->IsWindowVisible());
    EXPECT_TRUE(dlg.GetDlgItem(CDlgOption::kUnlockButton)->IsWindowVisible()) << "the unlock button in its place";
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
        const QRgb page = qRgb(0xF4, 0xF8, 0xFF);  // the page's own ground
        QImage shot;
        EXPECT_TRUE(PumpUntil(
            [&] {
                shot = GrabWindow(&dlg);
                return PixelsNear(shot, page, 2) > shot.width() * shot.height() / 2;
            },
            45000))
            << "the page did not show";
        shot = Shot(&dlg, "web-page.png");
        EXPECT_GT(Ink(shot.copy(0, 30, shot.width(), 80)), 100) << "the page's text";
        EXPECT_NE(dlg.GetCaption().find("秒后自动关闭"), std::string::npos) << "the countdown";
        dlg.OnButtonClick(CDlgExplorer::kCloseButton);
    });
    dlg.DoModal();
}

}  // namespace roomdialogshots
