// Two Lobby programs on one real X display against one development hall that is killed and started
// again in the middle of a round: the lobbies come back to the room, and what they are told is the
// hall's own state: the card's coins and picture as the account holds them, a table with a waiting
// player found by the find-seat button, a player's leaving the room counted, and the beans and
// rounds of a round played after the restart shown by the other player's game client.
#include "MainWindowView.h"
#include "TwoLobbyRoomTest.h"
#include "tests/support/SampleBoard.h"
#include "tests/support/TablePlayerList.h"

namespace roomrestarte2e {

using namespace lobbyx;

// The table window's close button (the fifth of its system buttons) and the middle of its message
// box's OK button, in their windows.
constexpr int kCloseX = 510 + 4 * 24 + 9, kCloseY = 5 + 9;
constexpr int kBoxOkX = 126 + 32, kBoxOkY = 94 + 12;

class RoomRestartEndToEndTest : public TwoLobbyRoomTest {
protected:
    // The room stands no player up while the test runs (an hour): its own stand-up time (150 s) is
    // shorter than two game clients under the thread checker can take, on a loaded machine, to come
    // to a round.
    void SetUpLobbies() override
    {
        ASSERT_NO_FATAL_FAILURE(SetStandUpTime(3600));
        TwoLobbyRoomTest::SetUpLobbies();
    }

    // Clicks the seat's chair of table 1 in the seat's lobby, once its room shows the table there;
    // true once the hall has the player there.
    bool SitDown(int seat)
    {
        Activate(m_mains[seat]);
        WaitShot(m_mains[seat], [&](const QImage& shot) { return FirstTable(shot) == m_tables[seat]; });
        return SitByClick(m_mains[seat], m_tables[seat] + kSeatPoint[seat], 10001 + seat, seat);
    }

    // Both players sign in, enter the room and sit at table 1; once their round has started the
    // hall is killed and started again, and both lobbies come back to the room.
    void RestartMidRound()
    {
        ASSERT_NO_FATAL_FAILURE(SignInBoth(&m_mains[0], &m_mains[1]));
        m_coins = ExpectedCardCoins(m_first.Folder(), m_first.Hall().Accounts().FindById(10001)->coin2);
        Activate(m_mains[0]);
        m_avatar = CardAvatar(WaitShot(m_mains[0], [&](const QImage& shot) { return CardShowsCoins(shot, m_coins); }));
        for (int seat = 0; seat < 2; ++seat) {
            m_tables[seat] = FirstTable(EnterRoom(m_mains[seat], seat + 1));
            ASSERT_GE(m_tables[seat].x(), 0) << "no table drawn";
        }
        for (int seat = 0; seat < 2; ++seat) {
            ASSERT_TRUE(SitDown(seat));
        }
        ASSERT_TRUE(WaitUntil([&] { return m_first.Hall().SampleGame().Rounds(kRoom, kTable) == 1; }, kGameClientMs))
            << "the round started";

        std::string error;
        ASSERT_TRUE(m_first.RestartHall(&error)) << error;
        ASSERT_TRUE(WaitUntil([&] { return m_first.Hall().Lobby().SignedIn() == 2; }))
            << "both lobbies signed in again";
        ASSERT_TRUE(WaitUntil([&] { return m_first.Hall().Rooms().Players(kRoom) == 2; }))
            << "both lobbies entered the room again";
        // The game clients of the lost round close by themselves, ten seconds after the loss.
        for (int seat = 0; seat < 2; ++seat)
            ASSERT_TRUE(WaitUntil([&] { return GameClientsOf(Lobby(seat).Pid()).empty(); })) << "seat " << seat;
        SaveScreen("after-restart.png");
    }

    std::string m_mains[2];
    QPoint m_tables[2];  // table 1's cell in each lobby's room
    QImage m_coins;  // the first card's coin line
    QImage m_avatar;  // and its picture
};

// The card shows the account's coins and picture again, and the find-seat button seats the second
// player by the first, who waits at table 1.
TEST_F(RoomRestartEndToEndTest, AfterARestartTheCardAndTheFindSeatButtonShowTheHallsState)
{
    ASSERT_NO_FATAL_FAILURE(RestartMidRound());
    ASSERT_TRUE(TurnToPage(m_mains[0], false)) << "the home page";
    const QImage home = WaitShot(m_mains[0], [&](const QImage& shot) { return CardShowsCoins(shot, m_coins); });
    Save(home.copy(kPlayerCard), "card-after-restart.png");
    EXPECT_TRUE(CardShowsCoins(home, m_coins)) << "the card shows the account's coins";
    EXPECT_EQ(CardAvatar(WaitStill(m_mains[0])), m_avatar) << "and its picture";
    ASSERT_TRUE(TurnToPage(m_mains[0], true)) << "the room's page";

    ASSERT_TRUE(SitDown(0)) << "the first player sits at table 1 again";
    const QImage strip(QString::fromStdString(m_second.Folder() + "resource/Room/btn_findseat.bmp"));
    Activate(m_mains[1]);
    const QPoint findSeat = FindStripButton(
        WaitShot(m_mains[1], [&](const QImage& shot) { return FindStripButton(shot, strip).x() >= 0; }), strip);
    ASSERT_GE(findSeat.x(), 0) << "no find-seat button";
    EXPECT_TRUE(ClickUntil(m_mains[1], findSeat.x(), findSeat.y(), [&] { return SeatedNow(10002, 1); }))
        << "the find-seat button seats the second player by the first";
    SaveScreen("find-seat-after-restart.png");
}

// A round played after the restart moves the beans; the second player leaves the table and the
// room (the hall counts one player), comes back and sits down again: its game client lists the
// first player with the beans and rounds the hall holds.
TEST_F(RoomRestartEndToEndTest, AfterARestartARoundAndALeavingPlayerReachTheOtherLobby)
{
    ASSERT_NO_FATAL_FAILURE(RestartMidRound());
    for (int seat = 0; seat < 2; ++seat) {
        ASSERT_TRUE(SitDown(seat));
    }
    const std::string window = TableWindow(1);
    ASSERT_FALSE(window.empty()) << "no game client";
    const std::string firstTable = TableWindow(0);
    ASSERT_FALSE(firstTable.empty()) << "no game client for the first player";
    ToItsSide(firstTable, 0);
    ToItsSide(window, 1);
    hallsim::SampleGameRole& game = m_first.Hall().SampleGame();
    ASSERT_TRUE(
        WaitUntil([&] { return game.Rounds(kRoom, kTable) == 1 && game.SeatLink(kRoom, 0, kTable); }, kGameClientMs));
    // The game client came moments ago: its start (the advert's page loading on its UI thread) may
    // hold its board back as long as the client may take to come, and miss a press meanwhile.
    Activate(window);
    ASSERT_TRUE(Resign(window)) << "the resign was not taken";
    int result = -1;
    WaitUntil([&] { return (result = game.WaitResult(kRoom, 0, kTable)) >= 0; });
    if (result != 0)
        SaveScreen("resign-not-taken.png");
    ASSERT_EQ(result, 0) << "the second player resigned (the screen: resign-not-taken.png)";

    // The second player leaves the table (the close button, then OK) and the room.
    const pid_t client = GameClientOf(m_second.Pid());
    std::string box;
    ClickUntil(window, kCloseX, kCloseY,
               [&] { return !(box = WindowOfSize(client, 400, 130)).empty() || !GameClientOf(m_second.Pid()); });
    const auto left = [&] {
        int32_t table = 0, seat = 0;
        return !GameClientOf(m_second.Pid()) && !m_first.Hall().Rooms().SeatOf(kRoom, 10002, &table, &seat);
    };
    if (!box.empty())
        ClickUntil(box, kBoxOkX, kBoxOkY, left);
    ASSERT_TRUE(WaitUntil(left)) << "the second player left the table";
    const QImage quit(QString::fromStdString(m_second.Folder() + "resource/Room/btn_quitroom.bmp"));
    Activate(m_mains[1]);
    const QPoint quitButton = FindStripButton(
        WaitShot(m_mains[1], [&](const QImage& shot) { return FindStripButton(shot, quit).x() >= 0; }), quit);
    ASSERT_GE(quitButton.x(), 0) << "no quit button";
    Click(m_mains[1], quitButton.x(), quitButton.y());
    EXPECT_TRUE(WaitUntil([&] { return m_first.Hall().Rooms().Players(kRoom) == 1; }))
        << "the room counts " << m_first.Hall().Rooms().Players(kRoom) << " players";

    EnterRoom(m_mains[1], 2);
    ASSERT_TRUE(SitDown(1));
    const std::string again = TableWindow(1);
    ASSERT_FALSE(again.empty()) << "no new game client";
    const devhall::Account first = *m_first.Hall().Accounts().FindById(10001);
    const QImage row = ExpectedListRow(
        {"棋手一", std::to_string(first.coin3), std::to_string(first.wins + first.losses)});
    Activate(again);
    const QImage listed = WaitShot(again, [&](const QImage& shot) { return ListShowsRow(shot, row); });
    Save(listed, "list-after-restart.png");
    EXPECT_TRUE(ListShowsRow(listed, row)) << "the first player's beans and rounds as the hall holds them";
}

}  // namespace roomrestarte2e
