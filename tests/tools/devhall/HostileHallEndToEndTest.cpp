// The real Lobby on the test's X display against a rogue hall built on the development hall: answers
// nobody asked for, by the thousand, and shop lists without end. The lobby stays up, opens no box
// and goes on serving the person.
#include "tests/fixtures/LobbyDisplayTest.h"
#include "tools/fixtures/RogueHall.h"

#include <sys/wait.h>

#include <fstream>
#include <iterator>

namespace {

using namespace lobbyx;

constexpr int32_t kArea = 1;
constexpr int32_t kPlayer = 10001;  // player1's number
// The titles of the boxes the default packages' scripts show for these answers (UTF-8, as X has them).
const std::string kScriptBoxTitles[] = {reinterpret_cast<const char*>(u8"商城"),
                                        reinterpret_cast<const char*>(u8"找人"),
                                        reinterpret_cast<const char*>(u8"幸运抽奖"), kMessageTitle};

class HostileHallEndToEndTest : public LobbyDisplayTest {
protected:
    HostileHallEndToEndTest() : LobbyDisplayTest({&m_lobby}, SHOTS_ROOT "/hostile") {}

    bool Alive() const
    {
        int status = 0;
        return m_lobby.Pid() > 0 && waitpid(m_lobby.Pid(), &status, WNOHANG) == 0;
    }
    // Any box of the lobby's scripts on the screen.
    std::string ScriptBox() const
    {
        for (const std::string& title : kScriptBoxTitles) {
            const std::string box = FindWindow(m_lobby.Pid(), title, 200);
            if (!box.empty())
                return title;
        }
        return std::string();
    }
    // The game server tells the lobby it left the room (pushed after the flood on the same link, so
    // it is read after it); true once the hall has seen the lobby go.
    bool LeaveRoomAfterTheFlood()
    {
        m_lobby.Hall().Game().Push(6, hallsim::ResultBody(18031, 0, kRoom, kArea, kPlayer));
        return WaitUntil([&] { return m_lobby.Hall().Rooms().Players(kRoom) == 0; });
    }

    LobbyInstall m_lobby{HALL_DIR};
};

// Find-player answers, lottery results and coin results, each reaching a script that shows a box:
// none was asked for, so none is taken; the lobby neither crashes nor shows a box, and enters the
// room again.
TEST_F(HostileHallEndToEndTest, AnswersNobodyAskedForOpenNoBoxAndTheLobbyGoesOn)
{
    const std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty());
    EnterRoom(main, 1);
    devhall::DevHall& hall = m_lobby.Hall();
    for (int i = 0; i < 3000; ++i)
        hall.Coin().Role().Push(6, hallsim::ResultBody(28208, 0, i));
    for (int i = 0; i < 3000; ++i) {
        hall.Game().Push(18091, rogue::FindPlayerAnswer(kArea, kPlayer, 10002));
        hall.Game().Push(6, hallsim::ResultBody(18093, 0, i));
    }
    ASSERT_TRUE(LeaveRoomAfterTheFlood()) << "the lobby did not get through the answers";
    EXPECT_TRUE(Alive());
    EXPECT_EQ(ScriptBox(), "") << "a box of an answer nobody asked for";
    SaveScreen("hostile-answers.png");
    EnterRoom(main, 1);
    EXPECT_TRUE(Alive());
}

// Thousands of own records naming other players, on the lobby and the coin link, and match starts
// for the room the player only stands in: the lobby keeps the signed-in player (it enters the room
// again under its own ids), saves no avatar for another account and stays up.
TEST_F(HostileHallEndToEndTest, RecordsOfOtherPlayersAndStartsOfNoMatchChangeNothing)
{
    const std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty());
    EnterRoom(main, 1);
    devhall::DevHall& hall = m_lobby.Hall();
    for (int32_t i = 0; i < 2000; ++i) {
        const int32_t other = 5443 + i;
        const std::vector<uint8_t> record = rogue::PlayerBase(kArea, other, "Other" + std::to_string(other),
                                                              "Other" + std::to_string(other), i % 40);
        hall.Lobby().Role().Push(10, record);
        hall.Coin().Role().Push(10, record);
        hall.Game().Push(18040, hallsim::BodyWriter().I32(kRoom).I32(0).Data());
    }
    ASSERT_TRUE(LeaveRoomAfterTheFlood()) << "the lobby did not get through the records";
    EXPECT_TRUE(Alive());
    EnterRoom(main, 1);
    hallsim::Frame enter;
    for (const hallsim::Frame& frame : hall.Game().Latest()->Frames())
        if (frame.id == 18004)
            enter = frame;
    hallsim::BodyReader in(enter.body);
    EXPECT_EQ(in.I32(), kRoom);
    EXPECT_EQ(in.I32(), kPlayer) << "the enter request went out under another player";
    std::ifstream logos(m_lobby.Folder() + "config/userlogo.ini");
    const std::string saved((std::istreambuf_iterator<char>(logos)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved.find("Other"), std::string::npos) << saved.substr(0, 200);
    EXPECT_TRUE(Alive());
}

// After its answer to the lobby's one shop request, the coin server sends thousands of lists more,
// each marked as complete: they go nowhere, and the lobby stays responsive.
TEST_F(HostileHallEndToEndTest, AShopListWithoutEndLeavesTheLobbyResponsive)
{
    const std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty());
    hallsim::HallRole& coin = m_lobby.Hall().Coin().Role();
    ASSERT_TRUE(WaitUntil([&] { return coin.Latest() && coin.Latest()->CountOf(28103) > 0; }));
    for (int32_t list = 0; list < 3000; ++list)
        coin.Push(28104, rogue::ShopBatch(1, 1, 1000 + list * 10, 10, kArea));
    EnterRoom(main, 1);
    ASSERT_TRUE(LeaveRoomAfterTheFlood());
    EXPECT_TRUE(Alive());
    EnterRoom(main, 1);
    EXPECT_TRUE(Alive());
}

}  // namespace
