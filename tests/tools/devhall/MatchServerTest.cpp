// The development hall's match server as lobbies meet it: sign-ups kept across a restart, a match
// that starts at its time with the ready players and is played to its champion, and a match over
// reported so that no lobby keeps waiting for it.
#include "tools/devhall/DevHall.h"

#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/hallsim/SimBody.h"
#include "tools/hallsim/SimLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using hallsim::BodyReader;
using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::SimLink;

constexpr int kWaitMs = kEventDeadlineMs;
constexpr int32_t kArea = 1, kPlayer1 = 10001, kPlayer2 = 10002, kGameMaster = 10900;
constexpr int32_t kBeans1 = 20000, kBeans2 = 15000;  // the sample accounts'

struct Status {
    int32_t itemid, matchid;
    int16_t status;
    int32_t signups, players, lefttime;
};

std::vector<Status> ReadStatusList(const Frame& frame)
{
    BodyReader in(frame.body);
    std::vector<Status> list(static_cast<size_t>(std::max<int16_t>(0, in.I16())));
    for (Status& entry : list) {
        entry.itemid = in.I32();
        entry.matchid = in.I32();
        entry.status = in.I16();
        entry.signups = in.I32();
        entry.players = in.I32();
        entry.lefttime = in.I32();
        in.U8();
        in.I32();
    }
    EXPECT_TRUE(in.Done());
    return list;
}

// "matchid:status" of each entry.
std::vector<std::string> States(const std::vector<Status>& list)
{
    std::vector<std::string> states;
    for (const Status& entry : list)
        states.push_back(std::to_string(entry.matchid) + ":" + std::to_string(entry.status));
    return states;
}

// A lobby's link to the match server.
class MatchLink {
public:
    explicit MatchLink(devhall::DevHall& hall) : m_hall(hall)
    {
        m_link = SimLink::Connect(hall.MatchPort(), hall.Deployment().keys);
        EXPECT_TRUE(m_link && m_link->StartHandshake() && m_link->WaitKeyDone(kWaitMs));
    }

    void Send(int id, const BodyWriter& body)
    {
        m_link->SendFrame(id, body.Data().data(), static_cast<int>(body.Size()));
    }
    // The reason of the index-th result (message 6) of the pid.
    int32_t Result(int32_t pid, int index = 0)
    {
        Frame frame;
        for (int seen = 0, i = 0; m_link->WaitFrame(6, kWaitMs, &frame, i); ++i) {
            BodyReader in(frame.body);
            if (in.I32() == pid && seen++ == index)
                return in.I32();
        }
        return -1;
    }
    int32_t Enter(int32_t numberid, const char* password)
    {
        Send(18004,
             BodyWriter()
                 .I32(0)
                 .I32(numberid)
                 .I32(kArea)
                 .Text(devhall::PasswordDigest(m_hall.Deployment(), kArea, password))
                 .Text("127.0.0.1")
                 .Text("")
                 .I32(-1));
        return Result(18004, m_entries++);
    }
    int32_t SignUp(int32_t matchid, int32_t flag)
    {
        Send(18102, BodyWriter().I32(matchid).I32(flag).I32(0).I32(0).I32(0));
        return Result(18102, m_signups++);
    }
    // The answer to a request of the list (18101) or the player's matches (18100).
    Frame Ask(int id)
    {
        const int before = m_link->CountOf(id);
        Send(18001, BodyWriter().I32(0).I32(id).I32(0).I32(0).I32(0));
        Frame frame;
        EXPECT_TRUE(m_link->WaitFrame(id, kWaitMs, &frame, before));
        return frame;
    }
    // The index-th frame of the id, waited for.
    Frame Wait(int id, int index = 0)
    {
        Frame frame;
        EXPECT_TRUE(m_link->WaitFrame(id, kWaitMs, &frame, index)) << id << " #" << index;
        return frame;
    }
    // The game's bytes of the index-th 18002 of the match.
    std::vector<uint8_t> Game(int index)
    {
        const Frame frame = Wait(18002, index);
        BodyReader in(frame.body);
        in.I32();
        const int32_t length = in.I32();
        return in.Bytes(static_cast<size_t>(std::max(0, length)));
    }
    void Play(int32_t matchid, uint8_t kind, uint8_t value)
    {
        const uint8_t bytes[2] = {kind, value};
        Send(18002, BodyWriter().I32(matchid).I32(2).Bytes(bytes, 2));
    }
    SimLink& Link() { return *m_link; }

private:
    devhall::DevHall& m_hall;
    std::unique_ptr<SimLink> m_link;
    int m_entries = 0;
    int m_signups = 0;
};

class MatchServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.programFolder = folder.Path() + "hall";
        options.dataFolder = folder.Path() + "devhall";
        std::ifstream layout(SAMPLE_TABLE_INI);
        std::stringstream text;
        text << layout.rdbuf();
        folder.WriteFile("hall/game/Sample/table.ini", text.str());
        Start();
    }
    void Start()
    {
        std::string error;
        ASSERT_TRUE(hall.Start(options, &error)) << error;
    }
    int32_t Beans(int32_t numberid) { return hall.Accounts().FindById(numberid)->coin3; }

    TempProgramFolder folder;
    devhall::DevHallOptions options;
    devhall::DevHall hall;
};

TEST_F(MatchServerTest, SignUpsAreAnsweredAndKeptWhenTheHallStartsAgain)
{
    const int32_t match = hall.Matches().OpenMatch();
    EXPECT_EQ(match, devhall::MatchSignups::kFirstMatch);
    MatchLink lobby(hall);
    EXPECT_EQ(lobby.SignUp(match, 1), 98000) << "a lobby that has not entered";
    EXPECT_EQ(lobby.Enter(kPlayer1, "hall456"), 98000) << "the other account's password";
    ASSERT_EQ(lobby.Enter(kPlayer1, "hall123"), 0);
    EXPECT_EQ(lobby.SignUp(match, 1), 0);
    const Frame countFrame = lobby.Wait(18107);
    BodyReader count(countFrame.body);
    EXPECT_EQ(count.I16(), 1);
    EXPECT_EQ(count.I32(), devhall::MatchSignups::kItemId);
    EXPECT_EQ(count.I32(), match);
    EXPECT_EQ(count.I32(), 1);
    EXPECT_EQ(lobby.SignUp(match, 1), 98101);
    EXPECT_EQ(lobby.SignUp(match + 1, 1), 98103) << "no such match open";
    EXPECT_EQ(lobby.SignUp(match, 0), 0);
    EXPECT_EQ(lobby.SignUp(match, 0), 98107);
    EXPECT_EQ(lobby.SignUp(match, 1), 0);

    // Started again, the hall holds the match, its time and the sign-up; the lobby's player hears
    // of its match first.
    hall.Stop();
    Start();
    MatchLink again(hall);
    ASSERT_EQ(again.Enter(kPlayer1, "hall123"), 0);
    const Frame mineFrame = again.Ask(18100);
    BodyReader mine(mineFrame.body);
    EXPECT_EQ(mine.I16(), 1);
    EXPECT_EQ(mine.I32(), devhall::MatchSignups::kItemId);
    EXPECT_EQ(mine.I32(), match);
    const std::vector<Status> list = ReadStatusList(again.Ask(18101));
    ASSERT_EQ(States(list), (std::vector<std::string>{std::to_string(match) + ":1"}));
    EXPECT_EQ(list[0].signups, 1);
    EXPECT_GT(list[0].lefttime, devhall::MatchSignups::kPeriodSeconds - 60);
    EXPECT_LE(list[0].lefttime, devhall::MatchSignups::kPeriodSeconds);
    MatchLink other(hall);
    ASSERT_EQ(other.Enter(kPlayer2, "hall456"), 0);
    const Frame noneFrame = other.Ask(18100);
    BodyReader none(noneFrame.body);
    EXPECT_EQ(none.I16(), 0);
}

TEST_F(MatchServerTest, AMatchWhoseTimePassedWhileTheHallWasAwayIsOverAndTheNextOpens)
{
    hall.Stop();
    const long long past = static_cast<long long>(std::time(nullptr)) - 30;
    folder.WriteFile("devhall/matches.txt", "open 2005 " + std::to_string(past) + " 10001 10002\nlast 2004\n");
    Start();
    EXPECT_EQ(hall.Matches().OpenMatch(), 2006);
    MatchLink lobby(hall);
    ASSERT_EQ(lobby.Enter(kPlayer1, "hall123"), 0);
    const Frame mine = lobby.Ask(18100);
    EXPECT_EQ(BodyReader(mine.body).I16(), 0) << "signed up for nothing open";
    // Ended first: a lobby that showed the match moves on to the open one, and then drops it.
    EXPECT_EQ(States(ReadStatusList(lobby.Ask(18101))), (std::vector<std::string>{"2005:3", "2006:1", "2005:4"}));
}

// Two players signed up with their game clients ready: at its time the match seats them at one
// table and tells every lobby it runs; the round is played through the players' match links and
// decides the champion, who is paid the award.
TEST_F(MatchServerTest, AMatchStartsAtItsTimeAndItsRoundDecidesTheChampion)
{
    const int32_t match = hall.Matches().OpenMatch();
    MatchLink lobbies[2] = {MatchLink(hall), MatchLink(hall)};
    ASSERT_EQ(lobbies[0].Enter(kPlayer1, "hall123"), 0);
    ASSERT_EQ(lobbies[1].Enter(kPlayer2, "hall456"), 0);
    MatchLink late(hall);  // signed up, without a game client
    ASSERT_EQ(late.Enter(kGameMaster, "gm789"), 0);
    for (MatchLink* lobby : {&lobbies[0], &lobbies[1], &late})
        ASSERT_EQ(lobby->SignUp(match, 1), 0);
    for (MatchLink& lobby : lobbies)
        lobby.Send(20001, BodyWriter().I32(match));
    ASSERT_TRUE(WaitUntil([&] { return hall.Matches().Ready(match, kPlayer2); }));

    const time_t asked = std::time(nullptr);
    hall.Matches().StartIn(2);
    EXPECT_EQ(States(ReadStatusList(lobbies[0].Wait(18101))), (std::vector<std::string>{std::to_string(match) + ":1"}));
    const Frame startFrame = lobbies[1].Wait(18040);
    BodyReader start(startFrame.body);
    EXPECT_GE(std::time(nullptr), asked + 2) << "not before its time";
    EXPECT_EQ(start.I32(), match);
    EXPECT_TRUE(hall.Matches().Running(match));
    // Every lobby hears that it runs and which match is open next.
    EXPECT_EQ(States(ReadStatusList(late.Wait(18101, 1))),
              (std::vector<std::string>{std::to_string(match) + ":2", std::to_string(match + 1) + ":1"}));
    EXPECT_EQ(hall.Matches().OpenMatch(), match + 1);

    // The first signed up plays X. X takes the top row.
    EXPECT_EQ(lobbies[0].Game(0), (std::vector<uint8_t>{'S', 0}));
    EXPECT_EQ(lobbies[1].Game(0), (std::vector<uint8_t>{'S', 1}));
    const int cells[] = {0, 3, 1, 4, 2};
    for (int i = 0; i < 5; ++i) {
        lobbies[i % 2].Play(match, 'M', static_cast<uint8_t>(cells[i]));
        ASSERT_EQ(lobbies[0].Game(i + 1)[0], 'B') << i;
    }
    EXPECT_EQ(lobbies[1].Game(6), (std::vector<uint8_t>{'E', 0, 0}));
    const Frame resultFrame = lobbies[1].Wait(18060);
    BodyReader result(resultFrame.body);
    result.I32();
    EXPECT_EQ(result.I32(), match);
    result.I32();
    EXPECT_EQ(result.I32(), 1);
    EXPECT_EQ(result.Text(), "第1轮第1局：棋手一胜棋手二");

    // The champion and the runner-up leave with their awards; the lobbies hear the match is over.
    const int32_t awards[2] = {devhall::MatchPlay::kChampionAward, devhall::MatchPlay::kRunnerUpAward};
    const char* const places[2] = {"冠军", "亚军"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Frame awardFrame = lobbies[i].Wait(18105);
        BodyReader award(awardFrame.body);
        EXPECT_EQ(award.I32(), match);
        EXPECT_EQ(award.Text(), std::string("恭喜[") + (i == 0 ? "棋手一" : "棋手二") + "]，在比赛中获得" + places[i]);
        EXPECT_EQ(award.I32(), 1);
        EXPECT_EQ(award.Text(), std::to_string(awards[i]) + "欢乐豆");
        const Frame valuesFrame = lobbies[i].Wait(11);
        BodyReader values(valuesFrame.body);
        values.I32();
        EXPECT_EQ(values.I32(), i == 0 ? kPlayer1 : kPlayer2);
        for (int skip = 0; skip < 4; ++skip)
            values.I32();
        EXPECT_EQ(values.I32(), (i == 0 ? kBeans1 : kBeans2) + awards[i]);
        const Frame leaveFrame = lobbies[i].Wait(18106);
        BodyReader leave(leaveFrame.body);
        EXPECT_EQ(leave.I32(), match);
        EXPECT_EQ(leave.I32(), i + 1);
    }
    EXPECT_EQ(Beans(kPlayer1), kBeans1 + awards[0]);
    EXPECT_EQ(Beans(kPlayer2), kBeans2 + awards[1]);
    EXPECT_EQ(States(ReadStatusList(late.Wait(18101, 2))),
              (std::vector<std::string>{std::to_string(match) + ":3", std::to_string(match + 1) + ":1",
                                        std::to_string(match) + ":4"}));
    EXPECT_FALSE(hall.Matches().Running(match));

    // The late game client hears that the match is over, and may close.
    late.Send(20001, BodyWriter().I32(match));
    const Frame overFrame = late.Wait(18106);
    BodyReader over(overFrame.body);
    EXPECT_EQ(over.I32(), match);
}

// A draw is played again with the seats changed; a player who withdraws from the running match
// loses the table, and the other is champion.
TEST_F(MatchServerTest, ADrawIsPlayedAgainAndAPlayerWhoWithdrawsLoses)
{
    const int32_t match = hall.Matches().OpenMatch();
    MatchLink lobbies[2] = {MatchLink(hall), MatchLink(hall)};
    ASSERT_EQ(lobbies[0].Enter(kPlayer1, "hall123"), 0);
    ASSERT_EQ(lobbies[1].Enter(kPlayer2, "hall456"), 0);
    for (MatchLink& lobby : lobbies) {
        ASSERT_EQ(lobby.SignUp(match, 1), 0);
        lobby.Send(20001, BodyWriter().I32(match));
    }
    ASSERT_TRUE(WaitUntil([&] { return hall.Matches().Ready(match, kPlayer2); }));
    hall.Matches().StartIn(0);
    ASSERT_EQ(lobbies[0].Game(0), (std::vector<uint8_t>{'S', 0}));
    const int cells[] = {0, 1, 2, 4, 3, 5, 7, 6, 8};  // X O X / X O O / O X X
    for (int i = 0; i < 9; ++i) {
        lobbies[i % 2].Play(match, 'M', static_cast<uint8_t>(cells[i]));
        ASSERT_EQ(lobbies[1].Game(i + 1)[0], 'B') << i;
    }
    EXPECT_EQ(lobbies[0].Game(10), (std::vector<uint8_t>{'E', 2, 0}));
    EXPECT_EQ(lobbies[0].Game(11), (std::vector<uint8_t>{'S', 1})) << "played again, the other moving first";
    EXPECT_EQ(lobbies[1].Game(11), (std::vector<uint8_t>{'S', 0}));
    EXPECT_EQ(hall.Matches().SeatOf(match, kPlayer2), 0);

    // The lobby of the player who leaves the running match sends its seat action.
    lobbies[1].Send(18031, BodyWriter().I32(match).I32(0).I32(0).I32(0).I32(0).I32(0));
    EXPECT_EQ(lobbies[0].Game(12), (std::vector<uint8_t>{'L', 0}));
    EXPECT_EQ(lobbies[0].Game(13), (std::vector<uint8_t>{'E', 1, 2}));
    const Frame championFrame = lobbies[0].Wait(18106);
    BodyReader champion(championFrame.body);
    champion.I32();
    EXPECT_EQ(champion.I32(), 1);
    const Frame runnerUpFrame = lobbies[1].Wait(18106);
    BodyReader runnerUp(runnerUpFrame.body);
    runnerUp.I32();
    EXPECT_EQ(runnerUp.I32(), 2);
    EXPECT_FALSE(hall.Matches().Running(match));
}

// A match with fewer than two ready players is called off: the one who came hears so.
TEST_F(MatchServerTest, AMatchWithoutTwoReadyPlayersIsCalledOff)
{
    const int32_t match = hall.Matches().OpenMatch();
    MatchLink lobby(hall);
    ASSERT_EQ(lobby.Enter(kPlayer1, "hall123"), 0);
    ASSERT_EQ(lobby.SignUp(match, 1), 0);
    lobby.Send(20001, BodyWriter().I32(match));
    ASSERT_TRUE(WaitUntil([&] { return hall.Matches().Ready(match, kPlayer1); }));
    hall.Matches().StartIn(0);
    const Frame leaveFrame = lobby.Wait(18106);
    BodyReader leave(leaveFrame.body);
    EXPECT_EQ(leave.I32(), match);
    EXPECT_EQ(States(ReadStatusList(lobby.Wait(18101, 1))),
              (std::vector<std::string>{std::to_string(match) + ":3", std::to_string(match + 1) + ":1",
                                        std::to_string(match) + ":4"}));
    EXPECT_FALSE(hall.Matches().Running(match));
}

}  // namespace
