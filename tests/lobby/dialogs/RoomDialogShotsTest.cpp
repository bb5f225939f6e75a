// The room's service dialogs and the card dialog filled and shot on a real display.
#include "RoomDialogFixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <filesystem>

#include "lobby/dialogs/BlessingWishes.h"
#include "lobby/dialogs/DlgBless.h"
#include "lobby/dialogs/DlgFlower.h"
#include "lobby/dialogs/DlgGM1.h"
#include "lobby/dialogs/DlgGM2.h"
#include "lobby/dialogs/DlgPlayerInfo.h"
#include "lobby/dialogs/NoviceCardDlg.h"
#include "lobby/rooms/PublicRoom.h"
#include "platform/win/Button.h"

namespace {

QImage Grab(CWnd* window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window->GetWidget()->window()->winId()).toImage();
}

// The window once the display shows it painted: two grabs alike, and not black in the middle.
void Shot(CWnd* window, const std::string& name)
{
    QImage shot;
    PumpUntil([&] {
        PumpFor(200);
        const QImage next = Grab(window);
        const bool settled = next == shot && qGray(next.pixel(next.width() / 2, next.height() / 2)) > 0;
        shot = next;
        return settled;
    });
    std::filesystem::create_directories(SHOTS_DIR);
    EXPECT_FALSE(shot.isNull()) << name;
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SHOTS_DIR) + "/" + name))) << name;
}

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
    tree.SendMessage(TVM_EXPAND, TVE_EXPAND, root);
    tree.SendMessage(TVM_SELECTITEM, TVGN_CARET, tree.SendMessage(TVM_GETNEXTITEM, TVGN_CHILD, root));
    Shot(&dlg, "bless.png");
}

TEST_F(RoomDialogShots, ProfileWithSignature)
{
    const RoomPlayer player = SamplePlayer();
    CDlgPlayerInfo dlg(&player, &client, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgPlayerInfo::IDD, nullptr));
    dlg.SetPlayer(&player);
    dlg.SetSignature("今天也要开心地下棋。");
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    Shot(&dlg, "profile.png");
}

TEST_F(RoomDialogShots, FlowerWithTwoOffers)
{
    RoomPlayer self = g_localPlayer.GetSelf();
    self.value.flowers = 30;
    g_localPlayer.SetSelf(self);
    g_localPlayer.SetExchangeText("欢乐豆:1:1:800,蓝钻:2:10:1");
    CDlgFlower dlg(&client, nullptr);
    ASSERT_TRUE(dlg.Create(CDlgFlower::IDD, nullptr));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    Type(&dlg, CDlgFlower::kFirstCount + 1, "25");
    Shot(&dlg, "flower.png");
    g_localPlayer.SetExchangeText("");
}

TEST_F(RoomDialogShots, GameMasterConsoles)
{
    RoomPlayer player = SamplePlayer();
    CDlgGM1 user(&client, 42, [&](int32_t, int32_t) { return &player; });
    ASSERT_TRUE(user.Create(CDlgGM1::IDD, nullptr));
    user.SetTargetPlayer(&player);
    GmCommandRecord address{};
    address.values[kGmCode] = 31;
    std::strcpy(address.text, "127.0.0.1");
    user.SendMessage(CGmConsole::kCommandResult, 0, reinterpret_cast<LPARAM>(&address));
    IdentityInfo identity{};
    std::strcpy(identity.text1, "张三");
    std::strcpy(identity.text2, "11010519491231002X");
    user.ShowIdentity(identity);
    user.AppendOutput("今天也要开心地下棋。");
    user.CenterWindow();
    user.ShowWindow(SW_SHOW);
    Shot(&user, "gm-user.png");

    CDlgGM2 server(&client);
    ASSERT_TRUE(server.Create(CDlgGM2::IDD, nullptr));
    std::map<uint64_t, RoomPlayer> room;
    room[PlayerKey(player.numberid, player.areaid)] = player;
    RoomPlayer standing = SamplePlayer();
    standing.numberid = 10001;
    std::strcpy(standing.base.nickname, "棋手一");
    standing.game.tableid = -1;
    room[PlayerKey(standing.numberid, standing.areaid)] = standing;
    GmTriples list{};
    list.count = 2;
    const int32_t entries[2][3] = {{10001, 7, 0x7F000001}, {10002, 7, 0x7F000001}};
    std::memcpy(list.entries, entries, sizeof entries);
    server.SendMessage(CDlgGM2::kSameIpList, reinterpret_cast<WPARAM>(&room), reinterpret_cast<LPARAM>(&list));
    server.CheckDlgButton(CDlgGM2::kPrivateChat, BST_CHECKED);
    Type(&server, CDlgGM2::kRoomNotice, "今晚八点有比赛，欢迎参加！");
    server.CenterWindow();
    server.ShowWindow(SW_SHOW);
    Shot(&server, "gm-server.png");
}

TEST_F(RoomDialogShots, CardDialogFilled)
{
    CNoviceCardDlg dlg(nullptr, nullptr);
    ASSERT_TRUE(dlg.Create(CNoviceCardDlg::IDD, nullptr));
    dlg.SetCardKind("卡密充值");
    Type(&dlg, CNoviceCardDlg::kCode1, "1234");
    Type(&dlg, CNoviceCardDlg::kCode2, "5678");
    dlg.ShowWindow(SW_SHOW);
    Shot(&dlg, "card.png");
}

}  // namespace
