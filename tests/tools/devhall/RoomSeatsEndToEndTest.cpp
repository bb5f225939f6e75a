// Two Lobby programs on one real X display against one development hall: both players enter the
// same room from the game list and sit at table 1 by clicking seats, each sees the other seated,
// and each lobby's own game client shows its table window. There they play rounds with the mouse:
// each game client lists both players, each result reaches both game clients and both rooms and
// moves the beans on both cards and in both lists. They leave the table (the one who stays sees
// the other leave its list) and sit again for another round, where a line typed at the table
// reaches the other; the hall is killed mid-round and started again. In the room the two players
// chat by typing, each line in the colour its sender chose.
#include "TwoLobbyRoomTest.h"
#include "tests/fixtures/PlayerCardView.h"
#include "tests/support/SampleBoard.h"
#include "tests/fixtures/TablePlayerList.h"
#include "tools/hallsim/SimBody.h"
#include "tools/hallsim/SimLink.h"

#include <algorithm>
#include <set>

namespace {

using namespace lobbyx;

constexpr int32_t kStartBeans[2] = {20000, 15000};  // the sample accounts'
constexpr int32_t kStake = devhall::RoundResults::kStake;
// The table window's close button (the fifth of its system buttons) and the middle of its message
// box's OK button, in their windows.
constexpr int kCloseX = 510 + 4 * 24 + 9, kCloseY = 5 + 9;
constexpr int kBoxOkX = 126 + 32, kBoxOkY = 94 + 12;
// The chat button of the table window's chat panel.
constexpr int kChatButtonX = 558, kChatButtonY = 533;

// The nicknames of the sample accounts (GBK).
const std::string kNicknames[2] = {"棋手一", "棋手二"};

class RoomSeatsEndToEndTest : public TwoLobbyRoomTest {
protected:
    // The room page in front (a started game client may cover it) once both seats show players.
    QImage BothSeated(const std::string& main, const QImage& empty, QPoint table)
    {
        Activate(main);
        return WaitShot(main, [&](const QImage& shot) {
            return Changed(empty, shot, table, 0) > 400 && Changed(empty, shot, table, 1) > 400;
        });
    }

    // Both players sign in, enter the room and sit at table 1 (the first at seat 0), and each room
    // shows both seated; each lobby's own game client then shows its table window (OpenTables).
    // The first room's shot with both seated.
    QImage SitBoth()
    {
        if (!SignInAndEnter())
            return {};
        for (int seat = 0; seat < 2; ++seat) {
            if (!SitDown(seat)) {
                ADD_FAILURE() << "seat " << seat << " taken by its player";
                return {};
            }
        }
        QImage seated[2];
        for (int seat : {1, 0}) {
            seated[seat] = BothSeated(m_mains[seat], m_empties[seat], m_corners[seat]);
            EXPECT_GT(Changed(m_empties[seat], seated[seat], m_corners[seat], 0), 400) << "the first player at seat 0";
            EXPECT_GT(Changed(m_empties[seat], seated[seat], m_corners[seat], 1), 400) << "the second player at seat 1";
        }
        return OpenTables() ? seated[0] : QImage();
    }
    // Both sign in and enter the room; false when a step failed.
    bool SignInAndEnter()
    {
        SignInBoth(&m_mains[0], &m_mains[1]);
        if (HasFatalFailure())
            return false;
        for (int seat = 0; seat < 2; ++seat) {
            m_empties[seat] = EnterRoom(m_mains[seat], seat + 1);
            m_corners[seat] = FirstTable(m_empties[seat]);
            if (m_corners[seat].x() < 0) {
                ADD_FAILURE() << "no table drawn in room " << seat;
                return false;
            }
        }
        return true;
    }
    // Each seat's lobby started its own game client, which announced itself through its lobby: its
    // table window, the two side by side. The round starts when both have.
    bool OpenTables()
    {
        for (int seat = 0; seat < 2; ++seat) {
            m_tables[seat] = TableWindow(seat, &m_clients[seat]);
            if (m_tables[seat].empty()) {
                ADD_FAILURE() << "no game client for seat " << seat;
                return false;
            }
            ToItsSide(m_tables[seat], seat);
        }
        return true;
    }

    // The row of the seat's player in a game client's list after the rounds, the first player
    // having won each.
    static QImage Row(int seat, int rounds)
    {
        const int32_t beans = kStartBeans[seat] + (seat == 0 ? rounds : -rounds) * kStake;
        return ExpectedListRow({kNicknames[seat], std::to_string(beans), std::to_string(rounds)});
    }
    // True when the shot of a table window lists each of the rows and none of the absent ones.
    static bool ListHolds(const QImage& shot, std::initializer_list<QImage> rows,
                          std::initializer_list<QImage> absent = {})
    {
        const auto shown = [&](const QImage& row) { return ListShowsRow(shot, row); };
        return std::all_of(rows.begin(), rows.end(), shown) && std::none_of(absent.begin(), absent.end(), shown);
    }
    // The table window in front, shot until its list holds the rows (ListHolds); the last shot.
    static QImage ListShot(const std::string& table, std::initializer_list<QImage> rows,
                           std::initializer_list<QImage> absent = {})
    {
        Activate(table);
        return WaitShot(table, [&](const QImage& shot) { return ListHolds(shot, rows, absent); });
    }

    LobbyInstall& Lobby(int seat) { return seat == 0 ? m_first : m_second; }
    // True once the game clients of the seat's lobby have logged the text (GBK), after the first
    // bytes of their logs when given.
    bool GameClientLogged(int seat, const std::string& text, size_t after = 0)
    {
        return WaitUntil([&] { return GameClientLogs(Lobby(seat)).find(text, after) != std::string::npos; });
    }
    // True once the seat's lobby has written the line to its standard error (UTF-8).
    bool LobbyLogged(int seat, const char8_t* line)
    {
        return WaitUntil(
            [&] { return Lobby(seat).Output().find(reinterpret_cast<const char*>(line)) != std::string::npos; });
    }
    // The result of the round at the table once it has ended (0 or 1 the winning seat, 2 a draw),
    // -1 when it does not end.
    int RoundResult()
    {
        hallsim::SampleGameRole& game = m_first.Hall().SampleGame();
        int result = -1;
        WaitUntil([&] { return (result = game.WaitResult(kRoom, 0, kTable)) >= 0; });
        return result;
    }
    // The first player's move in the middle cell of a round the hall has started; true once the hall
    // has it. The game client takes the click only once it has the round too, which a loaded machine
    // gives it later than the hall: the cell is clicked again until the move arrives.
    bool FirstMove()
    {
        hallsim::SampleGameRole& game = m_first.Hall().SampleGame();
        const auto [cellX, cellY] = sampleboard::CellInWindow(4);
        return WaitUntil([&] {
            if (game.Moves(kRoom, kTable) == 0)
                Click(m_tables[0], cellX, cellY);
            return game.Moves(kRoom, kTable) == 1;
        });
    }
    // Sits the seat's player at table 1 by a click on its seat in the room; true once the hall has
    // it there.
    bool SitDown(int seat) { return SitByClick(m_mains[seat], m_corners[seat] + kSeatPoint[seat], 10001 + seat, seat); }
    // Leaves the table as a player does: the table window's close button, and OK when it asks;
    // true once the game client has ended and the seat is free.
    bool LeaveTable(int seat)
    {
        std::string box;
        ClickUntil(m_tables[seat], kCloseX, kCloseY, [&] {
            return !(box = WindowOfSize(m_clients[seat], 400, 130)).empty() || !GameClientOf(Lobby(seat).Pid());
        });
        const auto left = [&] {
            int32_t held = 0, at = 0;
            return !GameClientOf(Lobby(seat).Pid()) && !m_first.Hall().Rooms().SeatOf(kRoom, 10001 + seat, &held, &at);
        };
        if (!box.empty())
            ClickUntil(box, kBoxOkX, kBoxOkY, left);
        return WaitUntil(left);
    }

    std::string m_mains[2];  // each player's main window
    QImage m_empties[2];  // each room page before anyone sat
    QPoint m_corners[2];  // table 1's top left corner in each room page
    std::string m_tables[2];  // each seat's table window, once OpenTables found it
    pid_t m_clients[2] = {0, 0};  // each seat's game client, once it showed its table window
};

TEST_F(RoomSeatsEndToEndTest, TwoPlayersSitAtTableOneAndPlayTwoRoundsForBeans)
{
    const QImage seated = SitBoth();
    ASSERT_FALSE(seated.isNull());
    Save(seated, "two-players-at-table-1.png");
    Save(seated, "room-both-seated.png", PLAY_SHOTS_DIR);

    // Each game client lists both players with their beans and the rounds they have played; the
    // players take turns with the mouse in their table windows.
    for (int seat = 0; seat < 2; ++seat)
        EXPECT_TRUE(ListHolds(ListShot(m_tables[seat], {Row(0, 0), Row(1, 0)}), {Row(0, 0), Row(1, 0)}))
            << "seat " << seat << " lists both players";
    const auto [buttonX, buttonY] = sampleboard::ButtonInWindow();
    const auto [faceX, faceY] = sampleboard::ButtonFaceInWindow();
    const auto offers = [&, faceX = faceX, faceY = faceY](const std::string& table, unsigned face) {
        const QImage shot = WaitShot(
            table, [&](const QImage& s) { return s.width() > faceX && (s.pixel(faceX, faceY) & 0xFFFFFF) == face; });
        return (shot.pixel(faceX, faceY) & 0xFFFFFF) == face;
    };
    // The second player presses 认输 once, and the button asks to confirm; the first player's move
    // ends the question: the button offers resigning again instead of resigning at the next press.
    ASSERT_TRUE(offers(m_tables[1], sampleboard::kResignFace));
    ASSERT_TRUE(ClickAt(m_tables[1], buttonX, buttonY));
    ASSERT_TRUE(offers(m_tables[1], sampleboard::kConfirmFace)) << "the resign button asks";
    Save(Grab(m_tables[1]), "table-1-resign-asks.png");

    hallsim::SampleGameRole& game = m_first.Hall().SampleGame();
    const int moves[] = {0, 3, 1, 4, 2};  // X (seat 0) takes the top row, O answers in the middle
    for (int i = 0; i < 5; ++i) {
        const auto [x, y] = sampleboard::CellInWindow(moves[i]);
        WaitUntil([&] {
            if (game.Moves(kRoom, kTable) == i)
                Click(m_tables[i % 2], x, y);
            return game.Moves(kRoom, kTable) > i;
        });
        ASSERT_EQ(game.Moves(kRoom, kTable), i + 1) << "move " << i;
        if (i == 0) {
            EXPECT_TRUE(offers(m_tables[1], sampleboard::kResignFace)) << "the move ended the question";
        }
    }
    EXPECT_EQ(RoundResult(), 0);
    const QImage won = Grab(m_tables[0]);
    Save(won, "table-1-round-won.png");

    // Both ask for the next round with the board's button once it offers it, and the second player
    // resigns that round with the same button. On a loaded machine a press can come before the game
    // client takes it, or after the question it asked has lapsed: each is pressed again.
    for (const std::string& table : m_tables) {
        Activate(table);
        ASSERT_TRUE(AskForTheNextRound(table)) << "the next round's button";
    }
    ASSERT_TRUE(WaitUntil([&] { return game.Rounds(kRoom, kTable) == 2; }));
    EXPECT_EQ(game.Moves(kRoom, kTable), 0);
    Activate(m_tables[1]);
    ASSERT_TRUE(Resign(m_tables[1])) << "the resign was not taken";
    const int result = RoundResult();
    EXPECT_EQ(result, 0) << "the first player wins the resigned round";
    const QImage resigned = WaitShot(m_tables[0], [&](const QImage& shot) { return shot != won; });
    Save(resigned, "table-1-second-round-resigned.png");

    // Each result is a line in both game clients' chats (their logs hold what the chat got) and in
    // both rooms, and moves the stake: the cards show the new beans.
    const std::string lines[2] = {"第1桌第1局：棋手一胜棋手二，棋手一欢乐豆+100，棋手二欢乐豆-100",
                                  "第1桌第2局：棋手一胜棋手二（认输），棋手一欢乐豆+100，棋手二欢乐豆-100"};
    for (int seat = 0; seat < 2; ++seat) {
        SCOPED_TRACE(seat);
        for (const std::string& line : lines)
            EXPECT_TRUE(GameClientLogged(seat, "CMainDlg::OnChat context: " + line + ", channel = 0"));
        EXPECT_TRUE(
            GameClientLogged(seat, "CMainDlg::OnGameResultMsg 结果消息【msg.rs[i].context = 棋手二  欢乐豆 -100】"));
        // Both lists follow: the new beans, two rounds each.
        const QImage listed = ListShot(m_tables[seat], {Row(0, 2), Row(1, 2)});
        EXPECT_TRUE(ListHolds(listed, {Row(0, 2), Row(1, 2)})) << "the list after two rounds";
        if (seat == 1)
            Save(listed, "table-player-list.png", PLAY_SHOTS_DIR);
    }
    Save(Grab(m_tables[0]), "finished-game.png", PLAY_SHOTS_DIR);
    EXPECT_EQ(m_first.Hall().Accounts().FindById(10001)->coin3, kStartBeans[0] + 2 * kStake);
    EXPECT_EQ(m_first.Hall().Accounts().FindById(10002)->coin3, kStartBeans[1] - 2 * kStake);
    for (int seat = 0; seat < 2; ++seat) {
        SCOPED_TRACE(seat);
        const std::string& main = m_mains[seat];
        Activate(main);
        const QPoint bar = ChatBar(m_empties[seat]);
        const int redBefore = ChatPixels(m_empties[seat], bar, qRgb(255, 0, 0));
        const QImage after = WaitShot(
            main, [&](const QImage& shot) { return ChatPixels(shot, bar, qRgb(255, 0, 0)) > redBefore + 200; });
        EXPECT_GT(ChatPixels(after, bar, qRgb(255, 0, 0)), redBefore + 200) << "the results' lines in the room";
        if (seat == 0)
            Save(after, "room-after-two-rounds.png", PLAY_SHOTS_DIR);
        // The player card is on the home page: its tab, then the room's again.
        ASSERT_TRUE(TurnToPage(main, false)) << "the home page";
        const QImage beans = ExpectedCardBeans(Lobby(seat).Folder(), kStartBeans[seat] + (seat == 0 ? 2 : -2) * kStake);
        const QImage home = WaitShot(main, [&](const QImage& shot) { return CardShowsBeans(shot, beans); });
        EXPECT_TRUE(CardShowsBeans(home, beans)) << "the card shows the beans after both rounds";
        ASSERT_TRUE(TurnToPage(main, true)) << "the room's page";
        WaitShot(main, [&](const QImage& shot) { return FirstTable(shot) == m_corners[seat]; });
    }
}

// Beans the hall gives a seated player outside a round (here the free beans of the welfare page,
// claimed on a lobby link of its own) reach the room of both lobbies and both game clients' lists
// at once, not only after the next round.
TEST_F(RoomSeatsEndToEndTest, BeansGivenOutsideARoundReachBothListsAtOnce)
{
    ASSERT_FALSE(SitBoth().isNull());
    for (int seat = 0; seat < 2; ++seat)
        ASSERT_TRUE(ListHolds(ListShot(m_tables[seat], {Row(0, 0), Row(1, 0)}), {Row(0, 0), Row(1, 0)}))
            << "seat " << seat << " lists both players";

    devhall::DevHall& hall = m_first.Hall();
    auto link = hallsim::SimLink::Connect(hall.LobbyPort(), hall.Deployment().keys);
    ASSERT_TRUE(link && link->StartHandshake() && link->WaitKeyDone(kWaitMs));
    constexpr int32_t kReliefKind = 21, kReliefBeans = 3000;
    const hallsim::BodyWriter claim = hallsim::BodyWriter()
                                          .I32(1)
                                          .I32(10001)
                                          .Text("player1")
                                          .Text(devhall::PasswordDigest(hall.Deployment(), 1, "hall123"))
                                          .I32(kReliefKind)
                                          .I32(0);
    link->SendFrame(25040, claim.Data().data(), static_cast<int>(claim.Size()));
    ASSERT_TRUE(WaitUntil([&] { return hall.Accounts().FindById(10001)->coin3 == kStartBeans[0] + kReliefBeans; }))
        << "no free beans";

    const QImage richer = ExpectedListRow({kNicknames[0], std::to_string(kStartBeans[0] + kReliefBeans), "0"});
    for (int seat = 0; seat < 2; ++seat) {
        const QImage listed = ListShot(m_tables[seat], {richer, Row(1, 0)});
        Save(listed, "list-after-free-beans-" + std::to_string(seat + 1) + ".png");
        EXPECT_TRUE(ListHolds(listed, {richer, Row(1, 0)})) << "seat " << seat << " lists the new beans";
    }
}

TEST_F(RoomSeatsEndToEndTest, BothLeaveTheTableSitAgainForANewRoundAndChatThere)
{
    ASSERT_FALSE(SitBoth().isNull());
    hallsim::SampleGameRole& game = m_first.Hall().SampleGame();
    ASSERT_TRUE(WaitUntil([&] { return game.Rounds(kRoom, kTable) == 1; })) << "the first round starts";

    // Both leave the table (the close button, then OK): the first's leaving ends the round it left,
    // which the second wins, and the second's list drops the first as soon as the first has left.
    ASSERT_TRUE(LeaveTable(0)) << "seat 0 left";
    EXPECT_EQ(RoundResult(), 1) << "the player who stays wins the round the other left";
    const QImage stays = ExpectedListRow({kNicknames[1], std::to_string(kStartBeans[1] + kStake), "1"});
    const QImage alone = ListShot(m_tables[1], {stays}, {ExpectedListRow({kNicknames[0]})});
    EXPECT_TRUE(ListHolds(alone, {stays}, {ExpectedListRow({kNicknames[0]})})) << "the first has left the list";
    ASSERT_TRUE(LeaveTable(1)) << "seat 1 left";

    // They sit down again: the next round starts at the same table with new game clients.
    for (int seat = 0; seat < 2; ++seat) {
        ASSERT_TRUE(SitDown(seat));
    }
    ASSERT_TRUE(OpenTables());
    ASSERT_TRUE(WaitUntil([&] { return game.Rounds(kRoom, kTable) == 2; })) << "a round starts at the same table";
    ASSERT_TRUE(FirstMove());

    // A line typed at the table (the chat button, then Enter) reaches the other game client.
    // The button opens the input pop-up: the line is typed once the pop-up has the focus.
    const std::set<std::string> shown = VisibleWindows(m_clients[0]);
    Click(m_tables[0], kChatButtonX, kChatButtonY);
    std::string input;
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& window : VisibleWindows(m_clients[0]))
            if (!shown.count(window))
                input = window;
        return !input.empty();
    })) << "no chat input";
    // A busy game client may show the pop-up after its table window took the focus back: the
    // pop-up is brought to the front again then.
    if (!WaitForFocus(input, 5000))
        Activate(input);
    ASSERT_TRUE(WaitForFocus(input)) << "the chat input never got the focus";
    XdoTool("type --delay 25 'hello table'");
    XdoTool("key Return");
    EXPECT_TRUE(GameClientLogged(1, "CMainDlg::OnChat context: hello table, channel = 4"));
}

TEST_F(RoomSeatsEndToEndTest, BothPlayersOutliveTheHallDyingMidRound)
{
    ASSERT_FALSE(SitBoth().isNull());
    hallsim::SampleGameRole& game = m_first.Hall().SampleGame();
    ASSERT_TRUE(WaitUntil([&] { return game.Rounds(kRoom, kTable) == 1; })) << "the round starts";
    ASSERT_TRUE(FirstMove());

    // The hall dies mid-round: both game clients count down to their close, both lobbies show the
    // lost link; started again, it finds both lobbies logging in again by themselves.
    const size_t logged[2] = {GameClientLogs(m_first).size(), GameClientLogs(m_second).size()};
    // The table window as it was while playing, once its advert page is drawn (which a loaded
    // machine draws late): the page's board face is at its place, and the panel holds still.
    const QRect advert(454, 32, 180, 120), chat(460, 372, 160, 140);
    const QPoint boardFace(advert.left() + 14, advert.top() + 20);
    const QRgb boardColour = qRgb(0xc9, 0xa8, 0x6a);
    ASSERT_TRUE(Activate(m_tables[0])) << "the table window never came to the front";
    QImage lastAdvert;
    const QImage playing = WaitShot(m_tables[0], [&](const QImage& shot) {
        const QImage now = shot.copy(advert);
        const bool still = shot.pixel(boardFace) == boardColour && now == lastAdvert;
        lastAdvert = now;
        return still;
    });
    ASSERT_EQ(playing.pixel(boardFace), boardColour) << "the advert page was never drawn";
    m_first.StopHall();
    // Each lobby comes back from the task bar as its link to its game client closes at the loss;
    // the first table window, in front again, counts down: its advert as before, its chat not. It
    // closes ten seconds after the loss, so the shot comes before the lobbies' lines.
    EXPECT_TRUE(GameClientLogged(0, "CClient::OnClose", logged[0]));
    for (int seat = 0; seat < 2; ++seat)
        EXPECT_TRUE(WaitUntil([&] { return VisibleWindows(Lobby(seat).Pid()).count(m_mains[seat]) > 0; }))
            << "lobby " << seat << " stayed on the task bar";
    EXPECT_TRUE(Activate(m_tables[0])) << "the table window never came to the front";
    const auto countingDown = [&](const QImage& shot) {
        return shot.copy(advert) == playing.copy(advert) && shot.copy(chat) != playing.copy(chat);
    };
    const QImage countdown = WaitShot(m_tables[0], countingDown);
    if (countingDown(countdown)) {
        Save(countdown, "table-counting-down.png", PLAY_SHOTS_DIR);
    } else {
        SaveScreen("table-not-counting-down.png");
        ADD_FAILURE() << "the table window was covered, or closed, before its countdown showed";
    }
    for (int seat = 0; seat < 2; ++seat)
        EXPECT_TRUE(LobbyLogged(seat, u8"CMainDlg 状态栏显示与大厅服务器的连接已断开")) << "seat " << seat;
    EXPECT_TRUE(GameClientLogged(1, "CClient::OnClose", logged[1]));
    for (int seat = 0; seat < 2; ++seat)
        EXPECT_TRUE(GameClientLogged(seat, "CMainDlg::OnMessageBtn TYPE_LOBBY_CLOSE_GAME", logged[seat]))
            << "seat " << seat;
    std::string error;
    ASSERT_TRUE(m_first.RestartHall(&error)) << error;
    EXPECT_TRUE(WaitUntil([&] { return m_first.Hall().Lobby().SignedIn() == 2; })) << "both lobbies signed in again";
    for (int seat = 0; seat < 2; ++seat)
        EXPECT_TRUE(LobbyLogged(seat, u8"CMainDlg 与大厅服务器的连接已恢复")) << "seat " << seat;
}

}  // namespace

TEST_F(RoomSeatsEndToEndTest, TwoPlayersInOneRoomChatByTypingAndEachSeesTheOthersLineInItsColour)
{
    std::string mainFirst, mainSecond;
    ASSERT_NO_FATAL_FAILURE(SignInBoth(&mainFirst, &mainSecond));
    const QImage roomFirst = EnterRoom(mainFirst, 1);
    const QImage roomSecond = EnterRoom(mainSecond, 2);
    const QPoint barFirst = ChatBar(roomFirst), barSecond = ChatBar(roomSecond);
    ASSERT_GE(barFirst.x(), 0) << "no chat bar";
    ASSERT_GE(barSecond.x(), 0) << "no chat bar";

    // Each picks a colour from the colour box (a double click on a swatch), then types a line into
    // the input and sends it with Enter: the first in blue, the second in red with a web link.
    struct Speaker {
        const std::string& main;
        QPoint bar;
        int swatch;  // the colour box's basic colours: 28 blue, 8 red
        const char* line;
    };
    const Speaker speakers[] = {{mainFirst, barFirst, 28, "hello from player1"},
                                {mainSecond, barSecond, 8, "see <$our site@http://127.0.0.1/@$> player2"}};
    const QRgb colours[] = {qRgb(0, 0, 255), qRgb(255, 0, 0)};
    const std::string listeners[] = {mainSecond, mainFirst};
    const QPoint listenerBars[] = {barSecond, barFirst};
    const std::string colourTitle = reinterpret_cast<const char*>(u8"颜色");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Speaker& speaker = speakers[i];
        Activate(listeners[i]);
        const int before = ChatPixels(Grab(listeners[i]), listenerBars[i], colours[i]);
        const std::string box = ClickForWindow(i == 0 ? m_first.Pid() : m_second.Pid(), speaker.main,
                                               speaker.bar.x() + 25, speaker.bar.y() + 12,
                                               colourTitle);  // the colour button
        ASSERT_FALSE(box.empty()) << "no colour box";
        const int column = speaker.swatch % 8, row = speaker.swatch / 8;
        Click(box, 10 + column * 25 + 10, 28 + row * 25 + 10, 2);
        // Keys go where the focus is: the box is gone, the main window has the focus and the click
        // on the input has reached it before the line is typed.
        ASSERT_TRUE(WaitWindowGone(i == 0 ? m_first.Pid() : m_second.Pid(), colourTitle)) << "the colour box stays";
        Activate(speaker.main);
        ASSERT_TRUE(WaitForFocus(speaker.main)) << "the main window never got the focus";
        ASSERT_TRUE(ClickAt(speaker.main, speaker.bar.x() + 100, speaker.bar.y() + 38)) << "the input's click";
        XdoTool("type --delay 25 '" + std::string(speaker.line) + "'");
        XdoTool("key Return");
        ASSERT_TRUE(WaitUntil([&] { return m_first.Hall().Rooms().ChatLines(kRoom) == i + 1; })) << "not sent";
        Activate(listeners[i]);
        const QImage shown = WaitShot(listeners[i], [&](const QImage& shot) {
            return ChatPixels(shot, listenerBars[i], colours[i]) > before + 20;
        });
        EXPECT_GT(ChatPixels(shown, listenerBars[i], colours[i]), before + 20) << "the line in its colour";
        Save(shown, "room-chat-line-" + std::to_string(i + 1) + ".png");
    }

    // Both sit at table 1: the whole room, its tables with players and its chat, for a look.
    const QPoint tableFirst = FirstTable(roomFirst), tableSecond = FirstTable(roomSecond);
    ASSERT_TRUE(SitByClick(mainFirst, tableFirst + kSeatPoint[0], 10001, 0));
    ASSERT_TRUE(SitByClick(mainSecond, tableSecond + kSeatPoint[1], 10002, 1));
    WaitUntil([&] { return (m_clients[0] = GameClientOf(m_first.Pid())) > 0; });
    WaitUntil([&] { return (m_clients[1] = GameClientOf(m_second.Pid())) > 0; });
    const QImage whole = BothSeated(mainFirst, roomFirst, tableFirst);
    Save(whole, "room-chat.png");
}

// A start (18040) on the room's game link reaches the player's game client once each: one the hall
// sends before it tells the lobby of the seat, when the game client has come, and two more in a
// row with no round end between.
TEST_F(RoomSeatsEndToEndTest, EveryStartOfTheRoomReachesTheGameClientOnceEvenBeforeTheSeat)
{
    const std::string main = Driver(0).SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_first.Output();
    const QPoint corner = FirstTable(EnterRoom(main, 1));
    ASSERT_GE(corner.x(), 0) << "no table drawn in the room";
    const auto start = [](int32_t seconds) { return hallsim::BodyWriter().I32(kRoom).I32(seconds).Data(); };
    hallsim::HallRole& game = m_first.Hall().Game();
    ASSERT_TRUE(game.Push(18040, start(30)));  // ahead of the seat's answer on the link
    ASSERT_TRUE(SitByClick(main, corner + kSeatPoint[0], 10001, 0));
    ASSERT_FALSE(TableWindow(0).empty()) << "no table window";
    const auto heard = [&](int32_t seconds) {
        const std::string line = "CClient::OnMatchStartMsg matchid = " + std::to_string(kRoom) +
            ", startlongs = " + std::to_string(seconds);
        const std::string logs = GameClientLogs(m_first);
        size_t count = 0;
        for (size_t at = logs.find(line); at != std::string::npos; at = logs.find(line, at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(WaitUntil([&] { return heard(30) > 0; })) << "the start before the seat was lost";
    ASSERT_TRUE(game.Push(18040, start(60)));
    ASSERT_TRUE(game.Push(18040, start(90)));
    // The link keeps their order: once the last is logged, every one before it is.
    ASSERT_TRUE(WaitUntil([&] { return heard(90) > 0; }));
    for (int32_t seconds : {30, 60, 90})
        EXPECT_EQ(heard(seconds), 1u) << "the start of " << seconds << " s";
}
