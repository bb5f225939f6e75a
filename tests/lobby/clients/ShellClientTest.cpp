// The local link to the game client: binding, its own messages, and the relays both ways.
#include <algorithm>
#include <functional>
#include <set>

#include "ClientFixture.h"
#include "RecordingSinks.h"
#include "WireBodies.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/MatchClient.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/ShellClient.h"
#include "tools/hallsim/FakeGameClient.h"

namespace {

using hallsim::BodyWriter;
using hallsim::FakeGameClient;
using hallsim::Frame;
using hallsim::HallKind;
using hallsim::HallRole;

// The two ids must differ: RoomOwner gives a shell to the room when the announced id equals the
// room's, and to the match client otherwise. So 50 leads to the room and 60 to the match.
constexpr int32_t kShellRoom = 50;
constexpr int32_t kShellMatch = 60;

// A shell that counts its deletions, so that a test can wait for a deferred one.
class CountedShell : public CShellClient {
public:
    // Static, because the shell that raises it is gone by the time it is read, and atomic, because
    // a deferred deletion may run on another thread than the test that polls it. It runs on from
    // test to test, so compare it with an earlier reading and not with a fixed number.
    static std::atomic<int> deleted;
    ~CountedShell() override { ++deleted; }
};
std::atomic<int> CountedShell::deleted{0};

// The main window's side of the local links: binds each shell to the room or the match as it
// announces itself, and releases it when its link closes.
class RoomOwner : public IMatchRoomSink {
public:
    CallLog log;
    // Neither client is owned here. Both pointers must be set before the first link is accepted,
    // since the callbacks below use them without a null check.
    CParvio* room = nullptr;
    CMatchClient* match = nullptr;

    // The order matters. Once SetCallback has run, the link can call the shell from another
    // thread, so its owner, poster and connection must be in place and the shell must already be
    // in the set. If it were added later, a quick close could release it first and leave a
    // dangling pointer behind for DeleteLeft.
    void Accept(IIndirConnect* connect, IMainWindowPoster* poster)
    {
        auto* shell = new CountedShell;
        shell->SetOwner(this);
        shell->SetPoster(poster);
        shell->SetConnection(connect);
        {
            // The inner block drops the lock before SetCallback, so a callback that ends in
            // Release can take it.
            std::lock_guard<std::mutex> lock(m_lock);
            m_shells.insert(shell);
        }
        connect->SetCallback(shell);
    }
    // Binding goes both ways: the shell learns its server client, and that client learns the shell
    // so that server messages can be passed down. The room holds a single shell, the match client
    // a map keyed by match id.
    void OnShellReady(CShellClient* shell, int32_t matchid) override
    {
        shell->SetMatchId(matchid);
        if (matchid == room->GetMatchId()) {
            shell->SetRoomClient(room);
            room->SetShell(shell);
        } else {
            match->MatchLinks()[matchid] = shell;
            shell->SetMatchClient(match);
        }
        // Logged last, so a test that has waited for this entry finds the binding complete and can
        // use room.GetShell() at once.
        log.Add(Call("OnShellReady", matchid));
    }
    // Both ways in are cut before the shell is released, so neither client keeps a pointer to it.
    // The room is cleared only if it still holds this very shell. Erasing the match id does
    // nothing for a shell that was bound to the room, as its id was not put in the map. The entry
    // is logged after all this, so a waiting test sees the finished state.
    void OnShellClosed(CShellClient* shell, int32_t matchid) override
    {
        if (room->GetShell() == shell)
            room->SetShell(nullptr);
        match->MatchLinks().erase(matchid);
        Release(shell);
        log.Add(Call("OnShellClosed", matchid));
    }
    // Taking the shell out of the set first hands over its deletion: DeleteLeft would otherwise
    // delete it a second time. The shell's own Release runs outside the lock, so the lock isn't
    // held during whatever that call sets off.
    void Release(CShellClient* shell)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_shells.erase(shell);
        }
        shell->Release();
    }
    void OnShellExit(CShellClient*, int32_t value) override { log.Add(Call("OnShellExit", value)); }
    void OnShellTrySit(CShellClient*, int32_t matchid, int32_t tableid, int32_t seat) override
    {
        log.Add(Call("OnShellTrySit", matchid, tableid, seat));
    }
    // After the pool stopped no call-back comes: the shells left can be deleted.
    void DeleteLeft()
    {
        // The map goes first, so that it doesn't keep pointers to shells deleted below.
        match->MatchLinks().clear();
        std::lock_guard<std::mutex> lock(m_lock);
        for (CShellClient* shell : m_shells)
            delete shell;
        m_shells.clear();
    }

private:
    // Guards the set, which is changed when a link is accepted, when one closes, and when a test
    // calls Release itself.
    std::mutex m_lock;
    std::set<CShellClient*> m_shells;
};

// A game sink whose OnTableRestart checks that the game client already has the 18060 result.
class OrderCheckingGameSink : public RecordingGameSink {
public:
    // Without a game client the check below logs false and doesn't wait.
    FakeGameClient* gameClient = nullptr;
    void OnTableRestart(CParvio* client, int32_t a, int32_t b, int32_t c) override
    {
        // The callback blocks until the game client has the result or the time is up. If the
        // forwarding came after this call on the same thread, it couldn't happen during the wait,
        // and the entry would read ResultForwardedFirst(false).
        const bool forwarded = gameClient && gameClient->WaitFor(18060, kWaitMs);
        log.Add(Call("ResultForwardedFirst", forwarded));
        RecordingGameSink::OnTableRestart(client, a, b, c);
    }
};

// Puts the real room, match client and shells between fakes on both sides: two halls play the
// servers and two game clients connect to the pool's local port. A message from a game client goes
// through its shell to the room or match client and on to a hall; a hall's message takes the
// opposite path. What passes through is checked at the far end, what is handled on the way in the
// logs of the owner, the sinks and the poster.
class ShellClientTest : public ClientTest {
protected:
    // An accepted link has four tick seconds for its key exchange: they run at real speed here, so
    // that a loaded machine does not close a game client's link before it is keyed.
    ShellClientTest() : ClientTest(1) {}
    void SetUp() override
    {
        // These values come back in expected bodies: area 3, number 4 and status 8 in the 18070
        // message, the nickname, sex, avatar, days and extra value in the match init message.
        // Changing one here means changing it there.
        g_localPlayer.UpdateSelf([](RoomPlayer& self) {
            self.areaid = 3;
            self.numberid = 4;
            self.game.status = 8;
            self.game.tableid = 2;
            std::strcpy(self.base.nickname, "我");
            self.base.sex = 1;
            self.base.avatar = 9;
            self.base.identity = 2;
            self.base.memberleftdays = -1;
            self.base.baseextra = 5;
        });
        owner.room = &room;
        owner.match = &match;
        // Set before the pool starts, so each accepted link finds the owner ready with both
        // clients and gets a shell.
        acceptSink.onAccept = [this](IIndirConnect* connect) { owner.Accept(connect, &poster); };
        ASSERT_TRUE(StartPool(true));
        ASSERT_TRUE(gameHall.Start());
        ASSERT_TRUE(matchHall.Start());
        gameSink.gameClient = &roomClient;
        // The sinks are set before the clients are attached. The connect callbacks could otherwise
        // come before there is a log to hold them, and the waits at the end would fail.
        room.SetSink(&gameSink);
        match.SetSink(&matchSink);
        ASSERT_TRUE(Attach(room, gameHall));
        ASSERT_TRUE(Attach(match, matchHall));
        // Attaching doesn't wait for the link to be usable. Without these two waits a test could
        // send before the servers are connected.
        ASSERT_FALSE(gameSink.log.WaitFor("OnConnect(true)").empty());
        ASSERT_FALSE(matchSink.log.WaitFor("OnMatchConnected(true)").empty());
    }
    // Runs while room and match still exist, which DeleteLeft needs because it reaches the link
    // map through match.
    void TearDown() override
    {
        StopPool();
        owner.DeleteLeft();
    }

    // A game client that connected and announced its match.
    void Bind(FakeGameClient& client, int32_t matchid)
    {
        // A failed assertion in a helper returns from the helper and not from the test, so the
        // test goes on after a failed Bind and fails again at its next step.
        ASSERT_TRUE(client.Connect(pool->GetListenPort(), kWaitMs));
        ASSERT_TRUE(client.Announce(matchid));
        // The announcement is read on another thread. Waiting for the owner's entry makes sure
        // that the shell is bound when Bind returns.
        ASSERT_EQ(owner.log.WaitFor(Call("OnShellReady", matchid)), Call("OnShellReady", matchid));
    }

    RoomOwner owner;
    RecordingPoster poster;
    // The sinks are declared before the room and match clients that point to them, and are
    // therefore destroyed after them.
    OrderCheckingGameSink gameSink;
    RecordingMatchSink matchSink;
    HallRole gameHall{HallKind::Game, keys};
    HallRole matchHall{HallKind::Match, keys};
    CParvio room{kShellRoom};
    CMatchClient match;
    FakeGameClient roomClient{keys};
    FakeGameClient matchClient{keys};
};

// Each announcement must reach the server of its own kind, with the match id as the whole body.
TEST_F(ShellClientTest, AnnouncingGameClientsBindAndTellTheirServers)
{
    Bind(roomClient, kShellRoom);
    Frame frame;
    ASSERT_TRUE(gameHall.WaitFor(20001, kWaitMs, &frame));
    EXPECT_EQ(frame.body, Ints({kShellRoom}));
    Bind(matchClient, kShellMatch);
    ASSERT_TRUE(matchHall.WaitFor(20001, kWaitMs, &frame));
    EXPECT_EQ(frame.body, Ints({kShellMatch}));
    // Binding the second client must not announce anything more to the game server.
    EXPECT_EQ(gameHall.Latest()->CountOf(20001), 1);
}

// A link announces its match once: a second 20001 binds it to nothing more and tells no server.
TEST_F(ShellClientTest, ALinksSecondAnnouncementIsIgnored)
{
    Bind(roomClient, kShellRoom);
    ASSERT_TRUE(roomClient.Announce(kShellMatch));
    ASSERT_TRUE(roomClient.Announce(kShellRoom));
    // A message after them shows that both announcements were read.
    ASSERT_TRUE(roomClient.Send(20004, Ints({1})));
    ASSERT_EQ(owner.log.WaitFor("OnShellExit"), "OnShellExit(1)");
    // The server link is separate from the local one, so the first announcement may still be on
    // its way there; the counts below need it to have arrived.
    ASSERT_TRUE(gameHall.WaitFor(20001, kWaitMs));
    const std::vector<std::string> calls = owner.log.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Call("OnShellReady", kShellRoom)), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), Call("OnShellReady", kShellMatch)), 0);
    EXPECT_EQ(gameHall.Latest()->CountOf(20001), 1);
    EXPECT_EQ(matchHall.Latest()->CountOf(20001), 0);
}

TEST_F(ShellClientTest, LinkMessagesAreAnswered)
{
    Bind(roomClient, kShellRoom);
    Bind(matchClient, kShellMatch);
    Frame frame;

    ASSERT_TRUE(roomClient.Send(20006, {7, 0, 0, 0, 9}));  // the first four bytes are the value
    // The server gets the four-byte value alone, so the fifth byte, 9, is gone from the body.
    ASSERT_TRUE(gameHall.WaitFor(20006, kWaitMs, &frame));
    EXPECT_EQ(frame.body, Ints({7}));
    ASSERT_TRUE(matchClient.Send(20006, Ints({8})));
    ASSERT_TRUE(matchHall.WaitFor(20006, kWaitMs, &frame));
    EXPECT_EQ(frame.body, Ints({8}));

    ASSERT_TRUE(roomClient.Send(20007, Ints({5, 9})));
    ASSERT_TRUE(gameHall.WaitFor(18070, kWaitMs, &frame));
    // The shell puts the local player between the two values it was sent: 5, then area 3, number 4
    // and status 8 from SetUp, then 9.
    EXPECT_EQ(frame.body, Ints({5, 3, 4, 8, 9}));

    ASSERT_TRUE(roomClient.Send(20011, Ints({kShellRoom, 2, 3})));
    EXPECT_EQ(owner.log.WaitFor("OnShellTrySit"), "OnShellTrySit(50,2,3)");
    ASSERT_TRUE(roomClient.Send(20004, Ints({1})));
    EXPECT_EQ(owner.log.WaitFor("OnShellExit"), "OnShellExit(1)");
    ASSERT_TRUE(roomClient.Send(20012, Ints({-5, 77})));
    // Neither -5 nor 77 is passed on: the window gets the bare message with both parameters 0.
    EXPECT_EQ(poster.log.WaitFor("Post"), "Post(147,0,0)");
}

TEST_F(ShellClientTest, ABodyOfTheWrongSizeIsLoggedAndDropped)
{
    Bind(roomClient, kShellRoom);
    // Three bytes can't hold the four-byte value, and the two integers of the next message are 8
    // bytes where three integers, 12 bytes, are needed.
    ASSERT_TRUE(roomClient.Send(20006, {1, 2, 3}));
    ASSERT_TRUE(roomClient.Send(20011, Ints({1, 2})));
    // A good message after the bad ones shows that the link survived them. Messages are handled in
    // order, so once its 4 has arrived the bad ones have been dealt with and can be counted.
    ASSERT_TRUE(roomClient.Send(20006, Ints({4})));
    Frame frame;
    ASSERT_TRUE(gameHall.WaitFor(20006, kWaitMs, &frame));
    EXPECT_EQ(frame.body, Ints({4}));
    EXPECT_EQ(gameHall.Latest()->CountOf(20006), 1);
    EXPECT_TRUE(lines.Contains("[ERROR] CShellClient::OnMsg catch error, pid = 20006, len = 3"));
    EXPECT_TRUE(lines.Contains("[ERROR] CShellClient::OnMsg catch error, pid = 20011, len = 8"));
    // A timeout of 0 looks at what is already logged and doesn't wait for a call that must not
    // come.
    EXPECT_TRUE(owner.log.WaitFor("OnShellTrySit", 0).empty());
}

TEST_F(ShellClientTest, OtherMessagesAreRelayedByteForByteToBothServers)
{
    Bind(roomClient, kShellRoom);
    // Bind tied the shell to the room alone, since the id was the room's. The match client is
    // added by hand so that one message can be seen to go to both servers.
    room.GetShell()->SetMatchClient(&match);  // a game client bound to both
    const std::vector<uint8_t> data = wire::Blob(kShellRoom, {1, 2, 3, 4, 5});
    ASSERT_TRUE(roomClient.Send(18002, data, 1, 2, 3, 4));
    Frame toGame, toMatch;
    ASSERT_TRUE(gameHall.WaitFor(18002, kWaitMs, &toGame));
    ASSERT_TRUE(matchHall.WaitFor(18002, kWaitMs, &toMatch));
    EXPECT_EQ(toGame.body, data);
    EXPECT_EQ(toMatch.body, data);
    // The message was sent with 1, 2, 3, 4 in its header, yet arrives with zeros: the relay
    // carries the id and the body and leaves the header values behind.
    EXPECT_EQ(std::vector<int32_t>(toGame.h, toGame.h + 4), (std::vector<int32_t>{0, 0, 0, 0}));

    ASSERT_TRUE(roomClient.Send(18070, Ints({1, 2, 3, 4, 5})));
    ASSERT_TRUE(gameHall.WaitFor(18070, kWaitMs, &toGame));
    EXPECT_EQ(toGame.body, Ints({1, 2, 3, 4, 5}));
    // Sent after 18070 on the same link, so when it reaches the match server, an 18070 sent there
    // by mistake would have arrived before it. That makes the count of 0 meaningful.
    ASSERT_TRUE(roomClient.Send(5555, {9, 8}));
    ASSERT_TRUE(matchHall.WaitFor(5555, kWaitMs, &toMatch));
    EXPECT_EQ(matchHall.Latest()->CountOf(18070), 0);  // 18070 goes to the game server only
}

// The room's server link went down while its game client stays: a relay reaches the match server
// only, and the game client's link goes on being served.
TEST_F(ShellClientTest, RelayWhileTheRoomsServerLinkIsDown)
{
    Bind(roomClient, kShellRoom);
    room.GetShell()->SetMatchClient(&match);
    gameHall.Latest()->Drop();
    // The relay must start after the room has noticed the lost link, or it would still be tried on
    // a link that looks open.
    ASSERT_FALSE(gameSink.log.WaitFor("OnGameServerClosed").empty());
    const std::vector<uint8_t> data = wire::Blob(kShellRoom, {1, 2, 3});
    ASSERT_TRUE(roomClient.Send(18002, data, 1, 2, 3, 4));
    Frame toMatch;
    ASSERT_TRUE(matchHall.WaitFor(18002, kWaitMs, &toMatch));
    EXPECT_EQ(toMatch.body, data);
    // A later message that is still answered shows that the failed half of the relay didn't end
    // the local link.
    ASSERT_TRUE(roomClient.Send(20004, Ints({1})));
    EXPECT_EQ(owner.log.WaitFor("OnShellExit"), "OnShellExit(1)");
    EXPECT_EQ(gameHall.Latest()->CountOf(18002), 0);
}

TEST_F(ShellClientTest, ServerMessagesReachTheGameClient)
{
    Bind(roomClient, kShellRoom);
    Frame frame;
    struct Forward {
        int id;
        std::vector<uint8_t> body;
    };
    // One valid body for each message, as the room decodes it. The ids in them are the room's
    // where the record carries a match id.
    const std::vector<Forward> forwards = {
        {18002, wire::Blob(kShellRoom, {7, 7, 7})},
        {18003, wire::Chat(kShellRoom, "hi")},
        {18010, Ints({1, 2, 1, 5})},
        {18040, Ints({kShellRoom, 30})},
        {18041, wire::Step(kShellRoom)},
        {18060, wire::Result(kShellRoom)},
        {18103, wire::Rank(kShellRoom, "top")},
    };
    for (const Forward& f : forwards) {
        SCOPED_TRACE(f.id);
        // Pushed with 5 and 6 in the header, so that the check for zeros below can tell a fresh
        // header from a copied one.
        ASSERT_TRUE(gameHall.Push(f.id, f.body, 5, 6));
        ASSERT_TRUE(roomClient.WaitFor(f.id, kWaitMs, &frame));
        EXPECT_EQ(frame.body, f.body);
        EXPECT_EQ(std::vector<int32_t>(frame.h, frame.h + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    }
    // The 18060 message in the loop sets off the table restart whose order the game sink checks.
    EXPECT_EQ(gameSink.log.WaitFor("ResultForwardedFirst"), "ResultForwardedFirst(true)");

    // Chat goes on before it is decoded; game data only when it decodes.
    ASSERT_TRUE(gameHall.Push(18003, {1, 2, 3}));
    // The last argument is an index from 0: the loop already delivered one 18003, so 1 asks for
    // the second.
    ASSERT_TRUE(roomClient.WaitFor(18003, kWaitMs, &frame, 1));
    EXPECT_EQ(frame.body, (std::vector<uint8_t>{1, 2, 3}));
    // The second integer promises 9 bytes but a single one follows, so this can't be decoded. If
    // it were forwarded, it would take index 1 and the body check below would meet it in place of
    // the good message.
    ASSERT_TRUE(gameHall.Push(18002, BodyWriter().I32(kShellRoom).I32(9).U8(1).Data()));
    ASSERT_TRUE(gameHall.Push(18002, wire::Blob(kShellRoom, {4})));
    ASSERT_TRUE(roomClient.WaitFor(18002, kWaitMs, &frame, 1));
    EXPECT_EQ(frame.body, wire::Blob(kShellRoom, {4}));
}

TEST_F(ShellClientTest, MatchMessagesReachOnlyTheGameClientOfTheirMatch)
{
    Bind(matchClient, kShellMatch);
    const std::vector<uint8_t> step = wire::Step(kShellMatch);
    // The message for match 61 goes first, so a missing filter would deliver it ahead of the right
    // one.
    ASSERT_TRUE(matchHall.Push(18041, wire::Step(kShellMatch + 1), 1, 1));
    ASSERT_TRUE(matchHall.Push(18041, step, 7, 8));
    Frame frame;
    ASSERT_TRUE(matchClient.WaitFor(18041, kWaitMs, &frame));
    EXPECT_EQ(frame.body, step);
    EXPECT_EQ(std::vector<int32_t>(frame.h, frame.h + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    // A later message on the same link marks the end: once it has arrived, a stray 18041 would
    // have come too, and the count of 1 is final.
    ASSERT_TRUE(matchHall.Push(18106, BodyWriter().I32(kShellMatch).I32(1).Text("出局").Data()));
    ASSERT_TRUE(matchClient.WaitFor(18106, kWaitMs));
    EXPECT_EQ(matchClient.CountOf(18041), 1);
}

// Every match message the match link relays goes on byte for byte to the game client of the match
// its record names (for a bonus, its first value), and to no other.
TEST_F(ShellClientTest, EachMatchMessageReachesTheGameClientOfItsMatchOnly)
{
    Bind(matchClient, kShellMatch);
    // The bodies are built by functions because each is needed for two match ids. In the last one
    // a 16-bit value stands before the id, so the relay has to take the match from the decoded
    // record and can't read it from the start of the body.
    const struct {
        int id;
        std::function<std::vector<uint8_t>(int32_t)> body;
    } relays[] = {
        {18002,
         [](int32_t m) {
             return wire::Blob(m, {1, 2});
         }},
        {18003, [](int32_t m) { return wire::Chat(m, "hi"); }},
        {18040,
         [](int32_t m) {
             return Ints({m, 30});
         }},
        {18041, [](int32_t m) { return wire::Step(m); }},
        {18060, [](int32_t m) { return wire::Result(m); }},
        {18103, [](int32_t m) { return wire::Rank(m, "top"); }},
        {18105, [](int32_t m) { return BodyWriter().I32(m).Text("奖").I32(1).Text("a").Text("b").I32(2).Data(); }},
        {18106, [](int32_t m) { return BodyWriter().I32(m).I32(1).Text("出局").Data(); }},
        {18110, [](int32_t m) { return BodyWriter().I16(1).I32(m).I32(2).I32(3).I32(4).Text("p").Data(); }},
    };
    for (const auto& relay : relays) {
        SCOPED_TRACE(relay.id);
        const std::vector<uint8_t> body = relay.body(kShellMatch);
        // The other match's copy is pushed first. It would reach the game client before the right
        // one, and both the body and the count would show it.
        ASSERT_TRUE(matchHall.Push(relay.id, relay.body(kShellMatch + 1)));
        ASSERT_TRUE(matchHall.Push(relay.id, body));
        Frame frame;
        ASSERT_TRUE(matchClient.WaitFor(relay.id, kWaitMs, &frame));
        EXPECT_EQ(frame.body, body);
        EXPECT_EQ(matchClient.CountOf(relay.id), 1) << "the other match's copy went nowhere";
    }
}

TEST_F(ShellClientTest, SendersWriteWhatTheGameClientDecodes)
{
    Bind(roomClient, kShellRoom);
    CShellClient* shell = room.GetShell();
    ASSERT_TRUE(shell->SendSignupNum(12));
    // The second and third text change places on the wire: A, C, B is written as A, B, C. After
    // the three numbers the shell adds the local player's number 4 and area 3.
    ASSERT_TRUE(shell->SendRoomInfo("A", "C", "B", 1, 2, 3));
    // The caller gives the match, the time left, the sign-up value and the text; the shell appends
    // the local player's nickname, sex as a single byte, avatar, days left and extra value.
    ASSERT_TRUE(shell->SendMatchInit(kShellRoom, 100, 7, "等待"));
    // The long text is cut to 1023 characters, while the message is still sent and the two short
    // texts stay whole. A zero integer goes in front of the three.
    ASSERT_TRUE(shell->SendRoomTexts("c", "p", std::string(2000, 't').c_str()));
    ASSERT_TRUE(shell->SendProtocol<ShellMsgId::StandUp>(FourIntRecord{kShellRoom, 2, 3, 0}));
    Frame frame;
    ASSERT_TRUE(roomClient.WaitFor(20003, kWaitMs, &frame));
    EXPECT_EQ(frame.body, Ints({12}));
    ASSERT_TRUE(roomClient.WaitFor(20009, kWaitMs, &frame));
    EXPECT_EQ(frame.body, BodyWriter().Text("A").Text("B").Text("C").I32(1).I32(2).I32(3).I32(4).I32(3).Data());
    ASSERT_TRUE(roomClient.WaitFor(20010, kWaitMs, &frame));
    EXPECT_EQ(frame.body,
              BodyWriter().I32(kShellRoom).I32(100).I32(7).Text("等待").Text("我").I8(1).I32(9).I32(-1).I32(5).Data());
    ASSERT_TRUE(roomClient.WaitFor(18006, kWaitMs, &frame));
    EXPECT_EQ(frame.body, BodyWriter().I32(0).Text("c").Text("p").Text(std::string(1023, 't')).Data());
    ASSERT_TRUE(roomClient.WaitFor(20008, kWaitMs, &frame));
    EXPECT_EQ(frame.body, Ints({kShellRoom, 2, 3, 0}));
    // The log text has no separators between its parts, so the value 50 runs straight into the
    // next name; the expected string has to keep that.
    EXPECT_TRUE(lines.Contains("[INFO ] SendMatchInit, matchid = 50lefttime = 100signup = 7"));
}

TEST_F(ShellClientTest, AClosedLinkIsReportedAndItsShellReleased)
{
    Bind(roomClient, kShellRoom);
    roomClient.Drop();
    EXPECT_EQ(owner.log.WaitFor("OnShellClosed"), "OnShellClosed(50)");
    // The owner clears the room's pointer before it logs the close, so this needs no further wait.
    EXPECT_EQ(room.GetShell(), nullptr);
    // The room's messages now go nowhere, and the room link stays up.
    ASSERT_TRUE(gameHall.Push(18040, Ints({kShellRoom, 1})));
    EXPECT_EQ(gameSink.log.WaitFor("OnMatchStart"), "OnMatchStart()");
    EXPECT_TRUE(room.IsConnected());
}

TEST_F(ShellClientTest, ReleasingABoundShellClosesItsLinkFirst)
{
    Bind(matchClient, kShellMatch);
    // Taken from the map before it is cleared, because the map is the test's way to the pointer;
    // at() throws if the binding is missing.
    CShellClient* shell = match.MatchLinks().at(kShellMatch);
    // Does what OnShellClosed would do, since Release doesn't touch the map. A match message that
    // came later would otherwise find a shell that is being deleted.
    match.MatchLinks().clear();
    // Earlier tests have raised the counter too, so one deletion is measured as a difference.
    const int deletedBefore = CountedShell::deleted.load();
    owner.Release(shell);  // freed once its final close has come
    ASSERT_TRUE(matchClient.Link()->WaitClosed(kWaitMs));
    // The game client can see its link close before the shell is deleted, so the deletion has to
    // be waited for on its own.
    WaitUntil([&] { return CountedShell::deleted.load() != deletedBefore; }, kEventDeadlineMs, 10);
    EXPECT_EQ(CountedShell::deleted.load(), deletedBefore + 1);
    // A shell released by its owner doesn't report its close. A report would make the owner
    // release the same shell a second time.
    EXPECT_TRUE(owner.log.WaitFor("OnShellClosed", 0).empty());
}

}  // namespace
