// Two Lobby programs on one real X display against one development hall, both players signed up
// for the sample game's match: each lobby starts its game client before the match, the match
// starts at its time and its round is played with the mouse in both table windows, and the
// champion's card shows the award. A hall killed and started again in the middle of a match leaves
// no game client behind and starts none for the next match.
#include "TwoLobbyRoomTest.h"
#include "tests/support/PlayerCardView.h"
#include "tests/support/SampleBoard.h"

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace matche2e {

using namespace lobbyx;

constexpr int32_t kPlayers[2] = {10001, 10002};
constexpr int32_t kStartBeans[2] = {20000, 15000};  // the sample accounts'
// A lobby starts a match's game client once the match is less than two minutes away.
constexpr int kSoon = 100;

// While it lives, the match is kept soon (told again every 20 s): what a test waits for meanwhile
// (lobbies signing in, game clients starting, a hall started again) may take a loaded or
// sanitizer-built machine longer than kSoon.
class KeepSoon {
public:
    explicit KeepSoon(devhall::MatchSignups& matches)
        : m_thread([&matches](std::stop_token stop) {
              std::mutex lock;
              std::condition_variable_any wake;
              std::unique_lock<std::mutex> hold(lock);
              matches.StartIn(kSoon);
              while (!wake.wait_for(hold, stop, std::chrono::seconds(20), [] { return false; }) &&
                     !stop.stop_requested())
                  matches.StartIn(kSoon);
          })
    {}

private:
    std::jthread m_thread;
};
// The table window's close button (the fifth of its system buttons).
constexpr int kCloseX = 510 + 4 * 24 + 9, kCloseY = 5 + 9;

class MatchEndToEndTest : public TwoLobbyRoomTest {
protected:
    MatchEndToEndTest() : TwoLobbyRoomTest(SHOTS_ROOT "/match") {}

    devhall::MatchSignups& Matches() { return m_first.Hall().Matches(); }

    // Both players signed up for the open match, which starts soon: each lobby starts its game
    // client as it signs in. Each table window once its game client is ready for the match; both
    // are put side by side. Until then the match is kept soon (KeepSoon).
    void SignUpAndSignIn(int32_t match, std::string mains[2], std::string tables[2])
    {
        for (int32_t player : kPlayers)
            ASSERT_TRUE(Matches().SignUp(player));
        const KeepSoon keepSoon(Matches());
        // The first lobby's table window takes the display's focus as it shows: the second player
        // types once it is there (on a player's machine only their own windows show).
        mains[0] = Driver(0).SignIn("player1", "hall123");
        ASSERT_FALSE(mains[0].empty()) << m_first.Output();
        ASSERT_TRUE(WaitUntil([&] {
            const pid_t client = GameClientOf(m_first.Pid());
            return client > 0 && !WindowOfSize(client, 640, 560).empty();
        })) << "no table window of player 0";
        mains[1] = Driver(1).SignIn("player2", "hall456");
        ASSERT_FALSE(mains[1].empty()) << m_second.Output();
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(WaitUntil([&] { return Matches().Ready(match, kPlayers[i]); }))
                << "no game client of player " << i << " came to the match";
            pid_t client = 0;
            ASSERT_TRUE(WaitUntil([&] { return (client = GameClientOf(Lobby(i).Pid())) > 0; }));
            ASSERT_TRUE(WaitUntil([&] { return !(tables[i] = WindowOfSize(client, 640, 560)).empty(); }))
                << "no table window of player " << i;
            ToItsSide(tables[i], i);
        }
    }
    // True once the lobby has written the line to its standard error (UTF-8).
    bool LobbyLogged(int i, const std::string& line)
    {
        return WaitUntil([&] { return Lobby(i).Output().find(line) != std::string::npos; });
    }
    bool GameClientLogged(int i, const std::string& text)
    {
        return WaitUntil([&] { return GameClientLogs(Lobby(i)).find(text) != std::string::npos; });
    }
};

TEST_F(MatchEndToEndTest, TheMatchStartsAtItsTimeAndItsRoundIsPlayedInBothGameClients)
{
    const int32_t match = Matches().OpenMatch();
    std::string mains[2], tables[2];
    ASSERT_NO_FATAL_FAILURE(SignUpAndSignIn(match, mains, tables));
    for (int i = 0; i < 2; ++i)
        Save(WaitStill(tables[i]), "match-waiting-" + std::to_string(i + 1) + ".png");

    // The match starts at its time: each board shows its player's mark.
    const time_t startAt = std::time(nullptr) + 3;
    Matches().StartIn(3);
    ASSERT_TRUE(WaitUntil([&] { return Matches().Running(match); })) << "the match never started";
    EXPECT_GE(std::time(nullptr), startAt) << "the match started before its time";
    int seatOf[2] = {-1, -1};
    ASSERT_TRUE(WaitUntil([&] {
        for (int i = 0; i < 2; ++i)
            seatOf[i] = Matches().SeatOf(match, kPlayers[i]);
        return seatOf[0] >= 0 && seatOf[1] >= 0;
    }));
    const std::string& cross = tables[seatOf[0] == 0 ? 0 : 1];
    const std::string& nought = tables[seatOf[0] == 0 ? 1 : 0];
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(GameClientLogged(i, "CClient::OnMatchStartMsg matchid = " + std::to_string(match)));
    const QImage started = WaitStill(cross);
    Save(started, "match-started.png");

    // X takes the top row; O answers in the middle.
    const int moves[] = {0, 3, 1, 4, 2};
    for (int i = 0; i < 5; ++i) {
        const auto [x, y] = sampleboard::CellInWindow(moves[i]);
        WaitUntil([&] {
            if (Matches().Moves(match, kPlayers[0]) == i)
                Click(i % 2 == 0 ? cross : nought, x, y);
            return Matches().Moves(match, kPlayers[0]) > i || !Matches().Running(match);
        });
        ASSERT_TRUE(Matches().Running(match) ? Matches().Moves(match, kPlayers[0]) == i + 1 : i == 4) << "move " << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return !Matches().Running(match); })) << "the match is not over";

    // Both game clients show the table's result; the champion is paid the award, which the card
    // shows; each gets the award dialog, and the table window closes without a question.
    const int champion = seatOf[0] == 0 ? 0 : 1;
    const std::string nicknames[2] = {"棋手一", "棋手二"};
    const std::string line = "第1轮第1局：" + nicknames[champion] + "胜" + nicknames[1 - champion];
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(GameClientLogged(i, "结果消息【msg.rs[i].context = " + line + "】")) << i;
    const int32_t awards[2] = {devhall::MatchPlay::kChampionAward, devhall::MatchPlay::kRunnerUpAward};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(m_first.Hall().Accounts().FindById(kPlayers[i])->coin3,
                  kStartBeans[i] + awards[i == champion ? 0 : 1]);
    Save(WaitStill(cross), "match-won.png");
    pid_t clients[2] = {GameClientOf(m_first.Pid()), GameClientOf(m_second.Pid())};
    std::string award;
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& window : VisibleWindows(clients[champion]))
            if (window != tables[champion])
                award = window;
        return !award.empty();
    })) << "no award dialog";
    Save(WaitStill(award), "match-award.png");
    Activate(mains[champion]);
    const QImage beans = ExpectedCardBeans(Lobby(champion).Folder(), kStartBeans[champion] + awards[0]);
    const QImage card = WaitShot(mains[champion], [&](const QImage& shot) { return CardShowsBeans(shot, beans); });
    EXPECT_TRUE(CardShowsBeans(card, beans)) << "the champion's card shows the award";
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(LobbyLogged(i,
                                "OnMatchStatus, matchid = " + std::to_string(match) +
                                    ", lefttime = 0, signup = 0, online = 0, status = 4"));
        EXPECT_TRUE(ClickUntil(tables[i], kCloseX, kCloseY, [&] { return GameClientOf(Lobby(i).Pid()) == 0; }))
            << "table window " << i << " stays";
    }
    Save(WaitStill(mains[0]), "match-over-lobby.png");
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(FindWindow(Lobby(i).Pid(), kMessageTitle, 0).empty()) << "lobby " << i << " said something";
}

// Killed and started again while the match plays, the hall goes on with the match open next;
// the lobbies' game clients of the lost match close, and neither lobby starts one for the next
// match, which nobody signed up for (nor says "您未报名该比赛").
TEST_F(MatchEndToEndTest, AHallStartedAgainInTheMiddleOfAMatchLeavesNoStrayGameClient)
{
    const int32_t match = Matches().OpenMatch();
    std::string mains[2], tables[2];
    ASSERT_NO_FATAL_FAILURE(SignUpAndSignIn(match, mains, tables));
    Matches().StartIn(1);
    ASSERT_TRUE(WaitUntil([&] { return Matches().SeatOf(match, kPlayers[0]) >= 0; })) << "the match never started";
    const int x = Matches().SeatOf(match, kPlayers[0]) == 0 ? 0 : 1;
    const auto [cellX, cellY] = sampleboard::CellInWindow(4);
    // Clicked again until the move lands: a slow game client takes a click before its board does.
    ASSERT_TRUE(WaitUntil([&] {
        if (Matches().Moves(match, kPlayers[0]) == 0)
            Click(tables[x], cellX, cellY);
        return Matches().Moves(match, kPlayers[0]) == 1;
    }));

    std::string error;
    ASSERT_TRUE(m_first.RestartHall(&error)) << error;
    const int32_t next = Matches().OpenMatch();
    EXPECT_EQ(next, match + 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(WaitUntil([&] { return GameClientOf(Lobby(i).Pid()) == 0; })) << "game client " << i << " stays";
        EXPECT_TRUE(LobbyLogged(i, "OnMatchStatus, matchid = " + std::to_string(next) + ", lefttime = "))
            << "lobby " << i << " never heard of the next match";
    }
    // The next match is soon: a lobby that held its player signed up would start its game client
    // at its next second's count.
    Matches().StartIn(kSoon);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(LobbyLogged(
            i, "OnMatchStatus, matchid = " + std::to_string(next) + ", lefttime = " + std::to_string(kSoon)))
            << "lobby " << i;
    // Nothing is to happen: the lobbies count three seconds down while they are watched.
    EXPECT_FALSE(WaitUntil([&] { return GameClientOf(m_first.Pid()) || GameClientOf(m_second.Pid()); }, 3000))
        << "a game client was started for a match nobody signed up for";
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(FindWindow(Lobby(i).Pid(), kMessageTitle, 0).empty()) << "lobby " << i << " said something";
    Save(WaitStill(mains[0]), "match-after-hall-restart.png");
}

// Killed and started again while both game clients wait for the match, the hall keeps the match
// and its sign-ups: each lobby starts the match's game client again (its first one closed with
// the lost link) and no other, nothing is said, and the match then starts at its time with both.
TEST_F(MatchEndToEndTest, AHallStartedAgainBeforeTheMatchKeepsItAndItsPlayers)
{
    const int32_t match = Matches().OpenMatch();
    std::string mains[2], tables[2];
    ASSERT_NO_FATAL_FAILURE(SignUpAndSignIn(match, mains, tables));
    const pid_t first[2] = {GameClientOf(m_first.Pid()), GameClientOf(m_second.Pid())};

    // The match stays ahead while the hall is away and until both lobbies are back with it.
    Matches().StartIn(kSoon);
    m_first.StopHall();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(WaitUntil([&] { return GameClientsOf(Lobby(i).Pid()) != std::vector<pid_t>{first[i]}; }))
            << "game client " << i << " stays";
    std::string error;
    ASSERT_TRUE(m_first.RestartHall(&error)) << error;
    EXPECT_EQ(Matches().OpenMatch(), match);
    std::optional<KeepSoon> keepSoon(std::in_place, Matches());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(WaitUntil([&] { return Matches().Ready(match, kPlayers[i]); }))
            << "player " << i << "'s lobby never came back to the match";
        std::vector<pid_t> clients;
        EXPECT_TRUE(WaitUntil([&] {
            clients = GameClientsOf(Lobby(i).Pid());
            return clients.size() == 1 && clients[0] != first[i];
        })) << "lobby "
            << i << " runs " << clients.size() << " game clients";
        EXPECT_TRUE(FindWindow(Lobby(i).Pid(), kMessageTitle, 0).empty()) << "lobby " << i << " said something";
    }
    keepSoon.reset();
    Matches().StartIn(2);
    EXPECT_TRUE(WaitUntil([&] {
        return Matches().SeatOf(match, kPlayers[0]) >= 0 && Matches().SeatOf(match, kPlayers[1]) >= 0;
    })) << "the match did not start with both";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(GameClientsOf(Lobby(i).Pid()).size(), 1u) << "lobby " << i;
}

// The match's time passes while the hall is away: started again, the hall has the match over and
// the next one open. Each lobby drops the match its player was signed up for, and starts no game
// client for the next one, which nobody signed up for.
TEST_F(MatchEndToEndTest, AMatchWhoseTimePassedWhileTheHallWasAwayLeavesNoStrayGameClient)
{
    const int32_t match = Matches().OpenMatch();
    std::string mains[2], tables[2];
    ASSERT_NO_FATAL_FAILURE(SignUpAndSignIn(match, mains, tables));
    m_first.StopHall();
    const std::string kept = m_first.Root() + "devhall/matches.txt";
    std::string matches = LobbyInstall::Read(kept);
    const size_t start = matches.find(' ', matches.find(' ') + 1) + 1;
    matches.replace(start, matches.find(' ', start) - start, std::to_string(std::time(nullptr) - 10));
    std::ofstream(kept, std::ios::trunc) << matches;
    std::string error;
    ASSERT_TRUE(m_first.RestartHall(&error)) << error;
    const int32_t next = Matches().OpenMatch();
    EXPECT_EQ(next, match + 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(WaitUntil([&] { return GameClientOf(Lobby(i).Pid()) == 0; })) << "game client " << i << " stays";
        EXPECT_TRUE(LobbyLogged(i,
                                "OnMatchStatus, matchid = " + std::to_string(match) +
                                    ", lefttime = 0, signup = 0, online = 0, status = 4"))
            << "lobby " << i << " never heard the match was over";
    }
    Matches().StartIn(kSoon);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(LobbyLogged(
            i, "OnMatchStatus, matchid = " + std::to_string(next) + ", lefttime = " + std::to_string(kSoon)))
            << "lobby " << i;
    // Nothing is to happen: the lobbies count three seconds down while they are watched.
    EXPECT_FALSE(WaitUntil([&] { return GameClientOf(m_first.Pid()) || GameClientOf(m_second.Pid()); }, 3000))
        << "a game client was started for a match nobody signed up for";
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(FindWindow(Lobby(i).Pid(), kMessageTitle, 0).empty()) << "lobby " << i << " said something";
    Save(WaitStill(mains[1]), "match-missed-while-away.png");
}

}  // namespace matche2e
