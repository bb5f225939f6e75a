// The game servers' events against the test hall: the first request of a link, player pages,
// seat actions, loudspeaker channels, the lost-link policy, console answers and notices, and
// player records.
#include "tools/testkit/ServerEventsFixture.h"

#include "common/protocol/GameMsgId.h"
#include "common/protocol/GmRecords.h"
#include "tests/lobby/clients/WireBodies.h"
#include "tools/hallsim/SimBody.h"
#include "lobby/core/LobbyMessages.h"

namespace {

class GameEventsTest : public ServerEventsTest {
protected:
    void SetUp() override
    {
        ServerEventsTest::SetUp();
        game.Silence(18001);
    }
    // A game message pushed on the latest game link and waited for on the UI thread.
    bool PushGame(int id, const std::vector<uint8_t>& body) { return game.Push(id, body) && GameBarrier(); }
    // A page of message 18022.
    static std::vector<uint8_t> Page(int32_t matchid, int32_t page, int32_t pages, std::vector<int32_t> numberids)
    {
        hallsim::BodyWriter out;
        out.I32(matchid).I32(page).I32(pages).I32(static_cast<int32_t>(numberids.size()));
        for (int32_t numberid : numberids)
            WritePlayer(out, numberid, 7, numberid % 10, "serverdigest", 3);
        return out.Data();
    }
    static std::vector<uint8_t> SeatActionBody(int32_t matchid, int32_t action, int32_t numberid, int32_t areaid,
                                               int32_t value1, int32_t value2)
    {
        return hallsim::BodyWriter().I32(matchid).I32(action).I32(numberid).I32(areaid).I32(value1).I32(value2).Data();
    }
};

TEST_F(GameEventsTest, ARelayedLinkSendsTheRelayThenTheEnterRoomRequest)
{
    game.SetRelayReason(0);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    entries.push_back(MakeEntry(3, 55, "room"));
    std::strcpy(entries.back()->info.targetserver, "10.1.1.1:7000");
    ASSERT_TRUE(events->ConnectGameServer("127.0.0.1", game.Port(), kLinkRelayed, entries.back().get()));
    ASSERT_TRUE(EventFrames(game, 18004, 1));
    EXPECT_EQ(AppIds(game), (std::vector<int>{100, 18004}));
    ASSERT_EQ(game.Relays().size(), 1u);
    EXPECT_EQ(game.Relays()[0].address, "10.1.1.1");
    EXPECT_EQ(game.Relays()[0].port, 7000);

    ExpectEnterRequest(game, 55);
}

TEST_F(GameEventsTest, APlayerListInThreePagesReachesTheRoomOnceWithEveryPlayer)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    ASSERT_NE(ConnectGame(55), nullptr);
    ASSERT_TRUE(PushGame(18022, Page(55, 1, 3, {11, 12})));
    ASSERT_TRUE(PushGame(18022, Page(55, 2, 3, {13, 1234})));
    EXPECT_TRUE(room.playerLists.empty());
    ASSERT_TRUE(PushGame(18022, Page(55, 3, 3, {15})));
    ASSERT_EQ(room.playerLists.size(), 1u);
    std::vector<int32_t> ids;
    for (const RoomPlayer& player : room.playerLists[0])
        ids.push_back(player.numberid);
    EXPECT_EQ(ids, (std::vector<int32_t>{11, 12, 13, 1234, 15}));
    // The local player's record comes from the list, its login digest stays; the others'
    // extra values become relations.
    const RoomPlayer self = g_localPlayer.GetSelf();
    EXPECT_STREQ(self.base.nickname, "nick1234");
    EXPECT_EQ(self.game.tableid, 3);
    EXPECT_STREQ(self.pwddigest, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(g_localPlayer.GetRelation(7, 13), 3);

    // Pages without a first page are added to what the list still holds.
    ASSERT_TRUE(PushGame(18022, Page(55, 2, 2, {16})));
    ASSERT_EQ(room.playerLists.size(), 2u);
    EXPECT_EQ(room.playerLists[1].size(), 6u);
}

TEST_F(GameEventsTest, NeverEndingAndOversizedPlayerListsAreDropped)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    entries.back()->maxplayers = 20;  // at most 80 players in 8 pages
    ASSERT_NE(ConnectGame(55), nullptr);
    const std::vector<int32_t> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Pages that never reach their count: the ninth full page is one too many.
    ASSERT_TRUE(PushGame(18022, Page(55, 1, 8, ten)));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(PushGame(18022, Page(55, 2, 8, ten)));
    ASSERT_TRUE(PushGame(18022, Page(55, 8, 8, {21})));
    ASSERT_EQ(room.playerLists.size(), 1u);
    EXPECT_EQ(room.playerLists[0].size(), 1u) << "the overflowing list was dropped";
    // More pages than the room can fill, or a page past the count, are refused at once.
    ASSERT_TRUE(PushGame(18022, Page(55, 1, 10000, {22})));
    ASSERT_TRUE(PushGame(18022, Page(55, 9, 8, {23})));
    ASSERT_TRUE(PushGame(18022, Page(55, 1, 1, {24})));
    ASSERT_EQ(room.playerLists.size(), 2u);
    ASSERT_EQ(room.playerLists[1].size(), 1u);
    EXPECT_EQ(room.playerLists[1][0].numberid, 24);
}

TEST_F(GameEventsTest, SeatActions)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    CParvio* client = ConnectGame(55);
    ASSERT_NE(client, nullptr);
    room.AddPlayer(Player(77, 7, 2, "host"));
    room.AddPlayer(Player(78, 7, 2, "other"));
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.game.seat = 2; });

    // 0: another player leaves; 1 does nothing.
    ASSERT_TRUE(PushGame(18031, SeatActionBody(55, 0, 78, 7, 0, 0)));
    EXPECT_TRUE(room.Called("RemovePlayer 78"));
    EXPECT_EQ(events->entries[0]->liveStatus.online, 1);
    ASSERT_TRUE(PushGame(18031, SeatActionBody(55, 1, 77, 7, 0, 0)));
    EXPECT_FALSE(Box()->IsWindowVisible());
    // 2: removed at another seat, then at the local seat.
    ASSERT_TRUE(PushGame(18031, SeatActionBody(55, 2, 77, 7, 1, 3)));
    EXPECT_FALSE(Box()->IsWindowVisible());
    EXPECT_EQ(events->CountOf("StandUp 55 0"), 1u);
    ASSERT_TRUE(PushGame(18031, SeatActionBody(55, 2, 99, 7, 1, 2)));
    EXPECT_EQ(Box()->GetText(), "您被会员请出本桌。");
    EXPECT_EQ(events->CountOf("StandUp 55 0"), 2u);
    // 3: an invitation.
    ASSERT_TRUE(PushGame(18031, SeatActionBody(55, 3, 77, 7, 6, 2)));
    EXPECT_EQ(Box()->GetText(), "玩家host邀请您加入第6桌游戏，是否接受邀请？");
    EXPECT_EQ(Box()->GetUserValue(), CMainDlg::kInviteBoxValue);
    // 4: the local player made to stand up.
    ASSERT_TRUE(PushGame(18031, SeatActionBody(55, 4, 1234, 7, 1, 98072)));
    EXPECT_EQ(Box()->GetText(), "您的欢乐豆超过当前房间限制，别在这里虐新人了，请到其它房间体验更精彩的游戏。");
    EXPECT_EQ(events->CountOf("StandUp 55 98072"), 1u);
    // 0 for the local player: the room is left, and the charge box for want of coins. Leaving
    // closes the game link, so no barrier follows this one.
    ASSERT_TRUE(game.Push(18031, SeatActionBody(55, 0, 1234, 7, 1, 98031)));
    ASSERT_TRUE(PumpUntil([&] { return !events->arrived.empty(); }, kEventWaitMs));
    EXPECT_EQ(Box()->GetUserValue(), CMainDlg::kChargeBoxValue);
    EXPECT_EQ(events->arrived[0], LobbyMessage::kLeaveRoom);
    EXPECT_EQ(events->arrivedWParams[0], reinterpret_cast<WPARAM>(client));
}

// A seat change goes to the room of its matchid in its place among the room's other events; one
// for a room that is not open goes nowhere.
TEST_F(GameEventsTest, SeatChangesReachTheirRoomInOrderWithTheRoomsOtherEvents)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    ASSERT_NE(ConnectGame(55), nullptr);
    const auto seat = [](int32_t matchid, int32_t numberid, int32_t tableid, int32_t seatNo) {
        return hallsim::BodyWriter()
            .I32(matchid)
            .I32(numberid)
            .I32(7)
            .I32(-1)
            .I32(-1)
            .U8(0)
            .I32(tableid)
            .I32(seatNo)
            .U8(0)
            .Text("")
            .I32(-1)
            .I32(-1)
            .U8(0)
            .Data();
    };
    const auto status = [](int32_t numberid, int32_t value) {
        return hallsim::BodyWriter().I32(0).I32(7).I32(numberid).I32(0).I32(value).Data();
    };
    ASSERT_TRUE(game.Push(18070, status(77, 1)));
    ASSERT_TRUE(game.Push(18030, seat(55, 77, 3, 2)));
    ASSERT_TRUE(game.Push(18030, seat(56, 78, 4, 1)));
    ASSERT_TRUE(game.Push(18070, status(77, 2)));
    ASSERT_TRUE(PushGame(18030, seat(55, 79, 5, 0)));
    EXPECT_EQ(room.calls,
              (std::vector<std::string>{"OnPlayerStatus 77 7 1", "ChangeSeat 77 3 2", "OnPlayerStatus 77 7 2",
                                        "ChangeSeat 79 5 0"}));
}

// The room's game traffic goes both ways while the UI thread serves nothing (as when it is busy
// with a long task); what the room does with it follows, in order, once the UI thread is free.
TEST_F(GameEventsTest, GameTrafficGoesOnWhileTheUiThreadIsBusy)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    ASSERT_NE(ConnectGame(55), nullptr);
    g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.game.tableid = 4; });
    hallsim::FakeGameClient gameClient(keys);
    ASSERT_TRUE(ConnectGameClient(gameClient));
    ASSERT_TRUE(gameClient.Announce(55));
    ASSERT_TRUE(PumpUntil([&] { return room.shell != nullptr; }, kEventWaitMs));
    ASSERT_TRUE(GameBarrier());

    // From here the UI thread serves nothing until both directions were seen.
    const auto ints = [](std::initializer_list<int32_t> values) {
        hallsim::BodyWriter out;
        for (int32_t value : values)
            out.I32(value);
        return out.Data();
    };
    ASSERT_TRUE(game.Push(18002, wire::Blob(55, {1})));
    ASSERT_TRUE(game.Push(18010, ints({55, 2, 2, 7, 8})));
    ASSERT_TRUE(game.Push(18060, wire::Result(55)));
    ASSERT_TRUE(game.Push(18041, wire::Step(55)));
    ASSERT_TRUE(game.Push(18103, wire::Rank(55, "top")));
    ASSERT_TRUE(game.Push(18002, wire::Blob(55, {2})));
    EXPECT_TRUE(gameClient.WaitFor(18002, kEventWaitMs, nullptr, 1));
    EXPECT_EQ(gameClient.CountOf(18010), 1);
    EXPECT_EQ(gameClient.CountOf(18060), 1);
    EXPECT_EQ(gameClient.CountOf(18041), 1);
    EXPECT_EQ(gameClient.CountOf(18103), 1);
    ASSERT_TRUE(gameClient.Send(18002, wire::Blob(55, {3})));
    ASSERT_TRUE(gameClient.Send(20011, ints({55, 6, 1})));
    ASSERT_TRUE(gameClient.Send(18002, wire::Blob(55, {4})));
    EXPECT_TRUE(game.WaitFor(18002, kEventWaitMs, nullptr, 1));
    EXPECT_TRUE(room.childData.empty());

    ASSERT_TRUE(PumpUntil([&] { return room.childData.size() == 2 && room.Called("KickAtSeat 6 1"); }, kEventWaitMs));
    EXPECT_EQ(room.childData[0].bytes[8], 1);
    EXPECT_EQ(room.childData[1].bytes[8], 2);
    EXPECT_EQ(room.calls,
              (std::vector<std::string>{"OnChangeSeatInGame 2 2", "RestartAutoStandUp 4 0", "KickAtSeat 6 1"}));
}

// A listed player's game record: the row shown takes every field but extra1..3, the room's own
// record takes the whole; a record of a player the room does not list changes nothing.
TEST_F(GameEventsTest, APlayerGameRecordUpdatesTheListedRowAndTheRoomsRecord)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    RoomPlayer listed{};
    listed.numberid = 8;
    listed.areaid = 7;
    listed.game.extra1 = 40;
    room.AddPlayer(listed);
    ASSERT_NE(ConnectGame(55), nullptr);
    auto gameBody = [](int32_t areaid, int32_t numberid) {
        hallsim::BodyWriter out;
        out.I32(areaid).I32(numberid);
        for (int32_t value = 1; value <= 17; ++value)  // score ... ext4, extra1..3
            out.I32(value);
        return out.Data();
    };
    ASSERT_TRUE(PushGame(static_cast<int>(GameMsgId::PlayerGame), gameBody(7, 9)));
    EXPECT_TRUE(room.updated.empty());
    ASSERT_TRUE(PushGame(static_cast<int>(GameMsgId::PlayerGame), gameBody(7, 8)));
    ASSERT_EQ(room.updated.size(), 1u);
    const PlayerGameInfo& shown = room.updated[0].game;
    EXPECT_EQ(shown.score, 1);
    EXPECT_EQ(shown.tableid, 7);
    EXPECT_EQ(shown.ext4, 14);
    EXPECT_EQ(shown.extra1, 40);
    const PlayerGameInfo& kept = room.players[PlayerKey(8, 7)].game;
    EXPECT_EQ(kept.ext4, 14);
    EXPECT_EQ(kept.extra1, 15);
    EXPECT_TRUE(room.Called("RedrawTable 7"));
}

// Another player's new base information (a rename, message 10 of the game link) takes its row and
// the room's record, and the player's table is drawn again: it shows the nickname by the seat. A
// record of a player the room does not list changes nothing.
TEST_F(GameEventsTest, AnotherPlayersNewBaseInformationRenamesItsRowAndItsSeat)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    RoomPlayer listed{};
    listed.numberid = 8;
    listed.areaid = 7;
    listed.game.tableid = 3;
    std::strcpy(listed.base.nickname, "Before");
    room.AddPlayer(listed);
    ASSERT_NE(ConnectGame(55), nullptr);
    const auto baseBody = [](int32_t numberid) {
        hallsim::BodyWriter out;
        out.I32(7).I32(numberid).Text("player8").Text("Renamed").I8('0');
        for (int i = 0; i < 8; ++i)
            out.I32(0);
        return out.Data();
    };
    ASSERT_TRUE(PushGame(static_cast<int>(GameMsgId::PlayerBase), baseBody(9)));
    EXPECT_TRUE(room.updated.empty());
    ASSERT_TRUE(PushGame(static_cast<int>(GameMsgId::PlayerBase), baseBody(8)));
    ASSERT_EQ(room.updated.size(), 1u);
    EXPECT_STREQ(room.updated[0].base.nickname, "Renamed");
    EXPECT_STREQ(room.players[PlayerKey(8, 7)].base.nickname, "Renamed");
    EXPECT_TRUE(room.Called("RedrawTable 3"));
}

TEST_F(GameEventsTest, LoudspeakerChannelsReachAllRoomsOneRoomOrNone)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    AddRoom(55);
    AddRoom(56);
    auto speakers = [&](size_t room) { return rooms[room]->window.CountOf(LobbyMessage::kChatLine); };
    ASSERT_NE(ConnectGame(55), nullptr);
    auto chatBody = [](int32_t matchid, int32_t channel) {
        hallsim::BodyWriter out;
        out.I32(matchid).I32(channel).I32(1).I32(7).Text("hello").Text("nick").I32(0).Text("").I32(0);
        return out.Data();
    };
    ASSERT_TRUE(PushGame(18003, chatBody(55, 0)));
    EXPECT_EQ(speakers(0), 1u);
    EXPECT_EQ(speakers(1), 1u);
    ASSERT_TRUE(PushGame(18003, chatBody(56, 8)));
    EXPECT_EQ(speakers(0), 1u);
    EXPECT_EQ(speakers(1), 2u);
    ASSERT_TRUE(PushGame(18003, chatBody(55, 4)));
    EXPECT_EQ(speakers(0), 1u);
    EXPECT_EQ(speakers(1), 2u);
}

// A match start reaches a player in the room's match (seated at one of its tables, signed up for
// its match, or with its game client started), each start the hall sends once, in every order the
// hall may send it with the seat, the game client's coming and the rounds' ends: the room's child
// program hears it, and so does the game client (the room's texts, then the start), when it comes
// later too. A start for a player who only stands in the room reaches nothing.
TEST_F(GameEventsTest, EveryMatchStartReachesThePlayerInTheMatchOnceWhateverTheOrder)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    const auto childStarts = [](const FakeRoom& room) {
        return std::count_if(room.childData.begin(), room.childData.end(),
                             [](const FakeRoom::ChildData& d) { return d.mainId == 3 && d.subId == 18040; });
    };
    const struct {
        const char* name;
        const char* steps;  // s: a start, t: the seat by its seat change, g: the seat by the player's game
                            // record, c: the game client comes, e: the round at the table ends, x: a round
                            // end that names another match
        int starts;  // what the child program hears
        int clientStarts;  // what the game client hears (each after the room's texts)
    } cases[] = {
        {"the seat known after the start, by its seat change", "stcs", 2, 2},
        {"the seat known after the start, by the player's game record", "sgc", 1, 1},
        {"the game client comes before the seat is known", "sc", 1, 1},
        {"seated, the game client comes after the start", "tsc", 1, 1},
        {"two rounds without a round end between", "tcss", 2, 2},
        {"a round end naming another match between two rounds", "tcsxs", 2, 2},
        {"two rounds with a round end between", "tcses", 2, 2},
        {"the round ends before the game client comes", "tsec", 1, 0},
        {"standing in the room", "sss", 0, 0},
    };
    int32_t matchid = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++matchid;
        FakeRoom& room = AddRoom(matchid);
        ASSERT_NE(ConnectGame(matchid), nullptr);
        room.AddPlayer(Player(1234, 7, -1));
        hallsim::FakeGameClient gameClient(keys);
        int32_t startlongs = 0;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 's':
                ASSERT_TRUE(PushGame(18040, hallsim::BodyWriter().I32(matchid).I32(startlongs += 30).Data()));
                break;
            case 't': {
                // The player from no seat to table 3, seat 1.
                hallsim::BodyWriter seat;
                seat.I32(matchid).I32(1234).I32(7).I32(-1).I32(-1).U8(0).I32(3).I32(1).U8(0).Text("");
                seat.I32(-1).I32(-1).U8(0);
                ASSERT_TRUE(PushGame(18030, seat.Data()));
                break;
            }
            case 'g': {
                hallsim::BodyWriter record;
                record.I32(7).I32(1234).I32(0).I32(0).I32(0).I32(0).I32(2).I32(matchid).I32(3).I32(1);
                for (int i = 0; i < 9; ++i)
                    record.I32(0);
                ASSERT_TRUE(PushGame(static_cast<int>(GameMsgId::PlayerGame), record.Data()));
                break;
            }
            case 'c':
                ASSERT_TRUE(ConnectGameClient(gameClient));
                ASSERT_TRUE(gameClient.Announce(matchid));
                ASSERT_TRUE(PumpUntil([&] { return room.shell != nullptr; }, kEventWaitMs));
                ASSERT_TRUE(GameBarrier());
                break;
            case 'e':
                ASSERT_TRUE(PushGame(18050, hallsim::BodyWriter().I32(matchid).I32(3).I32(0).Data()));
                break;
            case 'x':
                ASSERT_TRUE(PushGame(18060, wire::Result(999)));
                break;
            default:
                FAIL() << *step;
            }
        }
        EXPECT_EQ(childStarts(room), c.starts);
        if (!gameClient.Link())
            continue;
        // What the game client heard, up to game data sent after it all: each start once, in
        // order, each after the room's information and texts.
        ASSERT_TRUE(PushGame(18002, wire::Blob(matchid, {9})));
        ASSERT_TRUE(gameClient.WaitFor(18002, kEventWaitMs));
        std::vector<int32_t> heard;
        int infos = 0, texts = 0;
        for (const hallsim::Frame& frame : gameClient.Link()->Frames()) {
            infos += frame.id == 20009;
            texts += frame.id == 18006;
            if (frame.id == 18040) {
                EXPECT_TRUE(infos == static_cast<int>(heard.size()) + 1 && texts == infos)
                    << "a start before the room's information";
                hallsim::BodyReader in(frame.body);
                EXPECT_EQ(in.I32(), matchid);
                heard.push_back(in.I32());
            }
        }
        EXPECT_EQ(static_cast<int>(heard.size()), c.clientStarts);
        EXPECT_EQ(infos, c.clientStarts);
        EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()) &&
                    std::adjacent_find(heard.begin(), heard.end()) == heard.end())
            << "a start twice or out of order";
    }

    // Signed up for the room's match: each start reaches the player.
    FakeRoom& signedUp = AddRoom(80);
    signedUp.GetEntry()->signedUp = true;
    ASSERT_NE(ConnectGame(80), nullptr);
    for (int32_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(game.Push(18040, hallsim::BodyWriter().I32(80).I32(i * 30).Data()));
    ASSERT_TRUE(GameBarrier());
    EXPECT_EQ(childStarts(signedUp), 3);
}

TEST_F(GameEventsTest, TheThirdCloseShowsTheBoxAndClosingItLeavesTheRoom)
{
    // The relay takes the link but cannot reach the game server: no entry resets the count.
    game.SetRelayReason(5);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    entries.push_back(MakeEntry(3, 55, "room"));
    std::strcpy(entries.back()->info.targetserver, "10.1.1.1:7000");
    ASSERT_TRUE(events->ConnectGameServer("127.0.0.1", game.Port(), kLinkRelayed, entries.back().get()));
    CParvio* client = events->GetGameClient();
    room.gameServer = client;
    auto closes = [&] { return std::count(room.calls.begin(), room.calls.end(), "OnGameServerClose"); };
    const std::string lost = "与服务器断开连接,请检查您的网络或稍后重新登录!";
    for (int close = 1; close <= 3; ++close) {
        SCOPED_TRACE(close);
        ASSERT_TRUE(PumpUntil([&] { return game.LinkCount() == close && game.Latest()->CountOf(100) == 1; }));
        game.Latest()->Drop();
        ASSERT_TRUE(PumpUntil([&] { return closes() >= close; }, kEventWaitMs));
        EXPECT_EQ(Box()->GetText() == lost, close == 3);
    }
    EXPECT_EQ(Box()->GetUserValue(), CMainDlg::kLeaveBoxValue);
    EXPECT_EQ(events->GetLeaveRoomTarget(), client);
    events->LeaveTargetRoom();
    ASSERT_TRUE(PumpUntil([&] { return !events->arrived.empty(); }, kEventWaitMs));
    EXPECT_EQ(events->arrived[0], LobbyMessage::kLeaveRoom);
    // The second close stopped the reconnect: the third was the last.
    PumpFor(3500);
    EXPECT_EQ(game.LinkCount(), 3);
}

TEST_F(GameEventsTest, AConsoleNoticeClosesItsBoxByItself)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    CMessageDlg roomBox(events.get());
    roomBox.Create(events.get());
    room.box = &roomBox;
    ASSERT_NE(ConnectGame(55), nullptr);
    ASSERT_TRUE(PushGame(29005, hallsim::BodyWriter().I32(0).Text("维护通知").Data()));
    EXPECT_TRUE(roomBox.IsWindowVisible());
    EXPECT_EQ(roomBox.GetText(), "维护通知");
    EXPECT_TRUE(CountsDownFrom15(roomBox));
    for (int tick = 0; tick < 15; ++tick)
        roomBox.SendMessage(WM_TIMER, CMessageDlg::kTimerId);
    EXPECT_FALSE(roomBox.IsWindowVisible());
    roomBox.DestroyWindow();
}

// Each game-master answer reaches the console that asked, under its own message, and only while
// that console is shown.
TEST_F(GameEventsTest, GameMasterAnswersReachTheVisibleConsoleUnderTheirMessage)
{
    hallsim::BodyWriter player;
    player.I32(0);
    WritePlayer(player, 77, 7, 0, "", -1);
    const std::vector<uint8_t> records = hallsim::BodyWriter().I32(34).I32(1).I32(1).I32(81).I32(3).Text("t").Data();
    const std::vector<uint8_t> online = hallsim::BodyWriter().I32(0).I32(1).I32(77).I32(7).I32(0x0A000001).Data();
    const std::vector<uint8_t> command =
        hallsim::BodyWriter().I32(31).I32(0).I32(77).I32(0).I32(0).I32(0).I32(0).I32(0).Text("").Data();
    struct Case {
        const char* name;
        int id;
        std::vector<uint8_t> body;
        UINT userConsole;  // what the user console gets, 0 nothing
        UINT serverConsole;  // what the server console gets, 0 nothing
    };
    const Case cases[] = {
        {"player data", 29006, player.Data(), LobbyMessage::kGmPlayerData, 0},
        {"login records", 29002, records, LobbyMessage::kGmList, 0},
        {"money records", 29003, records, LobbyMessage::kGmMoneyRecords, 0},
        {"online list", 29004, online, 0, LobbyMessage::kGmList},
        {"command answer", 29001, command, LobbyMessage::kGmCommandResult, LobbyMessage::kGmCommandResult},
    };
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    room.players[PlayerKey(77, 7)].numberid = 77;
    CParvio* client = ConnectGame(55);
    ASSERT_NE(client, nullptr);
    for (bool shown : {true, false}) {
        RecordingWindow user(shown);
        RecordingWindow server(shown);
        room.dialogs[IPublicRoom::Dialog::Gm1] = user.GetSafeHwnd();
        room.dialogs[IPublicRoom::Dialog::Gm2] = server.GetSafeHwnd();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shown ? ", shown" : ", hidden"));
            user.messages.clear();
            server.messages.clear();
            GmCommandRecord command{};
            command.code = 31;
            ASSERT_TRUE(client->SendProtocol<GameMsgId::GmCommand>(command));
            ASSERT_TRUE(PushGame(c.id, c.body));
            ASSERT_EQ(user.messages.size(), shown && c.userConsole ? 1u : 0u);
            ASSERT_EQ(server.messages.size(), shown && c.serverConsole ? 1u : 0u);
            if (!user.messages.empty()) {
                EXPECT_EQ(user.messages[0].message, c.userConsole);
                EXPECT_EQ(user.messages[0].wParam, 0u);
                EXPECT_NE(user.messages[0].lParam, 0);
            }
            if (!server.messages.empty()) {
                EXPECT_EQ(server.messages[0].message, c.serverConsole);
                EXPECT_NE(server.messages[0].lParam, 0);
            }
        }
        room.dialogs.clear();
    }
}

}  // namespace
