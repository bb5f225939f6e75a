// A game server's results against the test hall: the texts and boxes of the reason tables, the
// room left when a box closes, the follow-up requests, seat actions and the player pages.
#include "tools/fixtures/ServerEventsFixture.h"

#include "tools/hallsim/SimBody.h"
#include "lobby/clients/ShellClient.h"
#include "tools/hallsim/FakeGameClient.h"
#include "lobby/core/LobbyMessages.h"

namespace {

class ResultHandlingTest : public ServerEventsTest {
protected:
    void SetUp() override
    {
        ServerEventsTest::SetUp();
        game.Silence(18001);
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(OpenEvents());
    }
    // Ticks the box's count-down to its end.
    void RunCountDown()
    {
        auto* box = const_cast<CMessageDlg*>(Box());
        for (int tick = 0; tick < 15 && box->IsCountDownRunning(); ++tick)
            box->SendMessage(WM_TIMER, CMessageDlg::kTimerId);
    }
    bool BoxShows(const std::string& text) const { return Box()->IsWindowVisible() && Box()->GetText() == text; }
};

struct EnterCase {
    int32_t reason;
    const char* text;
    int userValue;
};

TEST_F(ResultHandlingTest, EnterRoomReasonsShowTheirTextAndLeaveTheRoomWhenTheBoxCloses)
{
    AddRoom(55);
    CParvio* client = ConnectGame(55);
    ASSERT_NE(client, nullptr);
    const EnterCase cases[] = {
        {80011, "您不在游戏房间许可的白名单之内，无法进入房间，若有疑问，请联系客服。", 3029},
        {98004, "您想进入的房间已经满员，请您选择其它房间进行游戏，如果成为会员可以畅通无阻。", 3029},
        {98021, "您当前处于托管退出状态，请等待该桌游戏结束。", 0},
        {98031, "您的欢乐豆不足，无法进入房间。请到大厅免费领取欢乐豆或充值。", 3030},
        {105040, "您的账号被限制进入当前房间，更多信息，请与客服联系。", 3029},
        {12345, "系统繁忙，进入房间失败，错误代码 = 12345，更多信息，请与客服联系", 3029},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.reason);
        ASSERT_TRUE(PushResult(18004, c.reason));
        EXPECT_TRUE(BoxShows(c.text));
        EXPECT_EQ(Box()->GetUserValue(), c.userValue);
        EXPECT_EQ(events->GetLeaveRoomTarget(), client);
    }
    // Closing the box leaves the room of the answering client.
    events->LeaveTargetRoom();
    ASSERT_TRUE(PumpUntil([&] { return !events->arrived.empty(); }, kEventWaitMs));
    EXPECT_EQ(events->arrived[0], LobbyMessage::kLeaveRoom);
    EXPECT_EQ(events->arrivedWParams[0], reinterpret_cast<WPARAM>(client));
    EXPECT_EQ(events->arrivedLParams[0], 55);
}

TEST_F(ResultHandlingTest, EnterRoomSuccessClearsTheTargetAndAsksForTablesAndPlayers)
{
    FakeRoom& room = AddRoom(55);
    CParvio* client = ConnectGame(55);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(EventFrames(game, 18004, 1));  // the enter-room request of the connect
    ASSERT_TRUE(PushResult(18004, 98004));
    ASSERT_TRUE(PushResult(18004, 0));
    EXPECT_EQ(events->GetLeaveRoomTarget(), nullptr);
    EXPECT_TRUE(room.Called("SetGameServer"));
    EXPECT_TRUE(room.Called("SendPlayerInfo"));
    ASSERT_TRUE(EventFrames(game, 18001, 2));
    // Later boxes leave no room.
    events->LeaveTargetRoom();
    PumpFor(50);
    EXPECT_TRUE(events->arrived.empty());
}

TEST_F(ResultHandlingTest, EnterRoomSuccessWithoutARoomOpensTheRoomPageAndAsksNothing)
{
    entries.push_back(MakeEntry(3, 56, "listed"));
    events->entries.push_back(entries.back().get());
    CParvio* client = ConnectGame(56);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(PushResult(18004, 0));
    ASSERT_TRUE(PumpUntil([&] { return !events->arrived.empty(); }, kEventWaitMs));
    EXPECT_EQ(events->arrived[0], static_cast<UINT>(WM_USER + 16));
    EXPECT_EQ(events->arrivedWParams[0], reinterpret_cast<WPARAM>(client));
    EXPECT_EQ(events->arrivedLParams[0], reinterpret_cast<LPARAM>(events->entries[0]));
    PumpFor(100);
    EXPECT_EQ(game.Latest()->CountOf(18001), 0);
}

TEST_F(ResultHandlingTest, ChangeSeatReasons)
{
    AddRoom(55);
    ASSERT_NE(ConnectGame(55), nullptr);

    ASSERT_TRUE(PushResult(18030, 98031, 0, 5));
    EXPECT_TRUE(BoxShows("您的欢乐豆不符合第5桌的准坐条件，请到大厅免费领取欢乐豆或充值后再尝试。"));
    EXPECT_EQ(Box()->GetUserValue(), CMainDlg::kChargeBoxValue);
    EXPECT_EQ(events->CountOf("StandUp 55 0"), 1u);

    ASSERT_TRUE(PushResult(18030, 98074, 0, 0, 0, 0, 0, "违规"));
    EXPECT_TRUE(BoxShows("由于违规，管理员解散本桌，您被强制站起"));
    EXPECT_EQ(events->CountOf("StandUp 55 0"), 2u);

    ASSERT_TRUE(PushResult(18030, 98021, 1));
    EXPECT_TRUE(BoxShows("您已托管退出，不能旁观!"));

    ASSERT_TRUE(PushResult(18030, 55555));
    EXPECT_TRUE(lines.Contains("系统繁忙，改变座位失败，错误代码 errid = 55555"));

    // The administrator's refusals close their box by themselves.
    for (int32_t reason : {98076, 98077, 98078, 98079, 98009}) {
        SCOPED_TRACE(reason);
        ASSERT_TRUE(PushResult(18030, reason));
        EXPECT_TRUE(Box()->IsWindowVisible());
        EXPECT_TRUE(CountsDownFrom15(*Box()));
        RunCountDown();
        EXPECT_FALSE(Box()->IsWindowVisible());
    }
}

// The invitation answered is the one its box shows: a later one from a player the room does not
// list shows nothing and is not kept, whether it came as a seat action or as a result.
TEST_F(ResultHandlingTest, AnInvitationIsKeptOnlyWithTheBoxThatShowsIt)
{
    FakeRoom& room = AddRoom(55);
    ASSERT_NE(ConnectGame(55), nullptr);
    room.AddPlayer(Player(77, 7, 2, "host"));
    const auto seatAction = [&](int32_t numberid, int32_t table) {
        return game.Push(18031, hallsim::BodyWriter().I32(55).I32(3).I32(numberid).I32(7).I32(table).I32(0).Data()) &&
            GameBarrier();
    };
    const auto result = [&](int32_t numberid, int32_t table) {
        return PushResult(18031, 3, 55, 7, numberid, table, 1);
    };
    const struct {
        const char* name;
        std::function<bool(int32_t, int32_t)> invite;
    } cases[] = {{"seat action", seatAction}, {"result", result}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.invite(77, 1));
        EXPECT_TRUE(BoxShows("玩家host邀请您加入第1桌游戏，是否接受邀请？"));
        ASSERT_TRUE(c.invite(99, 3));  // the inviter is not in the room
        EXPECT_TRUE(BoxShows("玩家host邀请您加入第1桌游戏，是否接受邀请？"));
        const int32_t* invitation = events->GetWaitingInvitation();
        EXPECT_EQ(invitation[2], 77);
        EXPECT_EQ(invitation[4], 1) << "the table the box shows";
        RunCountDown();
    }
}

TEST_F(ResultHandlingTest, SeatActionsAndInvitations)
{
    FakeRoom& room = AddRoom(55);
    CParvio* client = ConnectGame(55);
    ASSERT_NE(client, nullptr);
    room.AddPlayer(Player(77, 7, 2, "host"));
    room.AddPlayer(Player(78, 7, 2, "other"));
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.game.seat = 1; });

    // Removed from a table at another seat: only the stand-up notice.
    ASSERT_TRUE(PushResult(18031, 2, 55, 7, 77, 0, 3));
    EXPECT_FALSE(Box()->IsWindowVisible());
    EXPECT_EQ(events->CountOf("StandUp 55 0"), 1u);
    // At the local seat: the remover's name.
    ASSERT_TRUE(PushResult(18031, 2, 55, 7, 77, 0, 1));
    EXPECT_TRUE(BoxShows("您被会员 host 请出本桌。"));
    EXPECT_EQ(events->CountOf("StandUp 55 0"), 2u);

    // Another player left the room: the map and list lose it, the entry counts the rows.
    ASSERT_TRUE(PushResult(18031, 0, 55, 7, 78));
    EXPECT_TRUE(room.Called("RemovePlayer 78"));
    EXPECT_EQ(room.players.count(PlayerKey(78, 7)), 0u);
    EXPECT_EQ(events->entries[0]->liveStatus.online, 1);
    EXPECT_TRUE(events->Called("RedrawRoomCount"));

    // An invitation asks for 15 seconds, then declines by itself.
    ASSERT_TRUE(PushResult(18031, 3, 55, 7, 77, 4, 1));
    EXPECT_TRUE(BoxShows("玩家host邀请您加入第4桌游戏，是否接受邀请？"));
    EXPECT_EQ(Box()->GetUserValue(), CMainDlg::kInviteBoxValue);
    EXPECT_TRUE(CountsDownFrom15(*Box()));
    const int32_t* invitation = events->GetWaitingInvitation();
    EXPECT_EQ(std::vector<int32_t>(invitation, invitation + 6), (std::vector<int32_t>{55, 3, 77, 7, 4, 1}));
    RunCountDown();
    EXPECT_FALSE(Box()->IsWindowVisible());

    // The local player made to stand up for want of coins.
    ASSERT_TRUE(PushResult(18031, 4, 55, 7, 1234, 1, 98031));
    EXPECT_EQ(Box()->GetUserValue(), CMainDlg::kChargeBoxValue);
    EXPECT_EQ(events->CountOf("StandUp 55 98031"), 1u);

    // The local player left the room. Leaving closes the game link, so no barrier follows this one.
    ASSERT_TRUE(game.Push(6, hallsim::ResultBody(18031, 0, 55, 7, 1234, 1, 98075, "违规")));
    ASSERT_TRUE(PumpUntil([&] { return !events->arrived.empty(); }, kEventWaitMs));
    EXPECT_TRUE(BoxShows("由于违规，管理员将您请出房间"));
    EXPECT_EQ(events->arrived[0], LobbyMessage::kLeaveRoom);
}

TEST_F(ResultHandlingTest, TwentyThreePlayersGoToTheGameClientAndTheChildProgramInThreePages)
{
    FakeRoom& room = AddRoom(55);
    CParvio* client = ConnectGame(55);
    ASSERT_NE(client, nullptr);
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.game.tableid = 4; });
    for (int32_t i = 0; i < 30; ++i)
        room.AddPlayer(Player(100 + i, 7, i < 23 ? 4 : 5));
    // The room's game client, linked as the lobby links it.
    hallsim::FakeGameClient gameClient(keys);
    ASSERT_TRUE(ConnectGameClient(gameClient));
    ASSERT_TRUE(gameClient.Announce(55));
    ASSERT_TRUE(PumpUntil([&] { return client->GetShell() != nullptr; }, kEventWaitMs));
    room.gameProcess = true;

    ASSERT_TRUE(PushResult(18070, 98051, 9));
    ASSERT_EQ(room.childData.size(), 3u);
    const int32_t counts[3] = {10, 10, 3};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const auto& data = room.childData[page];
        EXPECT_EQ(data.mainId, 4);
        EXPECT_EQ(data.subId, 18022);
        ASSERT_EQ(data.bytes.size(), 3096u);
        int32_t head[4];
        std::memcpy(head, data.bytes.data(), sizeof head);
        EXPECT_EQ(std::vector<int32_t>(head, head + 4), (std::vector<int32_t>{9, counts[page], page + 1, 3}));
        hallsim::Frame frame;
        ASSERT_TRUE(gameClient.WaitFor(18022, kEventWaitMs, &frame, page));
        hallsim::BodyReader in(frame.body);
        EXPECT_EQ(in.I32(), 9);
        EXPECT_EQ(in.I32(), page + 1);
        EXPECT_EQ(in.I32(), 3);
        EXPECT_EQ(in.I32(), counts[page]);
    }
    // No table: nothing is sent.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.game.tableid = -1; });
    ASSERT_TRUE(PushResult(18070, 98051, 9));
    EXPECT_EQ(room.childData.size(), 3u);
}

TEST_F(ResultHandlingTest, ConnectionGiftAndUnknownResults)
{
    CParvio* client = ConnectGame(55);
    ASSERT_NE(client, nullptr);
    // The relay's answer comes from the hall's own relay handling.
    const RelayTarget relay = {"10.0.0.1", 7000, 0, 0};
    game.SetRelayReason(5);
    ASSERT_TRUE(client->SendProtocol<GameMsgId::Relay>(relay));
    ASSERT_TRUE(PumpUntil([&] { return Box()->IsWindowVisible(); }, kEventWaitMs));
    EXPECT_TRUE(BoxShows("服务器连接失败，错误代码 = 5，更多的信息，请与客服联系"));
    ASSERT_TRUE(PushResult(18096, 0));
    EXPECT_TRUE(BoxShows("赠送出现异常，错误代码 = 0，更多的信息，请与客服联系"));
    ASSERT_TRUE(PushResult(18096, 98031));
    EXPECT_TRUE(BoxShows("欢乐豆不足，不能赠送道具"));
    // The relay's acceptance sends the enter-room request.
    const int before = game.Latest()->CountOf(18004);
    game.SetRelayReason(0);
    ASSERT_TRUE(client->SendProtocol<GameMsgId::Relay>(relay));
    ASSERT_TRUE(EventFrames(game, 18004, before + 1));
}

TEST_F(ResultHandlingTest, AResultWithoutAClientIsOnlyLogged)
{
    ResultInfo record = {};
    record.pid = 18004;
    record.reason = 98004;
    events->SendMessage(DialogMessage::kResult, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_TRUE(lines.Contains("消息返回 client = NULL，pid = 18004，result = 98004"));
    EXPECT_FALSE(Box()->IsWindowVisible());
    EXPECT_EQ(events->GetLeaveRoomTarget(), nullptr);
}

TEST_F(ResultHandlingTest, DialogResultsReachVisibleDialogsOnly)
{
    FakeRoom& room = AddRoom(55);
    ASSERT_NE(ConnectGame(55), nullptr);
    RecordingWindow bless(true);
    RecordingWindow flower(false);
    room.dialogs[IPublicRoom::Dialog::Bless] = bless.GetSafeHwnd();
    room.dialogs[IPublicRoom::Dialog::Flower] = flower.GetSafeHwnd();
    ASSERT_TRUE(PushResult(18003, 98011, 0x100000));
    ASSERT_TRUE(PushResult(18003, 98012, 0));
    ASSERT_TRUE(PushResult(28205, 3));
    EXPECT_TRUE(room.Called("Bless 98011"));
    EXPECT_FALSE(room.Called("Bless 98012"));
    EXPECT_FALSE(room.Called("Flower 3"));
}

}  // namespace
