// Two Lobby programs on one real X display against one development hall, driven by real input: a
// table locked with its first player's password asks a newcomer for it; a player invited from
// another table accepts and sits down there; a member asks a player to leave its table.
#include "MainWindowView.h"
#include "TwoLobbyRoomTest.h"
#include "tests/support/SampleBoard.h"

#include "tools/devhall/DevRecords.h"
#include "tools/devhall/RoomServices.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace roomrequestse2e {

using namespace lobbyx;

const std::string kPasswordTitle = reinterpret_cast<const char*>(u8"输入密码");
constexpr char kTablePassword[] = "lock88";
// The rows of the player menu (fixed items, then the room's template, separators left out) for a
// player seated at another table, and at the menu owner's own table; for a player at a table, when
// the menu's owner holds no seat, the flower submenu's row.
constexpr int kInviteRow = 5, kFollowAtOtherTableRow = 6, kAskToLeaveRow = 4, kFlowersRow = 5;

// The top left corner of the room's props bar in a shot, its left edge that of the chat bar:
// where the opaque pixels of the bar's background at its left (before its first button) are
// found; (-1, -1) when they are not.
QPoint PropsBar(const QImage& shot, const QImage& background, int left)
{
    std::vector<QPoint> opaque;
    for (int y = 0; y < background.height(); ++y)
        for (int x = 0; x < 50; ++x)
            if (qAlpha(background.pixel(x, y)) == 255)
                opaque.emplace_back(x, y);
    if (opaque.empty())
        return {-1, -1};
    for (int top = 0; top + background.height() <= shot.height(); ++top)
        if (std::all_of(opaque.begin(), opaque.end(), [&](const QPoint& p) {
                return (shot.pixel(left + p.x(), top + p.y()) & 0xFFFFFF) == (background.pixel(p) & 0xFFFFFF);
            }))
            return {left, top};
    return {-1, -1};
}

class RoomRequestsEndToEndTest : public TwoLobbyRoomTest {
protected:
    LobbyInstall& Lobby(int index) { return index == 0 ? m_first : m_second; }

    // Answers the lobby's message box with Return once it is drawn, after saving it; false when no
    // box came or it stayed.
    bool Answer(int lobby, const std::string& shotName)
    {
        QImage shown;
        const std::string box = WaitMessageBox(Lobby(lobby).Pid(), &shown);
        if (box.empty())
            return false;
        Save(shown, shotName);
        return AnswerMessageBox(Lobby(lobby).Pid(), box, shown);
    }

    // True once the lobby's game client shows its table window: it takes the focus as it comes,
    // which would close a menu or take a key meant for a box.
    bool TableWindowShown(int lobby)
    {
        pid_t client = 0;
        return WaitUntil([&] { return (client = GameClientOf(Lobby(lobby).Pid())) > 0; }) &&
            WaitUntil([&] { return !WindowOfSize(client, 640, 560).empty(); });
    }

    // True once the hall has the player at the table and seat.
    bool SeatedAt(int32_t numberid, int32_t tableid, int32_t seat)
    {
        return WaitUntil([&] {
            int32_t table = 0, held = -1;
            return m_first.Hall().Rooms().SeatOf(kRoom, numberid, &table, &held) && table == tableid && held == seat;
        });
    }

    // Opens the player menu of the player drawn at the seat of the table in the main window and
    // clicks its row; false when the menu did not come or has no such row.
    bool ChooseFromMenu(int lobby, const std::string& main, QPoint table, int seat, int row, const std::string& shot)
    {
        const std::string menu = RightClickMenu(Lobby(lobby).Pid(), main, table + kSeatPoint[seat]);
        if (menu.empty())
            return false;
        const QImage drawn = WaitMenu(menu);
        Save(drawn, shot);
        return ClickMenuRow(menu, drawn, row);
    }
};

class LockedTableEndToEndTest : public RoomRequestsEndToEndTest {
protected:
    // The first player's saved table options for the sample game ask for a password at its tables.
    void SetUpLobbies() override
    {
        std::string options(10 + 4 + 72, '\0');
        std::memcpy(options.data(), "MGO", 3);
        options[10] = 1;  // version 1
        std::memcpy(options.data() + 14 + 2, kTablePassword, std::strlen(kTablePassword));
        options[14 + 69] = 1;  // followed players are exempt
        std::ofstream(m_first.Folder() + "game/Sample/My_game_1_10001", std::ios::binary) << options;
        RoomRequestsEndToEndTest::SetUpLobbies();
    }
};

// The first player's table options lock its table: the second player's click on the other seat
// asks for the password; a wrong one is refused by the hall, the right one seats the player.
TEST_F(LockedTableEndToEndTest, ALockedTableAsksANewcomerForItsPassword)
{
    std::string mainFirst, mainSecond;
    ASSERT_NO_FATAL_FAILURE(SignInBoth(&mainFirst, &mainSecond));
    const QImage roomFirst = EnterRoom(mainFirst, 1);
    const QImage roomSecond = EnterRoom(mainSecond, 2);
    const QPoint tableFirst = FirstTable(roomFirst), tableSecond = FirstTable(roomSecond);
    ASSERT_GE(tableFirst.x(), 0) << "no table drawn";
    ASSERT_GE(tableSecond.x(), 0) << "no table drawn";
    ASSERT_TRUE(WaitUntil([&] { return !m_first.Hall().Rooms().TableOptions(10001).empty(); }))
        << "the room sent no table options";

    ASSERT_TRUE(SitByClick(mainFirst, tableFirst + kSeatPoint[0], 10001, 0));
    ASSERT_TRUE(m_first.Hall().Rooms().Locked(kRoom, kTable)) << "the table took the password of the options";
    // The first lobby's table window takes the display's focus as it comes: waited for here, it
    // cannot come while the second player types into a prompt (the two lobbies share one display).
    ASSERT_TRUE(TableWindowShown(0));
    // The second lobby draws the lock on the table (its game client may cover the first one's).
    Activate(mainSecond);
    const QImage locked = WaitShot(mainSecond,
                                   [&](const QImage& shot) { return Changed(roomSecond, shot, tableSecond, 0) > 400; });
    Save(locked, "locked-table.png");

    for (const char* typed : {"wrong1", kTablePassword}) {
        SCOPED_TRACE(typed);
        const QPoint chair = tableSecond + kSeatPoint[1];
        const std::string prompt = ClickForWindow(m_second.Pid(), mainSecond, chair.x(), chair.y(), kPasswordTitle);
        ASSERT_FALSE(prompt.empty()) << "no password prompt";
        Save(WaitStill(prompt),
             std::string("table-password-") + (typed == kTablePassword ? "right" : "wrong") + ".png");
        ASSERT_TRUE(Activate(prompt)) << "the prompt never came to the front";
        ASSERT_TRUE(WaitForFocus(prompt)) << "the prompt takes no keys";
        XdoTool(std::string("type --delay 30 '") + typed + "'");
        XdoTool("key Return");
        ASSERT_TRUE(WaitWindowGone(m_second.Pid(), kPasswordTitle)) << "the prompt stays";
        if (typed != kTablePassword) {
            ASSERT_TRUE(Answer(1, "table-password-refused.png")) << "the refusal was not shown";
        }
    }
    EXPECT_TRUE(Seated(10002, 1)) << "the right password seats the second player";
}

// A player seated at another table is invited from the player menu: the invited player accepts
// the invitation and sits down at the inviter's table. Followed from the same menu, the hall keeps
// and answers the relation.
TEST_F(RoomRequestsEndToEndTest, AnInvitedPlayerAcceptsAndSitsAtTheInvitersTable)
{
    std::string mainFirst, mainSecond;
    ASSERT_NO_FATAL_FAILURE(SignInBoth(&mainFirst, &mainSecond));
    const QImage roomFirst = EnterRoom(mainFirst, 1);
    const QImage roomSecond = EnterRoom(mainSecond, 2);
    const QPoint tableFirst = FirstTable(roomFirst), tableSecond = FirstTable(roomSecond);
    ASSERT_GE(tableFirst.x(), 0) << "no table drawn";
    // The second sits at table 2 (the cell right of table 1), the first at table 1 after it.
    const QPoint secondTable(tableSecond.x() + 210, tableSecond.y()),
        secondTableFirst(tableFirst.x() + 210, tableFirst.y());
    ASSERT_TRUE(SitByClick(mainSecond, secondTable + kSeatPoint[1], 10002, 1, 2));
    ASSERT_TRUE(TableWindowShown(1));
    ASSERT_TRUE(SitByClick(mainFirst, tableFirst + kSeatPoint[0], 10001, 0));
    ASSERT_TRUE(TableWindowShown(0));
    Activate(mainFirst);
    WaitShot(mainFirst, [&](const QImage& shot) { return Changed(roomFirst, shot, secondTableFirst, 1) > 400; });

    ASSERT_TRUE(ChooseFromMenu(0, mainFirst, secondTableFirst, 1, kFollowAtOtherTableRow, "menu-other-table.png"))
        << "no menu to follow from";
    ASSERT_TRUE(WaitUntil([&] { return m_first.Hall().Rooms().Relation(10001, 10002) == 1; })) << "not followed";
    ASSERT_TRUE(ChooseFromMenu(0, mainFirst, secondTableFirst, 1, kInviteRow, "menu-invite.png"))
        << "no menu to invite from";
    ASSERT_TRUE(Answer(1, "invitation.png")) << "the invitation was not shown";
    EXPECT_TRUE(SeatedAt(10002, kTable, 1)) << "the invited player sits at the inviter's table";
}

// A member seated at a table asks the player at its other seat to leave once their round has
// ended: that player is told who asked, and stands up.
TEST_F(RoomRequestsEndToEndTest, AMemberAsksThePlayerAtItsTableToLeave)
{
    const std::string mainFirst = Driver(0).SignIn("player1", "hall123");
    ASSERT_FALSE(mainFirst.empty()) << m_first.Output();
    const std::string mainMaster = Driver(1).SignIn("gm1", "gm789");  // a member
    ASSERT_FALSE(mainMaster.empty()) << m_second.Output();
    const QImage roomFirst = EnterRoom(mainFirst, 1);
    const QImage roomMaster = EnterRoom(mainMaster, 2);
    const QPoint tableFirst = FirstTable(roomFirst), tableMaster = FirstTable(roomMaster);
    ASSERT_GE(tableMaster.x(), 0) << "no table drawn";
    ASSERT_TRUE(SitByClick(mainMaster, tableMaster + kSeatPoint[0], 10900, 0));
    ASSERT_TRUE(TableWindowShown(1));
    ASSERT_TRUE(SitByClick(mainFirst, tableFirst + kSeatPoint[1], 10001, 1));
    ASSERT_TRUE(TableWindowShown(0));
    // A player in a running round is not asked to leave: the round that starts is resigned first.
    hallsim::SampleGameRole& game = m_first.Hall().SampleGame();
    ASSERT_TRUE(WaitUntil([&] { return game.Rounds(kRoom, kTable) == 1; })) << "the round started";
    const std::string tableWindow = WindowOfSize(GameClientOf(m_first.Pid()), 640, 560);
    Activate(tableWindow);
    ASSERT_TRUE(Resign(tableWindow)) << "the resign was not taken";
    ASSERT_EQ(game.WaitResult(kRoom, kWaitMs, kTable), 0) << "the player resigned";
    Activate(mainMaster);
    WaitShot(mainMaster, [&](const QImage& shot) { return Changed(roomMaster, shot, tableMaster, 1) > 400; });

    ASSERT_TRUE(ChooseFromMenu(1, mainMaster, tableMaster, 1, kAskToLeaveRow, "menu-ask-to-leave.png"))
        << "no menu to ask from";
    ASSERT_TRUE(Answer(0, "asked-to-leave.png")) << "the player was not told";
    EXPECT_TRUE(WaitUntil([&] {
        int32_t table = 0, seat = 0;
        return !m_first.Hall().Rooms().SeatOf(kRoom, 10001, &table, &seat);
    })) << "the player stood up";
    int32_t table = 0, seat = 0;
    EXPECT_TRUE(m_first.Hall().Rooms().SeatOf(kRoom, 10900, &table, &seat)) << "the member stays";
}

// A player who owns a clean-score card uses it from the room's props bar: the prop is named and the
// hall clears the player's lost rounds and says so.
TEST_F(RoomRequestsEndToEndTest, AClearScoreCardIsUsedFromTheRoomsPropsBar)
{
    devhall::Account account = *m_first.Hall().Accounts().FindById(10001);
    account.losses = 3;
    m_first.Hall().Accounts().Update(account);
    devhall::BagItem held;
    ASSERT_TRUE(m_first.Hall().Accounts().AddToBag(10001, devhall::kCleanScoreCard, 1, &held));
    const std::string main = Driver(0).SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_first.Output();
    const QImage room = EnterRoom(main, 1);
    const QPoint bar = ChatBar(room);
    ASSERT_GE(bar.x(), 0) << "no chat bar";
    const QImage background(QString::fromStdString(m_first.Folder() + "resource/Prop/bkgnd.png"));
    const QPoint props = PropsBar(room, background.convertToFormat(QImage::Format_ARGB32), bar.x());
    ASSERT_GE(props.x(), 0) << "no props bar";
    // The clean-score button.
    const std::string use = ClickForWindow(m_first.Pid(), main, props.x() + 76 + 17, props.y() + 6 + 17,
                                           reinterpret_cast<const char*>(u8"使用道具"));
    ASSERT_FALSE(use.empty()) << "no prop window";
    Shot(use, "use-clean-score-card.png");
    Click(use, Driver(0).Left() + 112 + 40, Driver(0).Top() + 90 + 14);  // 使用
    ASSERT_TRUE(WaitUntil([&] { return m_first.Hall().Accounts().FindById(10001)->losses == 0; }))
        << "the card was not used";
    const std::string told = FindWindow(m_first.Pid(), reinterpret_cast<const char*>(u8"商城"));
    ASSERT_FALSE(told.empty()) << "the mall said nothing";
    Shot(told, "clean-score-card-used.png");
}

// A player who owns a find-player card asks from the room's props bar where another player is:
// the card is used up and the answer names the room, the table and the seat.
TEST_F(RoomRequestsEndToEndTest, TheFindPlayerCardShowsWhereThePlayerSits)
{
    devhall::BagItem held;
    ASSERT_TRUE(m_first.Hall().Accounts().AddToBag(10001, devhall::kFindPlayerCard, 1, &held));
    std::string mains[2];
    ASSERT_NO_FATAL_FAILURE(SignInBoth(&mains[0], &mains[1]));
    const QImage room = EnterRoom(mains[0], 1);
    const QPoint tableSecond = FirstTable(EnterRoom(mains[1], 2));
    ASSERT_TRUE(SitByClick(mains[1], tableSecond + kSeatPoint[1], 10002, 1));
    ASSERT_TRUE(TableWindowShown(1));
    const QPoint bar = ChatBar(room);
    ASSERT_GE(bar.x(), 0) << "no chat bar";
    const QImage background(QString::fromStdString(m_first.Folder() + "resource/Prop/bkgnd.png"));
    const QPoint props = PropsBar(room, background.convertToFormat(QImage::Format_ARGB32), bar.x());
    ASSERT_GE(props.x(), 0) << "no props bar";
    const std::string title = reinterpret_cast<const char*>(u8"找人");
    // The find-player button.
    const std::string find = ClickForWindow(m_first.Pid(), mains[0], props.x() + 121 + 17, props.y() + 6 + 17, title);
    ASSERT_FALSE(find.empty()) << "no find-player window";
    Activate(find);
    ASSERT_TRUE(WaitForFocus(find));
    XdoTool("type --delay 30 10002");
    Shot(find, "find-player.png");
    Click(find, Driver(0).Left() + 112 + 40, Driver(0).Top() + 90 + 14);  // 查找
    ASSERT_TRUE(WaitUntil([&] { return m_first.Hall().Accounts().Bag(10001)[0].amount == 0; }))
        << "the card was not used";
    ASSERT_TRUE(WaitUntil([&] {
        const std::string answer = FindWindow(m_first.Pid(), title, 100);
        return !answer.empty() && answer != find;
    })) << "no answer shown";
    SaveScreen("find-player-answer.png");
}

// The game master, standing in the room, sends a blessing from the room's blessing dialog: the
// hall takes its price and the whole room shows it in the blessing's red.
TEST_F(RoomRequestsEndToEndTest, AGameMasterSendsABlessingTheRoomSees)
{
    const std::string main = Driver(0).SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_first.Output();
    const std::string master = Driver(1).SignIn("gm1", "gm789");
    ASSERT_FALSE(master.empty()) << m_second.Output();
    const QImage room = EnterRoom(main, 1);
    const QImage masterRoom = EnterRoom(master, 2);
    const QPoint bar = ChatBar(room);
    ASSERT_GE(bar.x(), 0) << "no chat bar";
    const QRgb red = qRgb(0xFA, 0x17, 0x17);
    const int before = ChatPixels(WaitStill(main), bar, red);
    const int32_t beans = m_first.Hall().Accounts().FindById(10900)->coin3;

    const QImage strip(QString::fromStdString(m_second.Folder() + "resource/Room/btn_bless.bmp"));
    const QPoint button = FindStripButton(masterRoom, strip);
    ASSERT_GE(button.x(), 0) << "no blessing button";
    const std::string bless = ClickForWindow(m_second.Pid(), master, button.x(), button.y(),
                                             reinterpret_cast<const char*>(u8"祝福"));
    ASSERT_FALSE(bless.empty()) << "no blessing dialog";
    WaitStill(bless);
    const int left = Driver(1).Left(), top = Driver(1).Top();
    const auto typeAt = [&](int x, int y, const char* text) {
        Activate(bless);
        if (!WaitForFocus(bless) || !ClickAt(bless, left + x, top + y))
            return false;
        XdoTool(std::string("type --delay 30 '") + text + "'");
        return true;
    };
    ASSERT_TRUE(typeAt(92 + 40, 62 + 11, "Ann"));
    ASSERT_TRUE(typeAt(68 + 100, 374 + 20, "happy birthday"));
    Shot(bless, "blessing.png");
    Click(bless, left + 150 + 45, top + 484 + 14);  // 确定
    ASSERT_TRUE(WaitUntil([&] {
        return m_first.Hall().Accounts().FindById(10900)->coin3 == beans - devhall::kBlessingPrice;
    })) << "the blessing was not paid";
    Activate(main);
    const QImage shown = WaitShot(main, [&](const QImage& shot) { return ChatPixels(shot, bar, red) > before + 20; });
    Save(shown, "blessing-in-the-room.png");
    EXPECT_GT(ChatPixels(shown, bar, red), before + 20) << "the room shows the blessing";
}

// A player who holds no seat gives a rose to a seated player from the flower submenu: both rooms'
// chats tell of the gift as a system message (the room's red), and so does the receiver's game
// client, not in the game master's name ("[网管]").
TEST_F(RoomRequestsEndToEndTest, BothPlayersAreToldOfAGift)
{
    std::string mains[2];
    ASSERT_NO_FATAL_FAILURE(SignInBoth(&mains[0], &mains[1]));
    const QImage rooms[2] = {EnterRoom(mains[0], 1), EnterRoom(mains[1], 2)};
    const QPoint table = FirstTable(rooms[0]), tableSecond = FirstTable(rooms[1]);
    ASSERT_GE(table.x(), 0) << "no table drawn";
    ASSERT_TRUE(SitByClick(mains[1], tableSecond + kSeatPoint[1], 10002, 1));
    ASSERT_TRUE(TableWindowShown(1)) << "no table window";
    const QRgb red = qRgb(0xFF, 0, 0);
    QPoint bars[2];
    int before[2];
    for (int i = 0; i < 2; ++i) {
        Activate(mains[i]);
        const QImage shot = WaitStill(mains[i]);
        bars[i] = ChatBar(shot);
        ASSERT_GE(bars[i].x(), 0) << "no chat bar";
        before[i] = ChatPixels(shot, bars[i], red);
    }
    Activate(mains[0]);
    WaitShot(mains[0], [&](const QImage& shot) { return Changed(rooms[0], shot, table, 1) > 400; });
    const std::string menu = RightClickMenu(m_first.Pid(), mains[0], table + kSeatPoint[1]);
    ASSERT_FALSE(menu.empty()) << "no player menu";
    const QImage menuShot = WaitMenu(menu);
    Save(menuShot, "menu-gifts.png");
    const std::set<std::string> menus = VisibleWindows(m_first.Pid());
    ASSERT_TRUE(ClickMenuRow(menu, menuShot, kFlowersRow)) << "the menu has fewer items";
    const std::string flowers = WaitNewWindow(m_first.Pid(), menus);
    ASSERT_FALSE(flowers.empty()) << "no flower submenu";
    ASSERT_TRUE(ClickMenuRow(flowers, WaitMenu(flowers), 0)) << "the flower submenu is empty";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Activate(mains[i]);
        const QImage told = WaitShot(
            mains[i], [&](const QImage& shot) { return ChatPixels(shot, bars[i], red) > before[i] + 20; });
        Save(told, "gift-told-" + std::to_string(i + 1) + ".png");
        EXPECT_GT(ChatPixels(told, bars[i], red), before[i] + 20) << "the gift's line in the room";
    }
    // The game client's log holds what its chat got, and by which channel (1: "系统消息: ").
    EXPECT_TRUE(WaitUntil([&] {
        return GameClientLogs(m_second).find("CMainDlg::OnChat context: 棋手一赠送给您一份玫瑰，您得到100欢乐豆。, "
                                             "channel = 1") != std::string::npos;
    })) << "the receiver's game client";
}

}  // namespace roomrequestse2e
