// The room's service dialogs and the card dialog filled and shot on a real display.
#include "DialogShot.h"
#include "RoomDialogFixture.h"

#include "lobby/dialogs/BlessingWishes.h"
#include "lobby/dialogs/DlgBless.h"
#include "lobby/dialogs/DlgFlower.h"
#include "lobby/dialogs/DlgGM1.h"
#include "lobby/dialogs/DlgGM2.h"
#include "lobby/dialogs/DlgPlayerInfo.h"
#include "lobby/dialogs/NoviceCardDlg.h"
#include "lobby/rooms/PublicRoom.h"
#include "tests/fixtures/InstalledAvatars.h"
#include "platform/win/Button.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Fills the room's dialogs with sample data, shows them on a real display and judges the picture
// taken. The tests cut single controls out of the shot and count pixels: lower bounds show that
// something was drawn, while zero or an upper bound shows that something unwanted was not. The
// sample player, seated at table 3, feeds the profile and both game master consoles. Since
// pictures are measured, data has to be in place and the window shown before the shot is taken.
RoomPlayer SamplePlayer()
{
    RoomPlayer p;
    p.numberid = 10002;
    p.areaid = 7;
    std::strcpy(p.base.account, "player2");
    std::strcpy(p.base.nickname, "棋手二");
    p.base.clientavatar = 5;
    p.base.identity = 2;
    p.base.memberleftdays = 30;
    p.value.coin3 = 15000;
    p.value.bankcoin3 = 10000;
    p.value.charm = 12;
    p.game.tableid = 3;
    p.game.seat = 1;
    p.game.status = 2;
    return p;
}

using RoomDialogShots = RoomDialogTest;

TEST_F(RoomDialogShots, BlessWithAWishChosen)
{
    CDlgBless dlg(&client, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgBless::IDD, nullptr));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    Type(&dlg, CDlgBless::kOneName, "小美");
    CTreeListCtrl& tree = dlg.GetTree();
    const auto root = static_cast<HTREEITEM>(tree.SendMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // The group is opened first, because its wish has to be visible as the second row for the
    // measurements below.
    tree.SendMessage(TVM_EXPAND, TVE_EXPAND, root);
    // The child is selected and not the group: choosing a group's title leaves the wish field as
    // it was.
    tree.SendMessage(TVM_SELECTITEM, TVGN_CARET, tree.SendMessage(TVM_GETNEXTITEM, TVGN_CHILD, root));
    const QImage shot = Shot(&dlg, "bless.png");
    EXPECT_GT(Ink(ControlPicture(shot, &dlg, CDlgBless::kWish)), 100) << "the wish chosen";
    // The group's row and its first wish's: the wish is indented under the group, and the group has
    // its expand button and lines left of its text.
    const QImage list = ControlPicture(shot, &dlg, &tree, 2);
    const int row = static_cast<int>(tree.SendMessage(TVM_GETITEMHEIGHT));
    // Goes column by column from the left, so the first hit is the leftmost text pixel of that
    // row. White and grey are passed over, since a red above 200 comes with a blue of 120 or more
    // there. A row without orange gives -1.
    const auto textStart = [&](int line) {  // the first pixel of the orange text on the row
        for (int x = 0; x < list.width(); ++x)
            for (int y = line * row; y < (line + 1) * row && y < list.height(); ++y)
                if (qRed(list.pixel(x, y)) > 200 && qBlue(list.pixel(x, y)) < 120 && qGreen(list.pixel(x, y)) < 170)
                    return x;
        return -1;
    };
    const int group = textStart(0), wish = textStart(1);
    // Stops the test here, because group is the width of the strip cut out further down and has to
    // be positive.
    ASSERT_GT(group, 0) << "the group's text";
    // A wish row without text gives -1 and fails here too, as group is above 0.
    EXPECT_GE(wish, group + 15) << "the wish's indentation";
    EXPECT_GT(Ink(list.copy(0, 0, group, row), 200), 10) << "the group's button and lines";
}

TEST_F(RoomDialogShots, ProfileWithSignature)
{
    // The head pictures have to be loaded before the profile draws one; the sample player uses
    // clientavatar 5.
    ASSERT_GT(LoadInstalledAvatars(HALL_PROGRAM_FOLDER), 5);
    const RoomPlayer player = SamplePlayer();
    CDlgPlayerInfo dlg(&player, &client, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgPlayerInfo::IDD, nullptr));
    dlg.SetPlayer(&player);
    // Accepted because SetPlayer has just asked for this player's signature. The areaid comes
    // first; swapped ids would be refused.
    dlg.SetSignature(player.areaid, player.numberid, "今天也要开心地下棋。");
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    const QImage shot = Shot(&dlg, "profile.png");
    for (const int id :
         {CDlgPlayerInfo::kNumberid, CDlgPlayerInfo::kNickname, CDlgPlayerInfo::kBeans, CDlgPlayerInfo::kSignature})
        EXPECT_GT(Ink(ControlPicture(shot, &dlg, id, 1)), 20) << id;
    EXPECT_GT(Colourful(ControlPicture(shot, &dlg, CDlgPlayerInfo::kAvatar, 0)), 200) << "the head picture";
}

TEST_F(RoomDialogShots, FlowerWithTwoOffers)
{
    RoomPlayer self = g_localPlayer.GetSelf();
    self.value.flowers = 30;
    g_localPlayer.SetSelf(self);
    // Each offer is a name, a kind, the flowers per unit and the amount per unit, so the second
    // trades 10 flowers for 1.
    g_localPlayer.SetExchangeText("欢乐豆:1:1:800,蓝钻:2:10:1");
    CDlgFlower dlg(&client, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgFlower::IDD, nullptr));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    // The controls of the offer rows have consecutive ids, so adding 1 to a first id reaches the
    // second offer.
    Type(&dlg, CDlgFlower::kFirstCount + 1, "25");
    const QImage shot = Shot(&dlg, "flower.png");
    // The flowers held, both offers' texts and the count typed at the second.
    for (const int id : {int{CDlgFlower::kFlowers}, int{CDlgFlower::kFirstRadio}, CDlgFlower::kFirstRadio + 1})
        EXPECT_GT(Ink(ControlPicture(shot, &dlg, id, 0)), 20) << id;
    for (const int id : {CDlgFlower::kFirstCount + 1, int{CDlgFlower::kFirstCount}})  // 25 typed; all 30 at first
        EXPECT_GT(Ink(ControlPicture(shot, &dlg, id)), 10) << id;
    // The local player is global, so the offers are taken back for the tests that follow.
    g_localPlayer.SetExchangeText("");
}

TEST_F(RoomDialogShots, GameMasterConsoles)
{
    RoomPlayer player = SamplePlayer();
    // Whatever ids the console looks up, it gets this one player. The pointer refers to the local
    // above, which has to outlive the console.
    CDlgGM1 user(&client, 42, [&](int32_t, int32_t) { return &player; });
    ASSERT_TRUE(user.Create(CDlgGM1::IDD, nullptr));
    user.SetTargetPlayer(&player);
    GmCommandRecord address{};
    address.code = 31;
    address.numberid = player.numberid;  // the answer about the player chosen
    std::strcpy(address.text, "127.0.0.1");
    user.SendMessage(LobbyMessage::kGmCommandResult, 0, reinterpret_cast<LPARAM>(&address));
    IdentityInfo identity{};
    std::strcpy(identity.legalname, "张三");
    std::strcpy(identity.idcard, "11010519491231002X");
    user.ShowIdentity(identity);
    user.AppendOutput("今天也要开心地下棋。");
    user.CenterWindow();
    user.ShowWindow(SW_SHOW);
    const QImage userShot = Shot(&user, "gm-user.png");
    for (const int id : {CDlgGM1::kTarget, CDlgGM1::kAddress, CDlgGM1::kNickname, CDlgGM1::kPlayerPane})
        EXPECT_GT(Ink(ControlPicture(userShot, &user, id)), 20) << id;
    // Here zero is the pass: light grey at the end of these controls would be a scroll bar.
    for (const int id : {CDlgGM1::kQuestion, CDlgGM1::kBanTime})
        EXPECT_EQ(LightGreys(ButtonEnd(ControlPicture(userShot, &user, id, 0))), 0) << "a scroll bar beside " << id;

    CDlgGM2 server(&client);
    ASSERT_TRUE(server.Create(CDlgGM2::IDD, nullptr));
    std::map<uint64_t, RoomPlayer> room;
    // The key takes numberid first and areaid second, the reverse of SetSignature's order.
    room[PlayerKey(player.numberid, player.areaid)] = player;
    RoomPlayer standing = SamplePlayer();
    standing.numberid = 10001;
    std::strcpy(standing.base.nickname, "棋手一");
    // A tableid of -1 means the player is in the room but not seated.
    standing.game.tableid = -1;
    room[PlayerKey(standing.numberid, standing.areaid)] = standing;
    GmOnlineList list{};
    list.count = 2;
    const int32_t entries[2][3] = {{10001, 7, 0x7F000001}, {10002, 7, 0x7F000001}};
    std::memcpy(list.entries, entries, sizeof entries);
    // Both parameters are addresses of locals, which stay valid while SendMessage waits for the
    // handler.
    server.SendMessage(LobbyMessage::kGmList, reinterpret_cast<WPARAM>(&room), reinterpret_cast<LPARAM>(&list));
    server.CheckDlgButton(CDlgGM2::kPrivateChat, BST_CHECKED);
    Type(&server, CDlgGM2::kRoomNotice, "今晚八点有比赛，欢迎参加！");
    server.CenterWindow();
    server.ShowWindow(SW_SHOW);
    const QImage serverShot = Shot(&server, "gm-server.png");
    EXPECT_GT(Ink(ControlPicture(serverShot, &server, CDlgGM2::kPane)), 100) << "the same-address list";
    EXPECT_GT(Ink(ControlPicture(serverShot, &server, CDlgGM2::kRoomNotice)), 20) << "the notice typed";
}

TEST_F(RoomDialogShots, CardDialogFilled)
{
    // No sink is needed, as this test never submits the code.
    CNoviceCardDlg dlg(nullptr, nullptr);
    ASSERT_TRUE(dlg.Create(CNoviceCardDlg::IDD, nullptr));
    dlg.SetCardKind("卡密充值");
    Type(&dlg, CNoviceCardDlg::kCode1, "1234");
    Type(&dlg, CNoviceCardDlg::kCode2, "5678");
    dlg.ShowWindow(SW_SHOW);
    const QImage shot = Shot(&dlg, "card.png");
    for (const int id : {CNoviceCardDlg::kCode1, CNoviceCardDlg::kCode2})
        EXPECT_GT(Ink(ControlPicture(shot, &dlg, id, 1)), 10) << id;
    // The fourth box is untouched and must be blank. The third is not measured, since it holds the
    // focus and may show a caret.
    EXPECT_EQ(Ink(ControlPicture(shot, &dlg, CNoviceCardDlg::kCode4, 1)), 0);
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(CNoviceCardDlg::kCode3)) << "four characters lead to the next box";
    std::string title;
    dlg.GetWindowText(title);
    EXPECT_EQ(title, "卡密充值") << "the desktop's name for the box";
    // The "没有充值卡？" link on the plain face: no line of the codes' panel runs through it.
    const QImage link = ControlPicture(shot, &dlg, CNoviceCardDlg::kLink, 0);
    EXPECT_GT(PixelsNear(link, qRgb(0x18, 0x51, 0xB7), 60), 10) << "the link's text";
    // Rows are measured one at a time: a frame line would put 20 or more matching pixels into a
    // single row, while a few scattered ones are tolerated.
    for (int y = 0; y < link.height(); ++y)
        EXPECT_LT(PixelsNear(link.copy(0, y, link.width(), 1), qRgb(0xB9, 0xD2, 0xEE), 6), 20)
            << "the panel's frame across the link, row " << y;
}

}  // namespace
