// The game server client against the test hall: every received id, the drops, the senders.
#include "ClientFixture.h"
#include "RecordingSinks.h"
#include "WireBodies.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/Parvio.h"

namespace {

using hallsim::BodyWriter;
using hallsim::HallKind;
using hallsim::HallRole;

// The match id the client is built with and most room messages begin with. It shows up as the 50
// in the expected calls.
constexpr int32_t kMatch = 50;

// The request that makes an answer awaited (none for the room's events).
using GameAsk = std::function<bool(CParvio&)>;

// One message with all the calls it must cause. Expected is a list because a message can lead to
// several calls, as 18006 does with three. A null ask marks a message that is taken without a
// request.
struct ParvioInCase {
    const char* name;
    int id;
    std::vector<uint8_t> body;
    std::vector<std::string> expected;  // the sink and poster calls, in order; empty: nothing
    GameAsk ask = nullptr;
};

// The third field is the number looked for. The answer is matched against it, so this argument
// decides which 18091 is accepted later.
GameAsk FindPlayer(int32_t findnumberid)
{
    return [findnumberid](CParvio& c) {
        return c.SendProtocol<GameMsgId::FindPlayer>(FindPlayerRecord{1, 2, findnumberid, 0, 0, 0, 0, 0, 1});
    };
}

// Makes two things awaited: the 25201 about this pair of ids, and a result 6 that names 25201. The
// drop test checks both.
GameAsk Signature(int32_t areaid, int32_t numberid)
{
    return [areaid, numberid](CParvio& c) {
        return c.SendProtocol<GameMsgId::Signature>(TextRecord{areaid, numberid, 1, ""});
    };
}

// One console command stands in for all the console answers in the table, from 25070 to 29006, so
// a single kind of request is enough to have each of them accepted.
GameAsk GmCommand()
{
    return [](CParvio& c) {
        // Starts from zeros, so that just the code is set.
        GmCommandRecord command{};
        command.code = 37;
        return c.SendProtocol<GameMsgId::GmCommand>(command);
    };
}

// Builds the received messages and their calls. The longer bodies are put together first, because
// they need loops or the shared player layout.
std::vector<ParvioInCase> ParvioInCases()
{
    BodyWriter base;
    base.I32(3).I32(4).Text("acc").Text("nick").I8(1);
    for (int32_t value : {5, 6, 2, 0, 9, 10, 11, 12})
        base.I32(value);
    // Both bodies start with the same two ids; then come ten numbers in one and seventeen in the
    // other.
    BodyWriter values, game;
    values.I32(3).I32(4);
    game.I32(3).I32(4);
    for (int32_t value = 1; value <= 10; ++value)
        values.I32(value);
    for (int32_t value = 1; value <= 17; ++value)
        game.I32(value);
    // Four numbers and then the players. The fourth is how many players follow: 1 here, 0 in the
    // row of the empty list.
    BodyWriter players;
    players.I32(kMatch).I32(2).I32(3).I32(1);
    wire::RoomPlayer(players, 77, "玩家");
    BodyWriter gmPlayer;
    gmPlayer.I32(4);
    wire::RoomPlayer(gmPlayer, 78, "gm");
    // Eight numbers and a text. The expected call shows the first, the eighth and the text, so a
    // number too few or too many would be noticed.
    BodyWriter gmQuery;
    for (int32_t value = 1; value <= 8; ++value)
        gmQuery.I32(value);
    gmQuery.Text("q");
    // A found player goes to the poster and not to the sink, which is why its row expects a Send
    // call. The gift row expects nothing: 18096 is received without an effect. The game result
    // 18060 arrives as OnTableRestart, the same call that 18050 makes.
    return {
        {"result",
         6,
         hallsim::ResultBody(18030, 98001, 1, 2, 3, 4, 5, "满"),
         {"OnGameServerResult(18030,98001,1,2,3,4,5,'满')"}},
        {"base info", 10, base.Data(), {"OnPlayerBaseInfo(3,4,'nick')"}},
        {"values", 11, values.Data(), {"OnPlayerValue(3,4,1,10)"}},
        {"game info", 12, game.Data(), {"OnPlayerGameinfo(3,4,1,0,14,15)"}},
        {"game data", 18002, wire::Blob(kMatch, {1, 2, 3}), {"OnGameData(50,3,3)"}},
        {"chat", 18003, wire::Chat(kMatch, "你好"), {"OnSpeakerMessage(50,4,7,8,'你好','nick',1)"}},
        {"room texts",
         18006,
         BodyWriter().I32(0).Text("c").Text("p").Text("t").Data(),
         {"SetPlayerListColumns('c')", "SetRoomParam('p')", "SetPlayerListSpec('t')"}},
        {"relation", 18007, Ints({1, 2, 3, 4, 5}), {"OnRelation(1,2,3,4,5)"}},
        {"seat change in game", 18010, Ints({1, 2, 2, 7, 8}), {"OnChangeSeatInGame(1,2,8)"}},
        {"entry list",
         18011,
         BodyWriter().I32(1).I32(5).Text("room").I32(1).I32(2).I32(3).Text("closing").I32(5).I32(6).Data(),
         {"OnEntryList(1,'room','closing',6)"}},
        {"table list",
         18021,
         BodyWriter().I32(kMatch).I32(1).I32(3).I32(4).I32(1).I32(2).Text("table").U8(9).I32(3).Text("x").Data(),
         {"OnTableList(50,3,4,1,'table',9)"}},
        {"player list page", 18022, players.Data(), {"OnPlayerList(50,2,3,1,'玩家',0)"}},
        {"empty player list", 18022, Ints({kMatch, 1, 1, 0}), {"OnPlayerList(50,1,1,0,'',0)"}},
        {"seat request",
         18030,
         BodyWriter()
             .I32(kMatch)
             .I32(1)
             .I32(2)
             .I32(3)
             .I32(4)
             .U8(1)
             .I32(5)
             .I32(6)
             .U8(0)
             .Text("pw")
             .I32(7)
             .I32(8)
             .U8(1)
             .Data(),
         {"OnSeatRequest(50,1,5,'pw',1)"}},
        {"seat action", 18031, Ints({kMatch, 2, 3, 4, 5, 6}), {"OnCoinLimit(50,2,3,4,5,6)"}},
        {"match start", 18040, Ints({kMatch, 60}), {"OnMatchStart()"}},
        {"match step", 18041, wire::Step(kMatch), {"OnMatchStep(50,'s1','s5')"}},
        {"table restart", 18050, Ints({kMatch, 2, 3}), {"OnTableRestart(50,2,3)"}},
        {"game result", 18060, wire::Result(kMatch), {"OnTableRestart(50,4,0)"}},
        {"player status", 18070, Ints({1, 2, 3, 4, 5}), {"OnPlayerStatus(-1,-1,3,2,4,5)"}},
        {"move player", 18090, Ints({1, 2, 3, 4, 5, 6, 7}), {"OnMovePlayer(1,7)"}},
        {"find player", 18091, Ints({2, 1, 4, 3, 5, 6, 7, 8, 9}), {"Send(119,true,1,2,3,9)"}, FindPlayer(3)},
        {"gift is ignored", 18096, Ints({1, 2, 3, 4, 5}), {}},
        {"rank list", 18103, wire::Rank(kMatch, "top"), {"OnRankList(50,1,'top')"}},
        {"identity",
         25070,
         BodyWriter().I32(7).I32(8).Text("d").Text("a").Text("b").Text("c").Text("d").Text("e").Data(),
         {"OnIdentityInfo(7,'e')"},
         GmCommand()},
        {"signature",
         25201,
         BodyWriter().I32(1).I32(2).I32(3).Text("签名").Data(),
         {"OnTextRecord(1,3,'签名')"},
         Signature(1, 2)},
        {"gm query", 29001, gmQuery.Data(), {"OnGmQueryText(1,8,'q')"}, GmCommand()},
        {"gm list",
         29002,
         BodyWriter().I32(3).I32(1).I32(1).I32(2).I32(3).Text("e").Data(),
         {"OnGmList29002(3,1,'e')"},
         GmCommand()},
        {"gm list 29003", 29003, Ints({4, 0}), {"OnGmList29003(4,0)"}, GmCommand()},
        {"gm triples", 29004, Ints({5, 2, 1, 2, 3, 4, 5, 6}), {"OnGmTriples(5,2,6)"}, GmCommand()},
        {"gm notice", 29005, BodyWriter().I32(6).Text("n").Data(), {"OnGmNotice(6,'n')"}},
        {"gm player", 29006, gmPlayer.Data(), {"OnGmPlayer(4,78,'gm')"}, GmCommand()},
    };
}

// The game client has two outlets, a sink and a poster, and both are recorded. The client is
// declared last, so it is destroyed before either of them.
class ParvioTest : public ClientTest {
protected:
    void SetUp() override
    {
        // The local player is global and outlives a test, so it is set up each time, before the
        // client can receive anything.
        g_localPlayer.UpdateSelf([](RoomPlayer& self) { self.game.tableid = 4; });
        hall.UseDefaultScripts();
        client.SetSink(&sink);
        // Both outlets are in place before the connection, so no message can come in while one is
        // missing.
        client.SetPoster(&poster);
        ASSERT_NO_FATAL_FAILURE(ConnectToHall(client, hall, sink.log, "OnConnect(true)"));
    }
    void TearDown() override { StopPool(); }

    // Pushes a message, then a marker, and returns the sink's and poster's calls before the marker.
    std::vector<std::string> Deliver(int id, const std::vector<uint8_t>& body)
    {
        // The helper below is given the sink's log alone, so the poster's log has to be emptied
        // here, or calls from an earlier message would be counted again.
        poster.log.Clear();
        // The marker is a restart of match 99, which the client takes without a request and which
        // no row uses.
        const std::vector<std::string> sinkCalls = CallsBeforeMarker(hall, sink.log, id, body, 18050, Ints({99, 0, 0}),
                                                                     "OnTableRestart(99,");
        // Read after the marker has arrived, when the message ahead of it has been handled and its
        // poster calls are in.
        std::vector<std::string> calls = poster.log.Calls();
        // The poster's calls are put first whatever the real order was, since two separate logs
        // cannot tell which came earlier. A row that expected calls from both would have to list
        // them this way.
        calls.insert(calls.end(), sinkCalls.begin(), sinkCalls.end());
        return calls;
    }

    HallRole hall{HallKind::Game, keys};
    RecordingGameSink sink;
    RecordingPoster poster;
    CParvio client{kMatch};
};

// Sends the request where a row has one, then compares the whole list of calls, so an extra call
// or a wrong order fails as well as a missing one.
TEST_F(ParvioTest, EachReceivedIdReachesItsSinkOperation)
{
    for (const ParvioInCase& c : ParvioInCases()) {
        SCOPED_TRACE(c.name);
        if (c.ask) {
            // Fatal, because without the request the answer would be dropped and the failure below
            // would point at the wrong cause.
            ASSERT_TRUE(c.ask(client));
        }
        EXPECT_EQ(Deliver(c.id, c.body), c.expected);
    }
}

// The answers to the client's requests: results, a found player, a profile's signature and the
// consoles' answers. What nobody asked for is logged and dropped; an answer is taken once per
// request and only about what was asked; the room's events and their results are always taken.
TEST_F(ParvioTest, AnswersNobodyAskedForAreDropped)
{
    // Keeps the hall from answering the room entry itself, which would use up the request before
    // the test pushes its own result.
    hall.Silence(18004);
    std::vector<ParvioInCase> cases;
    // Builds a row for message 6 from the request id alone: the code is 5, the other numbers are
    // zero and the text is empty. Just the id has to match the request.
    const auto result = [](int32_t pid, const GameAsk& ask) {
        return ParvioInCase{"result",
                            6,
                            hallsim::ResultBody(pid, 5),
                            {"OnGameServerResult(" + std::to_string(pid) + ",5,0,0,0,0,0,'')"},
                            ask};
    };
    EnterRoomRequest enter = {kMatch, 1, 2, "dg", "", "", -1};
    ChatRecord wish = {};
    // The records are captured by copy, so each row carries what it needs to send.
    cases.push_back(result(18004, [enter](CParvio& c) { return c.SendProtocol<GameMsgId::EnterRoom>(enter); }));
    cases.push_back(result(18003, [wish](CParvio& c) { return c.SendProtocol<GameMsgId::Chat>(wish); }));
    cases.push_back(result(18093, [](CParvio& c) {
        return c.SendProtocol<GameMsgId::Lottery>(ThreeIntRecord{1, 2, 0});
    }));
    // The helper functions send under their own ids, the gift as 18096 and the flower exchange as
    // 28205, and the result has to name that id.
    cases.push_back(result(18096, [](CParvio& c) { return c.SendGift(1, 2, 3, 4, 0); }));
    cases.push_back(result(28205, [](CParvio& c) { return c.SendFlowerExchange(1, 2, 3, 4); }));
    cases.push_back(result(25201, Signature(7, 8)));
    // A prop's use goes out on the coin link; the room's game server tells that it went through.
    cases.push_back(result(28209, [](CParvio& c) {
        // Nothing is sent on this link; the call just tells the client to expect a result for
        // 28209. The true that follows stands for a successful send, since the loop asserts on it.
        c.ExpectPropUse();
        return true;
    }));
    // The records after the results: a signature request awaits a result too, left over here.
    for (const ParvioInCase& c : ParvioInCases())
        if (c.ask)
            cases.push_back(c);
    // Each row is delivered three times: dropped before the request, taken once after it, and
    // dropped again at the end. The results run before the table's own rows, so no table row's
    // request can leave a result awaited too early.
    for (const ParvioInCase& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.id));
        // Many rows produce the same log text, so it is cleared to make sure that the line comes
        // from this row.
        lines.Clear();
        EXPECT_TRUE(Deliver(c.id, c.body).empty()) << "unasked";
        EXPECT_TRUE(lines.Contains("CParvio::OnMsg 未请求的应答, matchid = 50"));
        ASSERT_TRUE(c.ask(client));
        EXPECT_EQ(Deliver(c.id, c.body), c.expected);
        EXPECT_TRUE(Deliver(c.id, c.body).empty()) << "answered already";
    }
    // Only about what was asked: another player found, another player's signature; the one asked
    // about is still awaited.
    ASSERT_TRUE(FindPlayer(3)(client));
    // The fourth number is the one found: 30 does not match the 3 that was asked for. The drop
    // leaves the request open, which the next line shows by having the right answer accepted.
    EXPECT_TRUE(Deliver(18091, Ints({2, 1, 4, 30, 5, 6, 7, 8, 9})).empty());
    EXPECT_EQ(Deliver(18091, Ints({2, 1, 4, 3, 5, 6, 7, 8, 9})), std::vector<std::string>{"Send(119,true,1,2,3,9)"});
    ASSERT_TRUE(Signature(1, 2)(client));
    // The first id matches and the second does not, 20 against 2, so both ids must agree for a
    // signature to be taken.
    EXPECT_TRUE(Deliver(25201, BodyWriter().I32(1).I32(20).I32(3).Text("别人").Data()).empty());
    EXPECT_EQ(Deliver(25201, BodyWriter().I32(1).I32(2).I32(3).Text("签名").Data()),
              std::vector<std::string>{"OnTextRecord(1,3,'签名')"});
    // Always taken: a login elsewhere, the news that the table's players changed, the seat results
    // that announce the room's events.
    EXPECT_EQ(Deliver(6, hallsim::ResultBody(18004, 98020)),
              std::vector<std::string>{"OnGameServerResult(18004,98020,0,0,0,0,0,'')"});
    // No request for 18070 exists among the rows above, and still the result with code 98051 is
    // passed on.
    EXPECT_EQ(Deliver(6, hallsim::ResultBody(18070, 98051, 9)),
              std::vector<std::string>{"OnGameServerResult(18070,98051,9,0,0,0,0,'')"});
    EXPECT_EQ(Deliver(6, hallsim::ResultBody(18031, 0, kMatch)),
              std::vector<std::string>{"OnGameServerResult(18031,0,50,0,0,0,0,'')"});
    // A flood of find-player answers to one request: one reaches the main window.
    ASSERT_TRUE(FindPlayer(3)(client));
    // The answers of the flood end up in the poster's log, so that one has to be empty before it
    // is counted.
    poster.log.Clear();
    sink.log.Clear();  // the last marker's call is still there
    // The last number of answer i is i, so the closing 0 in the expected call shows that the first
    // of the 500 was taken and the rest were dropped.
    for (int i = 0; i < 500; ++i)
        hall.Push(18091, Ints({2, 1, 4, 3, 5, 6, 7, 8, i}));
    hall.Push(18050, Ints({99, 0, 0}));
    // When the marker is seen the whole flood has been handled, and the poster's log can be
    // compared as final.
    sink.log.WaitFor("OnTableRestart(99,");
    EXPECT_EQ(poster.log.Calls(), std::vector<std::string>{"Send(119,true,1,2,3,0)"});
    EXPECT_FALSE(hall.Latest()->IsClosed());
}

// Bad bodies and unknown ids must leave a line in the log and nothing else: no call to the sink or
// the poster, and the link stays open.
TEST_F(ParvioTest, UndecodableAndUnknownMessagesAreLoggedAndDropped)
{
    // Two rows break a limit, eleven players and a 21-byte name. The other two end early: 18002
    // announces five bytes and brings one, and 18070 has two of its five numbers.
    const std::vector<ParvioInCase> drops = {
        {"18022 with eleven players", 18022, Ints({kMatch, 1, 1, 11}), {}},
        {"18103 with a 21-byte name", 18103, wire::Rank(kMatch, std::string(21, 'n')), {}},
        {"18002 cut short", 18002, BodyWriter().I32(kMatch).I32(5).U8(1).Data(), {}},
        {"18070 cut short", 18070, Ints({1, 2}), {}},
    };
    for (const ParvioInCase& c : drops) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Deliver(c.id, c.body).empty());
        // The length in the line is that of the received body: the short 18070 has two 32-bit
        // numbers, so it says 8.
        EXPECT_TRUE(lines.Contains("[ERROR] ERROR: CParvio::OnMsg pid = " + std::to_string(c.id) +
                                   ", len = " + std::to_string(c.body.size())));
    }
    EXPECT_TRUE(Deliver(18999, Ints({1})).empty());
    EXPECT_TRUE(lines.Contains("[ERROR] pid = 18999"));
    EXPECT_FALSE(hall.Latest()->IsClosed());
}

using ParvioSendCase = ClientSendCase<CParvio>;

// The bodies each sender must produce, used both for the decoding test and, after a close, to
// check that the same calls fail.
std::vector<ParvioSendCase> ParvioSendCases()
{
    // Not all arguments reach the wire, nor in the order given. The 99 of the seat change with a
    // password is not in its body, nor are the two 9s of the stand-up. Stand-up, kick and invite
    // share id 18031 and differ in the second number, 1, 2 or 3, with the next two arguments
    // swapped. The flower exchange writes its 40 before its 30.
    std::vector<ParvioSendCase> cases = {
        {"table list request", [](CParvio& c) { return c.RequestTableList(); }, 18001, Ints({kMatch, 18021, 0, 0, 0})},
        {"player list request", [](CParvio& c) { return c.RequestPlayerList(); }, 18001,
         Ints({kMatch, 18022, 0, 0, 0})},
        {"change seat", [](CParvio& c) { return c.SendChangeSeat(kMatch, 1, 2, 3, 4, -1, -1, -1, -1, 0); }, 18030,
         BodyWriter()
             .I32(kMatch)
             .I32(1)
             .I32(2)
             .I32(3)
             .I32(4)
             .U8(0)
             .I32(-1)
             .I32(-1)
             .U8(0)
             .Text("")
             .I32(-1)
             .I32(-1)
             .U8(0)
             .Data()},
        {"change seat with password",
         [](CParvio& c) { return c.SendChangeSeatEx(kMatch, 1, 2, 3, 4, 5, 6, "secret", 99, 7, 8, 1); }, 18030,
         BodyWriter()
             .I32(kMatch)
             .I32(1)
             .I32(2)
             .I32(3)
             .I32(4)
             .U8(0)
             .I32(5)
             .I32(6)
             .U8(0)
             .Text("secret")
             .I32(7)
             .I32(8)
             .U8(1)
             .Data()},
        {"stand up", [](CParvio& c) { return c.SendStandUp(kMatch, 2, 1, 9, 9); }, 18031,
         Ints({kMatch, 1, 1, 2, 0, 0})},
        {"kick", [](CParvio& c) { return c.SendKickPlayer(kMatch, 2, 1, 3, 4); }, 18031, Ints({kMatch, 2, 1, 2, 3, 4})},
        {"invite", [](CParvio& c) { return c.SendInvite(kMatch, 2, 1, 3); }, 18031, Ints({kMatch, 3, 1, 2, 3, 0})},
        {"relation", [](CParvio& c) { return c.SendRelation(1, 2, 3, 4, 2); }, 18007, Ints({1, 2, 3, 4, 2})},
        {"gift", [](CParvio& c) { return c.SendGift(1, 2, 3, 4, 0); }, 18096, Ints({1, 2, 3, 4, 0})},
        {"join game", [](CParvio& c) { return c.SendJoinGame(kMatch, 2, 1); }, 18095, Ints({kMatch, 2, 1})},
        {"flower exchange", [](CParvio& c) { return c.SendFlowerExchange(1, 2, 30, 40); }, 28205,
         BodyWriter().I32(1).I32(2).Text("").Text("").I32(5).I32(40).I32(30).I32(0).Data()},
        {"ready on behalf of the game client", [](CParvio& c) { return c.SendProtocol<GameMsgId::ShellReady>(kMatch); },
         20001, Ints({kMatch})},
        {"raw",
         [](CParvio& c) {
             // Lives only for the call. Raw bytes are expected at the hall exactly as given, under
             // the id passed in.
             const uint8_t b[3] = {7, 8, 9};
             return c.SendRaw(5555, b, 3, 0, 0, 0, 0);
         },
         5555,
         {7, 8, 9}},
    };
    {
        // Starts from zeros and sets three fields, so the body shows where they go: the match
        // first, the channel second, the text after two more numbers. The unset texts are sent as
        // empty ones.
        ChatRecord chat = {};
        chat.matchid = kMatch;
        chat.channel = 16;
        std::strcpy(chat.context, "喇叭");
        cases.push_back(
            {"chat", [chat](CParvio& c) { return c.SendProtocol<GameMsgId::Chat>(chat); }, 18003,
             BodyWriter().I32(kMatch).I32(16).I32(0).I32(0).Text("喇叭").Text("").I32(0).Text("").I32(0).Data()});
    }
    {
        // The address is sent as plain text and the second of the last two texts is left empty; it
        // still takes its place before the closing -1.
        EnterRoomRequest enter = {kMatch, 1, 2, "dg", "1.2.3.4", "", -1};
        cases.push_back({"enter room", [enter](CParvio& c) { return c.SendProtocol<GameMsgId::EnterRoom>(enter); },
                         18004,
                         BodyWriter().I32(kMatch).I32(1).I32(2).Text("dg").Text("1.2.3.4").Text("").I32(-1).Data()});
        // The port is a 16-bit field, unlike the two zeros after it.
        RelayTarget relay = {"game.host", 7100, 0, 0};
        cases.push_back({"relay", [relay](CParvio& c) { return c.SendProtocol<GameMsgId::Relay>(relay); }, 100,
                         BodyWriter().Text("game.host").U16(7100).I32(0).I32(0).Data()});
    }
    return cases;
}

// Besides the bodies, this checks that sending leaves a debug line naming CParvio::SendProtocol.
TEST_F(ParvioTest, SendersWriteWhatTheHallDecodes)
{
    ExpectSendsDecoded(client, hall, ParvioSendCases());
    EXPECT_TRUE(lines.Contains("[DEBUG] CParvio::SendProtocol"));
}

// Neither request takes an argument: the match id comes from the client's constructor, and the
// hall's script answers for that match. Its room is empty, so both lists arrive with zero entries
// and are still reported to the sink.
TEST_F(ParvioTest, RoomRequestsAreAnsweredWithTheListsOfTheRoom)
{
    ASSERT_TRUE(client.RequestTableList());
    ASSERT_TRUE(client.RequestPlayerList());
    EXPECT_EQ(sink.log.WaitFor("OnTableList"), "OnTableList(50,0,0,0,'',0)");
    EXPECT_EQ(sink.log.WaitFor("OnPlayerList"), "OnPlayerList(50,1,1,0,'',0)");
}

TEST_F(ParvioTest, AfterAnActiveCloseEverySenderFails)
{
    // The client closes its own link, which is why the sink sees true as the first value. With a
    // drop by the hall, as in the next test, it is false.
    client.GetConnection()->Close();
    ASSERT_EQ(sink.log.WaitFor("OnGameServerClosed"), "OnGameServerClosed(true,false)");
    // Read after the sink was told of the close, when this one close has been counted.
    EXPECT_EQ(client.GetCloseCount(), 1);
    EXPECT_TRUE(lines.Contains("[INFO ] CParvio::OnClose, bactive = 1, reconnect = 0"));
    ExpectSendsRefused(client, ParvioSendCases());
}

// The server closed the link: nothing is sent on it, and nothing breaks for trying.
TEST_F(ParvioTest, AfterAPassiveCloseEverySenderFails)
{
    // The hall ends the link here. The client must have noticed it before the sends are tried,
    // hence the wait for the sink on the next line.
    hall.Latest()->Drop();
    ASSERT_EQ(sink.log.WaitFor("OnGameServerClosed"), "OnGameServerClosed(false,false)");
    ExpectSendsRefused(client, ParvioSendCases());
}

}  // namespace
