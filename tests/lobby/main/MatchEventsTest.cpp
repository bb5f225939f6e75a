// The match server's events and the game clients' links against the test hall: match states,
// sign-up and withdrawal results, withdrawing when a game client ends, the match link's loss,
// and the live-update results and loudspeaker messages.
#include "tools/testkit/ServerEventsFixture.h"

#include "lobby/clients/MatchClient.h"
#include "lobby/clients/ShellClient.h"
#include "tools/hallsim/SimBody.h"

namespace {

class MatchEventsTest : public ServerEventsTest {
protected:
    void SetUp() override
    {
        ServerEventsTest::SetUp();
        match.UseDefaultScripts();
        game.Silence(18001);
        ASSERT_TRUE(match.Start());
        ASSERT_TRUE(game.Start());
        WriteConfig(Local(match), "");
        ASSERT_TRUE(OpenEvents());
        ASSERT_TRUE(EventFrames(match, 18001, 2));  // entered: my matches and states asked for
        client = events->GetMatchClient();
    }
    // A match entry of the game list.
    MatchItem* AddMatch(int32_t matchid, int32_t type, int32_t lefttime, int16_t status = 1)
    {
        entries.push_back(MakeEntry(type, matchid, ("match" + std::to_string(matchid)).c_str()));
        MatchItem* entry = entries.back().get();
        entry->info.itemid = 900;
        entry->liveStatus.lefttime = lefttime;
        entry->liveStatus.status = status;
        events->entries.push_back(entry);
        return entry;
    }
    // A match message pushed on the match link, then a sign-up count of an unknown match as a
    // marker: the dispatcher delivers in order, so once the marker arrived the message was handled.
    bool PushMatch(int id, const std::vector<uint8_t>& body)
    {
        const int32_t marker = 700000 + ++markers;
        const std::string seen = "RefreshMatchItems " + std::to_string(marker) + " " + std::to_string(marker);
        const std::vector<uint8_t> count = hallsim::BodyWriter().I16(1).I32(marker).I32(marker).I32(0).Data();
        return match.Push(id, body) && match.Push(18107, count) &&
            PumpUntil([&] { return events->Called(seen); }, kEventWaitMs);
    }
    // A game client that announced the match.
    std::unique_ptr<hallsim::FakeGameClient> GameClientOf(int32_t matchid)
    {
        auto gameClient = std::make_unique<hallsim::FakeGameClient>(keys);
        if (!ConnectGameClient(*gameClient) || !gameClient->Announce(matchid))
            return nullptr;
        if (!PumpUntil([&] { return client->MatchLinks().count(matchid) > 0; }, kEventWaitMs))
            return nullptr;
        return gameClient;
    }
    int Sent(int id) { return match.Latest()->CountOf(id); }
    // A sign-up or withdrawal result, answering a request the lobby sends first (the hall's own
    // answer to it silenced).
    bool PushSignUpResult(int32_t reason, int32_t matchid, int32_t signUp)
    {
        match.Silence(18102);
        const std::vector<uint8_t> request = hallsim::BodyWriter().I32(matchid).I32(signUp).I32(0).I32(0).I32(0).Data();
        return client->SendRaw(18102, request.data(), static_cast<int>(request.size()), 0, 0, 0, 0) &&
            PushMatch(6, hallsim::ResultBody(18102, reason, matchid, signUp));
    }

    CMatchClient* client = nullptr;
    int32_t markers = 0;
};

TEST_F(MatchEventsTest, TheEnterRequestNamesThePlayerAndThePublicAddress)
{
    ExpectEnterRequest(match, 0);
}

// The server pairs the player's matches as (itemid, matchid); a match's state marks the entry of
// its matchid signed up, once.
TEST_F(MatchEventsTest, MyMatchesMarkTheEntriesOfTheirMatchids)
{
    MatchItem* mine = AddMatch(60, 2, 500);
    MatchItem* other = AddMatch(900, 2, 500);  // its matchid is my match's itemid
    ASSERT_TRUE(PushMatch(18100, hallsim::BodyWriter().I16(1).I32(900).I32(60).Data()));
    EXPECT_TRUE(lines.Contains("OnMyMatch, matchid = 60"));
    MatchStatusEntry state;
    std::memset(static_cast<void*>(&state), 0, sizeof state);
    state.itemid = 900;
    state.matchid = 60;
    state.status = 1;
    events->GetMatchSink()->OnMatchStatus(client, &state, 1);
    EXPECT_TRUE(mine->signedUp);
    EXPECT_FALSE(other->signedUp);

    // Signed up and withdrawn again: the pair left the list with the first state.
    mine->signedUp = false;
    events->GetMatchSink()->OnMatchStatus(client, &state, 1);
    EXPECT_FALSE(mine->signedUp);
}

// A list holds at most 20 pairs: a player signed up for more matches gets several, and together
// they are the player's matches. A pair named again is held once, a pair of a match the game list
// does not have is not held, and the list stays bounded under a flood.
TEST_F(MatchEventsTest, MyMatchListsAddUpWithoutDuplicatesKeepOnlyTheGameListsMatchesAndStayBounded)
{
    std::vector<MatchItem*> mine;
    for (int32_t i = 0; i < 25; ++i)
        mine.push_back(AddMatch(60 + i, 2, 500));
    const auto list = [](int32_t first, int32_t count) {
        hallsim::BodyWriter pairs;
        pairs.I16(static_cast<int16_t>(count));
        for (int32_t i = 0; i < count; ++i)
            pairs.I32(900).I32(first + i);
        return pairs.Data();
    };
    ASSERT_TRUE(PushMatch(18100, list(60, 20)));
    ASSERT_TRUE(PushMatch(18100, list(80, 5)));
    ASSERT_TRUE(PushMatch(18100, list(75, 10)));  // five named again
    ASSERT_TRUE(PushMatch(18100, hallsim::BodyWriter().I16(1).I32(555).I32(5000).Data()));  // nobody's
    ASSERT_EQ(events->GetMyMatches().size(), 25u);
    EXPECT_EQ(events->GetMyMatches().back(), (std::pair<int32_t, int32_t>{900, 84}));
    MatchStatusEntry state;
    std::memset(static_cast<void*>(&state), 0, sizeof state);
    state.itemid = 900;
    state.matchid = 60;
    state.status = 1;
    events->GetMatchSink()->OnMatchStatus(client, &state, 1);
    EXPECT_EQ(std::count_if(mine.begin(), mine.end(), [](const MatchItem* entry) { return entry->signedUp; }), 25)
        << "every match of every list is the player's";
    EXPECT_TRUE(events->GetMyMatches().empty());

    // A flood of full lists of matches nobody has, then of new matches of the game list's item.
    for (int32_t n = 0; n < 300; ++n) {
        hallsim::BodyWriter pairs;
        pairs.I16(20);
        for (int32_t i = 0; i < 20; ++i)
            pairs.I32(n < 150 ? 5000 + n : 900).I32(100000 + n * 20 + i);
        ASSERT_TRUE(match.Push(18100, pairs.Data()));
        if (n == 149) {
            ASSERT_TRUE(PushMatch(18107, hallsim::BodyWriter().I16(0).Data()));
            EXPECT_TRUE(events->GetMyMatches().empty());
        }
    }
    ASSERT_TRUE(PushMatch(18107, hallsim::BodyWriter().I16(0).Data()));
    ASSERT_EQ(events->GetMyMatches().size(), 1000u);
    EXPECT_EQ(events->GetMyMatches().front(), (std::pair<int32_t, int32_t>{900, 100000 + 150 * 20}));
}

// States are kept for the game list's matches only, and only so many: a flood of states of new
// matches leaves the state map bounded.
TEST_F(MatchEventsTest, MatchStatesAreKeptOnlyForTheGameListsMatchesAndBounded)
{
    AddMatch(60, 2, 500);
    const auto states = [](int32_t itemid, int32_t firstMatch) {
        hallsim::BodyWriter out;
        out.I16(50);
        for (int32_t i = 0; i < 50; ++i)
            out.I32(itemid).I32(firstMatch + i).I16(1).I32(0).I32(0).I32(600).U8(0).I32(0);
        return out.Data();
    };
    for (int32_t list = 0; list < 10; ++list)
        ASSERT_TRUE(match.Push(18101, states(5000, 1000 + list * 50)));
    ASSERT_TRUE(PushMatch(18107, hallsim::BodyWriter().I16(0).Data()));
    EXPECT_TRUE(events->statusMap.empty()) << "an item the game list does not have";

    for (int32_t list = 0; list < 60; ++list)
        ASSERT_TRUE(match.Push(18101, states(900, 100000 + list * 50)));
    ASSERT_TRUE(PushMatch(18107, hallsim::BodyWriter().I16(0).Data()));
    EXPECT_EQ(events->statusMap.size(), 1000u);
    EXPECT_EQ(events->statusMap.count(100000 + 999), 1u);
    EXPECT_EQ(events->statusMap.count(100000 + 1000), 0u);

    // A match that ends makes room for the next new one.
    hallsim::BodyWriter over;
    over.I16(2).I32(900).I32(100000).I16(4).I32(0).I32(0).I32(0).U8(0).I32(0);
    over.I32(900).I32(200000).I16(1).I32(0).I32(0).I32(600).U8(0).I32(0);
    ASSERT_TRUE(PushMatch(18101, over.Data()));
    EXPECT_EQ(events->statusMap.count(100000), 0u);
    EXPECT_EQ(events->statusMap.count(200000), 1u);
    EXPECT_EQ(events->statusMap.size(), 1000u);
}

TEST_F(MatchEventsTest, OnlyTheFirstFiftyStatesAreHandled)
{
    AddMatch(60, 2, 500);
    std::vector<MatchStatusEntry> states(60);
    for (int32_t i = 0; i < 60; ++i) {
        std::memset(static_cast<void*>(&states[i]), 0, sizeof states[i]);
        states[i].itemid = 900;
        states[i].matchid = i + 1;
        states[i].status = 1;
    }
    events->GetMatchSink()->OnMatchStatus(client, states.data(), 60);
    EXPECT_EQ(events->statusMap.size(), 50u);
    EXPECT_TRUE(events->Called("UpdateMatch 50"));
    EXPECT_FALSE(events->Called("UpdateMatch 51"));

    // A state of a match that is over removes its nodes and its state.
    states[0].status = 4;
    events->GetMatchSink()->OnMatchStatus(client, states.data(), 1);
    EXPECT_TRUE(events->Called("DeleteMatchItem 900 1 0"));
    EXPECT_EQ(events->statusMap.count(1), 0u);
}

TEST_F(MatchEventsTest, SignUpResults)
{
    MatchItem* soon = AddMatch(61, 1, 100);
    MatchItem* later = AddMatch(62, 1, 200);
    ASSERT_TRUE(PushSignUpResult(0, 61, 1));
    EXPECT_TRUE(soon->signedUp);
    EXPECT_FALSE(Box()->IsWindowVisible());
    ASSERT_TRUE(PushSignUpResult(0, 62, 1));
    EXPECT_TRUE(later->signedUp);
    EXPECT_EQ(Box()->GetText(), "报名成功，游戏将在开赛前2分钟启动。");
    ASSERT_TRUE(PushSignUpResult(98100, 62, 1));
    EXPECT_EQ(Box()->GetText(), "本场比赛报名人数已满，请选择其它比赛报名。");
    ASSERT_TRUE(PushSignUpResult(4444, 62, 1));
    EXPECT_EQ(Box()->GetText(), "系统繁忙，报名失败，错误代码 = 4444，请稍后再试，更多信息，请与客服联系");
    ASSERT_TRUE(PushSignUpResult(98107, 62, 0));
    EXPECT_EQ(Box()->GetText(), "您未报名该比赛。");
}

TEST_F(MatchEventsTest, AWithdrawnMatchIsNotWithdrawnAgainWhenItsGameClientCloses)
{
    MatchItem* entry = AddMatch(63, 1, 100);
    entry->signedUp = true;
    auto gameClient = GameClientOf(63);
    ASSERT_NE(gameClient, nullptr);
    ASSERT_TRUE(PushSignUpResult(0, 63, 0));
    EXPECT_FALSE(entry->signedUp);
    EXPECT_EQ(Box()->GetText(), "退赛成功，您可以继续报名其它比赛。");
    EXPECT_EQ(events->CountOf("StandUp 63 0"), 1u);
    EXPECT_EQ(client->WithdrawnFlags()[63], 1);
    const int before = Sent(18102);
    gameClient->Drop();
    ASSERT_TRUE(PumpUntil([&] { return client->MatchLinks().count(63) == 0; }, kEventWaitMs));
    PumpFor(200);
    EXPECT_EQ(Sent(18102), before);
    EXPECT_EQ(client->WithdrawnFlags().count(63), 0u);
}

TEST_F(MatchEventsTest, AClosingGameClientWithdrawsByTheMatchStatus)
{
    AddMatch(64, 1, 100, 1);
    AddMatch(65, 1, 100, 2);
    auto waiting = GameClientOf(64);
    auto running = GameClientOf(65);
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(running, nullptr);
    waiting->Drop();
    ASSERT_TRUE(EventFrames(match, 18102, 1));
    running->Drop();
    ASSERT_TRUE(EventFrames(match, 18031, 1));
    hallsim::Frame frame;
    ASSERT_TRUE(match.WaitFor(18102, kEventWaitMs, &frame));
    hallsim::BodyReader withdraw(frame.body);
    EXPECT_EQ(withdraw.I32(), 64);
    EXPECT_EQ(withdraw.I32(), 0);
    ASSERT_TRUE(match.WaitFor(18031, kEventWaitMs, &frame));
    hallsim::BodyReader standUp(frame.body);
    EXPECT_EQ(standUp.I32(), 65);
    EXPECT_EQ(standUp.I32(), 0);
}

TEST_F(MatchEventsTest, AClosedMatchLinkResetsTheEntriesAndClosesTheGameClients)
{
    MatchItem* first = AddMatch(66, 2, 100);
    MatchItem* second = AddMatch(67, 2, 100);
    auto gameClient = GameClientOf(66);
    ASSERT_NE(gameClient, nullptr);
    match.Latest()->Drop();
    ASSERT_TRUE(PumpUntil([&] { return first->info.matchid == 0; }, kEventWaitMs));
    EXPECT_EQ(second->info.matchid, 0);
    EXPECT_EQ(first->liveStatus.matchid, 0);
    EXPECT_TRUE(client->MatchLinks().empty());
    ASSERT_TRUE(PumpUntil([&] { return gameClient->Link()->IsClosed(); }, kEventWaitMs));
}

TEST_F(MatchEventsTest, ARoomsGameClientLeavesTheTableByTheLocalStatusWhenItCloses)
{
    struct Case {
        int32_t status;
        int32_t tableid;
        int id;  // what the game server gets, or 0
    };
    const Case cases[] = {{8, 3, 18031}, {2, 3, 18030}, {1, -1, 0}};
    FakeRoom& room = AddRoom(55);
    CParvio* gameServer = ConnectGame(55);
    ASSERT_NE(gameServer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
            self.game.status = c.status;
            self.game.tableid = c.tableid;
            self.game.seat = 1;
        });
        const int before18030 = game.Latest()->CountOf(18030);
        const int before18031 = game.Latest()->CountOf(18031);
        hallsim::FakeGameClient gameClient(keys);
        ASSERT_TRUE(ConnectGameClient(gameClient));
        ASSERT_TRUE(gameClient.Announce(55));
        ASSERT_TRUE(PumpUntil([&] { return room.shell != nullptr; }, kEventWaitMs));
        room.gameProcess = true;
        gameClient.Drop();
        ASSERT_TRUE(PumpUntil([&] { return room.shell == nullptr; }, kEventWaitMs));
        EXPECT_FALSE(room.gameProcess);
        // The one that is sent is waited for on the hall's side; then nothing more comes.
        if (c.id != 0) {
            EXPECT_TRUE(
                PumpUntil([&] { return game.Latest()->CountOf(c.id) > (c.id == 18030 ? before18030 : before18031); },
                          kEventWaitMs));
        }
        PumpFor(100);
        EXPECT_EQ(game.Latest()->CountOf(18030) - before18030, c.id == 18030 ? 1 : 0);
        EXPECT_EQ(game.Latest()->CountOf(18031) - before18031, c.id == 18031 ? 1 : 0);
    }
}

// A game client left from a room closed before (kicked, say, with its table window still open)
// names the matchid of the room open now: neither its end of game (20004) nor its link's close
// may stand the player up there or end the room's own game client.
TEST_F(MatchEventsTest, AGameClientLeftFromAClosedRoomLeavesTheNewRoomAlone)
{
    // Room 55 opened afresh with its game link, and the game client bound to it.
    const auto openWithClient = [&](hallsim::FakeGameClient& client) -> FakeRoom* {
        events->publicRooms.erase(55);
        FakeRoom* room = &AddRoom(55);
        const bool bound = ConnectGame(55) && ConnectGameClient(client) && client.Announce(55) &&
            PumpUntil([&] { return room->shell != nullptr; }, kEventWaitMs);
        return bound ? room : nullptr;
    };
    for (const bool sendsEnd : {true, false}) {
        SCOPED_TRACE(sendsEnd ? "the old client ends its game" : "the old client's link drops");
        hallsim::FakeGameClient old(keys), current(keys);
        ASSERT_NE(openWithClient(old), nullptr);
        FakeRoom* opened = openWithClient(current);
        ASSERT_NE(opened, nullptr);
        FakeRoom& room = *opened;
        room.gameProcess = true;
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
            self.game.status = 8;
            self.game.tableid = 3;
            self.game.seat = 1;
        });
        const int stoodUp = game.Latest()->CountOf(18031);
        if (sendsEnd)
            ASSERT_TRUE(old.Send(20004, hallsim::BodyWriter().I32(55).Data()));
        else
            old.Drop();
        PumpFor(300);
        EXPECT_FALSE(current.Link()->IsClosed());
        EXPECT_EQ(game.Latest()->CountOf(18031), stoodUp);
        EXPECT_TRUE(room.gameProcess);
        EXPECT_NE(room.shell, nullptr);
        current.Drop();
        old.Drop();
        ASSERT_TRUE(PumpUntil([&] { return room.shell == nullptr; }, kEventWaitMs));
    }
}

// A second game client of one room replaces the first, whose link is closed (as a match's is):
// two clients would otherwise play on the room's one game-server link.
TEST_F(MatchEventsTest, ASecondGameClientOfARoomReplacesTheFirst)
{
    FakeRoom& room = AddRoom(55);
    ASSERT_NE(ConnectGame(55), nullptr);
    hallsim::FakeGameClient first(keys), second(keys);
    ASSERT_TRUE(ConnectGameClient(first));
    ASSERT_TRUE(first.Announce(55));
    ASSERT_TRUE(PumpUntil([&] { return room.shell != nullptr; }, kEventWaitMs));
    CShellClient* firstShell = room.shell;
    room.gameProcess = true;
    ASSERT_TRUE(ConnectGameClient(second));
    ASSERT_TRUE(second.Announce(55));
    ASSERT_TRUE(PumpUntil([&] { return room.shell != firstShell && first.Link()->IsClosed(); }, kEventWaitMs));
    PumpFor(100);
    EXPECT_FALSE(second.Link()->IsClosed());
    EXPECT_TRUE(room.gameProcess);
    second.Drop();
    ASSERT_TRUE(PumpUntil([&] { return room.shell == nullptr; }, kEventWaitMs));
}

TEST_F(MatchEventsTest, UpdateResultsShowTheFirstModulesOutcome)
{
    std::vector<ModuleUpdateResult> results(2);
    results[0].name = "五子棋";
    results[0].status = 1;
    results[1].name = "象棋";
    results[1].status = 0;
    fake->sink->OnUpdateResult(results);
    EXPECT_EQ(Box()->GetText(), "五子棋 更新失败，请确保更新时游戏不处于运行状态并检查您的网络连接或稍后重新尝试");
    const_cast<CMessageDlg*>(Box())->ShowWindow(SW_HIDE);
    results[0].status = 2;
    fake->sink->OnUpdateResult(results);
    EXPECT_FALSE(Box()->IsWindowVisible());
    EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "CloseUpdater 0"), 2);
    fake->sink->OnCloseLobby(0);
    EXPECT_TRUE(events->Called("CloseFromLogin"));
}

TEST_F(MatchEventsTest, ALoudspeakerMessageGoesOnlyToTheRoomOfItsMatch)
{
    FakeRoom& room = AddRoom(55);
    ChatRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.matchid = 56;
    std::strcpy(record.context, "hello");
    EXPECT_FALSE(events->OnSpeaker(&record, 0));
    EXPECT_TRUE(lines.Contains("CMainDlg::OnSpeaker(), 找不到matchid = 56的房间"));
    record.matchid = 55;
    EXPECT_TRUE(events->OnSpeaker(&record, 0));
    EXPECT_TRUE(room.Called("OnSpeaker 0"));
}

}  // namespace
