// The lobby server client against the test hall: every received id, the drops, the senders.
#include <atomic>
#include <thread>

#include "ClientFixture.h"
#include "RecordingSinks.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/LobbyClient.h"

namespace lobbyclient {

using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::HallKind;
using hallsim::HallRole;

// The request that makes an answer awaited (none for what the server sends of itself).
using Ask = std::function<bool(CLobbyClient&)>;

// One received message and the sink call it must lead to. Two tests share these rows: one asks
// first and then delivers, the other delivers unasked, asked and repeated, and skips rows whose
// ask is null.
struct LobbyInCase {
    const char* name;
    int id;
    std::vector<uint8_t> body;
    std::string expected;  // the sink call, or empty: dropped
    Ask ask = nullptr;
};

// A 25040 request of a kind, about a value.
Ask LobbyRequest(int32_t type, int32_t value = 0)
{
    // The two numbers are captured by value, so the returned function stays usable after this call
    // has ended. The record is built anew on each send and needs to live only for that call.
    return [type, value](CLobbyClient& c) {
        LobbyRequest25040 request = {1, 2, "acc", "digest", type, value};
        return c.SendLobbyRequest(&request, 0, 0);
    };
}

// The login request makes two kinds of answer awaited in the table below: message 6 naming 25010,
// and message 25011. Both reach the sink as OnLobbyResult.
Ask Login()
{
    return [](CLobbyClient& c) {
        LoginRequest login = {};
        return c.Send25010(&login, 0, 0);
    };
}

// Appends to the caller's body and hands the same object back, so whatever was written before
// stays in front. Of the eight numbers the expected call shows the first, 5, and the last, 12: a
// field skipped or read at the wrong width would shift the last one.
BodyWriter& BaseInfo(BodyWriter& body)
{
    body.Text("acc").Text("nick").I8(1);
    for (int32_t value : {5, 6, 2, 0, 9, 10, 11, 12})
        body.I32(value);
    return body;
}

// Entry i holds the numbers i to i + 3 and the name "n" followed by i. No count is written in
// front, so the body's length alone tells how many entries there are: eleven are accepted in
// LobbyInCases, ten are dropped in DropCases.
BodyWriter Charm(int entries)
{
    BodyWriter body;
    for (int i = 0; i < entries; ++i)
        body.I32(i).I32(i + 1).I32(i + 2).I32(i + 3).Text("n" + std::to_string(i));
    return body;
}

// Builds the accepted messages together with two that are read or ignored without a sink call. The
// values in a body mostly differ from each other, so fields read in the wrong order show in the
// expected text.
std::vector<LobbyInCase> LobbyInCases()
{
    BodyWriter base;
    base.I32(3).I32(4);
    BaseInfo(base);
    // Two ids and then the numbers 1 to 10. The expected call shows 1, 5 and 10, which pins the
    // start, the middle and the end of the run.
    BodyWriter values;
    values.I32(3).I32(4);
    for (int32_t i = 1; i <= 10; ++i)
        values.I32(i);
    // Sixteen bytes of which just the first is set. Read as a little-endian 32-bit number the
    // first four give 11, the third value in both expected OnQuestionInfo calls.
    uint8_t raw[16];
    for (int i = 0; i < 16; ++i)
        raw[i] = static_cast<uint8_t>(i == 0 ? 11 : 0);
    const Ask bankRecord = [](CLobbyClient& c) {
        LobbyRecord25100 record = {};
        return c.Send25100(&record, 0, 0);
    };
    // Asks about number 77, the same number the recipient row carries in its answer, because an
    // answer has to be about what was asked.
    const Ask recipient = [](CLobbyClient& c) {
        LobbyRequest25182 request = {77, ""};
        return c.Send25182(&request, 0, 0);
    };
    // The answer to this 25170 request comes under another id, 25183, so the row pairs the two.
    const Ask card = [](CLobbyClient& c) {
        TextRecord request = {1, 2, 3, "card"};
        return c.Send25170(&request, 0, 0);
    };
    // The order on the wire is not always the order in the sink call: 25150 carries 120, 7, 0 and
    // arrives as (0,120,7), the room last in the body and first in the call. The short 25011 fills
    // just three values of OnLobbyResult, the others being zero and the text empty.
    return {
        {"result", 6, hallsim::ResultBody(25010, 7, 1, 2, 3, 4, 5, "欢迎"), "OnLobbyResult(25010,7,1,2,3,4,5,'欢迎')",
         Login()},
        {"base info", 10, base.Data(), "OnPlayerBaseInfo(3,4,'acc','nick',1,5,12)", nullptr},
        {"values", 11, values.Data(), "OnPlayerValueAS(3,4,1,5,10)", nullptr},
        {"25011 as a login's result", 25011, Ints({3, 4, 5}), "OnLobbyResult(25011,3,4,5,0,0,0,'')", Login()},
        {"identity", 25070,
         BodyWriter().I32(7).I32(8).Text("d").Text("t1").Text("t2").Text("t3").Text("t4").Text("t5").Data(),
         "OnIdentityInfo(7,8,'d','t1','t5')", LobbyRequest(8)},
        {"bank record", 25100,
         BodyWriter().I32(1).I32(2).Text("dg").I32(3).I32(4).I32(5).Text("x").Text("long").I32(6).I32(7).Data(),
         "OnLobbyRecord25100(1,'dg',5,'long',7)", bankRecord},
        {"id pairs", 25120, BodyWriter().I16(2).I32(1).I32(2).I32(3).I32(4).Data(), "OnIdPairList(2,'1:2 3:4 ')",
         nullptr},
        {"no id pairs", 25120, BodyWriter().I16(0).Data(), "OnIdPairList(0,'')", nullptr},
        {"online count of the hall", 25150, Ints({120, 7, 0}), "OnRoomOnlineCount(0,120,7)", LobbyRequest(11, 0)},
        {"question kind 1", 25160,
         BodyWriter().I16(1).I32(9).Bytes(raw, 16).Text("q").Text("a").I32(32).I32(33).Text("z").Data(),
         "OnQuestionInfo(1,9,11,'q',33,'z')", LobbyRequest(12)},
        {"question kind 2 ends after the raw bytes", 25160, BodyWriter().I16(2).I32(9).Bytes(raw, 16).Data(),
         "OnQuestionInfo(2,9,11,'',0,'')", LobbyRequest(12)},
        {"transfer limits", 25180, BodyWriter().I32(1).I32(2).I32(3).I32(4).I16(5).I32(6).Data(),
         "OnTransferLimits(1,4,5,6)", LobbyRequest(24)},
        {"recipient", 25182, BodyWriter().I32(77).Text("名字").Data(), "OnRecipientName(77,'名字')", recipient},
        {"notice", 25183, BodyWriter().I32(1).Text("公告").Data(), "OnLobbyNotice('公告')", card},
        {"charm ranking", 25184, Charm(11).Data(), "OnCharmRanking(0,1,0,2,3,'n0',10,'n10')", nullptr},
        {"25091 is read and dropped", 25091, BodyWriter().Text("text").Data(), "", nullptr},
        {"an unknown id is ignored", 30000, Ints({1}), "", nullptr},
    };
}

// Bodies that must fail to decode: counts out of range, a ranking one entry short, a 33-character
// digest and records that end early. No row has an ask, so the decoding error has to be logged
// even though nobody requested the message.
std::vector<LobbyInCase> DropCases()
{
    return {
        {"25120 with count 31", 25120, BodyWriter().I16(31).Data(), ""},
        {"25120 with a negative count", 25120, BodyWriter().I16(-1).Data(), ""},
        {"25184 with ten entries", 25184, Charm(10).Data(), ""},
        {"25070 with a digest too long", 25070, BodyWriter().I32(1).I32(2).Text(std::string(33, 'x')).Data(), ""},
        {"25150 cut short", 25150, Ints({1, 2}), ""},
        {"6 cut short", 6, Ints({6, 0, 0}), ""},
    };
}

// Gives each test a hall, a recording sink and a connected client. Members are destroyed in
// reverse order, so the client goes before the sink it points to, and the hall goes last.
class LobbyClientTest : public ClientTest {
protected:
    void SetUp() override
    {
        hall.UseDefaultScripts();
        // The sink has to be set before connecting, since ConnectToHall waits for
        // "OnConnected(true)" in this sink's log. A fatal failure there ends SetUp, and the test
        // body is then not run.
        client.SetSink(&sink);
        ASSERT_NO_FATAL_FAILURE(ConnectToHall(client, hall, sink.log, "OnConnected(true)"));
    }
    // TearDown runs while the fixture's members still exist, so the pool is stopped before the
    // hall, the sink and the client are destroyed.
    void TearDown() override { StopPool(); }

    // Pushes a message the client reads, then a marker, and returns what the sink got before it.
    // The marker is a player's values, which the server sends of itself.
    std::vector<std::string> Deliver(int id, const std::vector<uint8_t>& body)
    {
        // The marker makes "nothing arrived" provable without sleeping: once it is in the log, the
        // message ahead of it has been dealt with. It starts with 99, which no row uses as the
        // first value of a player's values, so it cannot be mistaken for a result under test.
        return CallsBeforeMarker(hall, sink.log, id, body, 11, Ints({99, 98, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                                 "OnPlayerValueAS(99,");
    }

    HallRole hall{HallKind::Lobby, keys};
    RecordingLobbySink sink;
    CLobbyClient client;
};

TEST_F(LobbyClientTest, EachReceivedIdReachesItsSinkOperation)
{
    // The hall's default script answers a 25040 of kind 11 by itself, as the refresh test shows.
    // Left on, its answer could use up the request or add a second sink call to a row.
    hall.Silence(25040);
    for (const LobbyInCase& c : LobbyInCases()) {
        SCOPED_TRACE(c.name);
        // The request must go out before the delivery, or the answer would be dropped as unasked.
        // Its return value is not checked here; a failed send shows up as a missing sink call.
        if (c.ask)
            c.ask(client);
        std::vector<std::string> calls = Deliver(c.id, c.body);
        if (c.expected.empty())
            EXPECT_TRUE(calls.empty());
        else
            EXPECT_EQ(calls, std::vector<std::string>{c.expected});
    }
}

// An answer is taken only while a request awaits it, once per request, and only about what was
// asked; what nobody asked for is logged and dropped, and the link stays.
TEST_F(LobbyClientTest, AnswersNobodyAskedForAreDropped)
{
    hall.Silence(25040);
    // Each row with a request goes through three deliveries of the same body: dropped before the
    // request, taken after it, and dropped again because the first answer used the request up.
    for (const LobbyInCase& c : LobbyInCases()) {
        if (!c.ask)
            continue;
        SCOPED_TRACE(c.name);
        // Empties the log so that the line looked for below comes from this row and not from an
        // earlier one.
        lines.Clear();
        EXPECT_TRUE(Deliver(c.id, c.body).empty()) << "unasked";
        EXPECT_TRUE(lines.Contains("CLobbyClient::OnMsg 未请求"));
        c.ask(client);
        EXPECT_EQ(Deliver(c.id, c.body), std::vector<std::string>{c.expected});
        EXPECT_TRUE(Deliver(c.id, c.body).empty()) << "answered already";
    }
    // Only about what was asked: the count of another room, the result of another kind of request.
    LobbyRequest(11, 7)(client);
    // Room 7 was asked about, so the count of room 8 is dropped. That drop must not use up the
    // request, or the right count on the next line would be refused too.
    EXPECT_TRUE(Deliver(25150, Ints({120, 7, 8})).empty());
    EXPECT_EQ(Deliver(25150, Ints({120, 7, 7})), std::vector<std::string>{"OnRoomOnlineCount(7,120,7)"});
    LobbyRequest(25)(client);
    // The third value of the result names the kind of 25040 request it answers. Kind 25 is
    // awaited, so a result for kind 21 is dropped and the request stays open for the next one.
    EXPECT_TRUE(Deliver(6, hallsim::ResultBody(25040, 0, 21, 1)).empty());
    EXPECT_EQ(Deliver(6, hallsim::ResultBody(25040, 0, 25, 1)),
              std::vector<std::string>{"OnLobbyResult(25040,0,25,1,0,0,0,'')"});
    // A flood of results to one request: one is taken.
    Login()(client);
    // Without this the wait below would find the marker left by the last Deliver and return before
    // the flood has been handled.
    sink.log.Clear();
    // Result i carries i as its second value, so the 0 in the expected call proves that the first
    // of the 200 was the one taken.
    for (int i = 0; i < 200; ++i)
        hall.Push(6, hallsim::ResultBody(25010, i));
    hall.Push(11, Ints({99, 98, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    sink.log.WaitFor("OnPlayerValueAS(99,");
    // Comparing the whole list shows that none of the other 199 results slipped in between the
    // first one and the marker.
    EXPECT_EQ(sink.log.Calls(),
              (std::vector<std::string>{"OnLobbyResult(25010,0,0,0,0,0,0,'')", "OnPlayerValueAS(99,98,1,5,10)"}));
    EXPECT_FALSE(hall.Latest()->IsClosed());
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(LobbyClientTest, UndecodableMessagesAreLoggedAndDroppedWithTheLinkKept)
{
    // A bad body costs just that message: the loop keeps using one link for all the rows, and the
    // checks after it confirm that both ends still hold it open.
    for (const LobbyInCase& c : DropCases()) {
        SCOPED_TRACE(c.name);
        // The rows with count 31 and count -1 would log the same text, id 25120 and length 2.
        // Without clearing, the first one's line would satisfy the check for the second.
        lines.Clear();
        EXPECT_TRUE(Deliver(c.id, c.body).empty());
        EXPECT_TRUE(lines.Contains("[ERROR] ERROR: CLobbyClient::OnMsg pid = " + std::to_string(c.id) +
                                   ", len = " + std::to_string(c.body.size())));
    }
    EXPECT_FALSE(hall.Latest()->IsClosed());
    EXPECT_TRUE(client.IsConnected());
}

// The log shows the header's four 32-bit values as two 64-bit numbers, the first value of a pair
// in the low half. Here -1 is 4294967295 as unsigned and 1 in the high half adds 4294967296, which
// makes 8589934591.
TEST_F(LobbyClientTest, HeaderValuesAreLoggedAsTwoPairs)
{
    hall.Silence(25040);
    // The request names room 3 because the count pushed next is about room 3; for another room it
    // would be dropped and the wait below would fail.
    LobbyRequest(11, 3)(client);
    hall.Push(25150, Ints({1, 2, 3}), -1, 1);
    // The sink call tells that the message has come through, so the log can be searched right
    // after it.
    ASSERT_FALSE(sink.log.WaitFor("OnRoomOnlineCount").empty());
    EXPECT_TRUE(lines.Contains("[DEBUG] CLobbyClient::OnMsg, pid = 25150 len = 12 rfield1 = 8589934591 rfield2 = 0"));
}

using LobbySendCase = ClientSendCase<CLobbyClient>;

// One row for each sender: a name, the call, the id and the exact body the hall must receive. The
// records are captured by copy, since each block's record is gone when the row is run. The table
// serves both the decoding test and the test after the close.
std::vector<LobbySendCase> LobbySendCases()
{
    std::vector<LobbySendCase> cases;
    {
        LobbyRequest25040 r = {1, 2, "acc", "digest", 21, 500};
        cases.push_back({"25040", [r](CLobbyClient& c) { return c.SendLobbyRequest(&r, 0, 0); }, 25040,
                         BodyWriter().I32(1).I32(2).Text("acc").Text("digest").I32(21).I32(500).Data()});
    }
    {
        // The number after "t2" travels as 16 bits, the other numbers as 32. A wrong width there
        // would shift the rest of the body.
        LobbyRequest25050 r = {"t1", 1, "t2", 2, "t3", 3, "t4", 4, "t5", 5, 6, 7, "t6", "t7"};
        cases.push_back({"25050", [r](CLobbyClient& c) { return c.Send25050(&r, 0, 0); }, 25050,
                         BodyWriter()
                             .Text("t1")
                             .I32(1)
                             .Text("t2")
                             .I16(2)
                             .Text("t3")
                             .I32(3)
                             .Text("t4")
                             .I32(4)
                             .Text("t5")
                             .I32(5)
                             .I32(6)
                             .I32(7)
                             .Text("t6")
                             .Text("t7")
                             .Data()});
    }
    {
        // The 3 after the nickname is a 16-bit field between 32-bit ones.
        LobbyRequest25060 r = {1, 2, "dg", "nick", 3, 4, 5, 6};
        cases.push_back({"25060", [r](CLobbyClient& c) { return c.Send25060(&r, 0, 0); }, 25060,
                         BodyWriter().I32(1).I32(2).Text("dg").Text("nick").I16(3).I32(4).I32(5).I32(6).Data()});
    }
    {
        IdentityInfo r = {1, 2, "dg", "a", "b", "c", "d", "e"};
        cases.push_back(
            {"25070", [r](CLobbyClient& c) { return c.Send25070(&r, 0, 0); }, 25070,
             BodyWriter().I32(1).I32(2).Text("dg").Text("a").Text("b").Text("c").Text("d").Text("e").Data()});
    }
    {
        LobbyRequest25080 r = {1, 2, 3, "dg", "新密码"};
        cases.push_back({"25080", [r](CLobbyClient& c) { return c.Send25080(&r, 0, 0); }, 25080,
                         BodyWriter().I32(1).I32(2).I32(3).Text("dg").Text("新密码").Data()});
    }
    {
        LobbyRequest25090 r = {1, 2, "a", 3, 4, "b", 5};
        cases.push_back({"25090", [r](CLobbyClient& c) { return c.Send25090(&r, 0, 0); }, 25090,
                         BodyWriter().I32(1).I32(2).Text("a").I32(3).I32(4).Text("b").I32(5).Data()});
    }
    {
        // The layout is the same as that of the received bank record: a sender and a reader that
        // disagree would fail one of the two tables.
        LobbyRecord25100 r = {1, 2, "dg", 3, 4, 5, "a", "b", 6, 7};
        cases.push_back(
            {"25100", [r](CLobbyClient& c) { return c.Send25100(&r, 0, 0); }, 25100,
             BodyWriter().I32(1).I32(2).Text("dg").I32(3).I32(4).I32(5).Text("a").Text("b").I32(6).I32(7).Data()});
    }
    {
        LobbyRequest25140 r = {1, 2, "dg", "last"};
        cases.push_back({"25140", [r](CLobbyClient& c) { return c.Send25140(&r, 0, 0); }, 25140,
                         BodyWriter().I32(1).I32(2).Text("dg").Text("last").Data()});
    }
    {
        // The first number is written in little-endian order, so 0x04030201 becomes the bytes 1,
        // 2, 3, 4. Kind 2 ends after the sixteen bytes although the record's later fields are
        // filled in.
        QuestionRecord r = {2, 9, {0x04030201, 0, 0, 0}, "q", "a", 1, 2, "z"};
        uint8_t raw[16] = {1, 2, 3, 4};
        cases.push_back({"25160 kind 2", [r](CLobbyClient& c) { return c.Send25160(&r, 0, 0); }, 25160,
                         BodyWriter().I16(2).I32(9).Bytes(raw, 16).Data()});
        // The same record as kind 1 does carry the two texts, the two numbers and the last text.
        // The pair of rows shows that the kind alone decides how long the body is.
        QuestionRecord one = r;
        one.kind = 1;
        cases.push_back({"25160 kind 1", [one](CLobbyClient& c) { return c.Send25160(&one, 0, 0); }, 25160,
                         BodyWriter().I16(1).I32(9).Bytes(raw, 16).Text("q").Text("a").I32(1).I32(2).Text("z").Data()});
    }
    {
        // One record type serves two ids with the same layout, 25170 and 25201.
        TextRecord r = {1, 2, 3, "卡号"};
        cases.push_back({"25170", [r](CLobbyClient& c) { return c.Send25170(&r, 0, 0); }, 25170,
                         BodyWriter().I32(1).I32(2).I32(3).Text("卡号").Data()});
        cases.push_back({"25201", [r](CLobbyClient& c) { return c.Send25201(&r, 0, 0); }, 25201,
                         BodyWriter().I32(1).I32(2).I32(3).Text("卡号").Data()});
    }
    {
        LobbyRequest25181 r = {{1, 2, 3, 4, 5}, "memo"};
        cases.push_back({"25181", [r](CLobbyClient& c) { return c.Send25181(&r, 0, 0); }, 25181,
                         BodyWriter().I32(1).I32(2).I32(3).I32(4).I32(5).Text("memo").Data()});
    }
    {
        LobbyRequest25182 r = {8, "who"};
        cases.push_back({"25182", [r](CLobbyClient& c) { return c.Send25182(&r, 0, 0); }, 25182,
                         BodyWriter().I32(8).Text("who").Data()});
    }
    {
        LobbyRequest25200 r = {1, 2, "dg", "t", 3, "sig"};
        cases.push_back({"25200", [r](CLobbyClient& c) { return c.Send25200(&r, 0, 0); }, 25200,
                         BodyWriter().I32(1).I32(2).Text("dg").Text("t").I32(3).Text("sig").Data()});
    }
    {
        // The port goes out as an unsigned 16-bit number and is followed by two 32-bit zeros.
        RelayTarget r = {"10.0.0.7", 7000, 0, 0};
        cases.push_back({"100", [r](CLobbyClient& c) { return c.Send100(&r, 0, 0); }, 100,
                         BodyWriter().Text("10.0.0.7").U16(7000).I32(0).I32(0).Data()});
    }
    // The caller gives just the 42. The ids, the account and the digest come from the local
    // player, so this body matches only after a test has set them to these values. On the wire it
    // is a 25040 of kind 11.
    cases.push_back({"refresh request", [](CLobbyClient& c) { return c.SendRefreshRequest(42); }, 25040,
                     BodyWriter().I32(5).I32(6).Text("myaccount").Text(std::string(32, 'f')).I32(11).I32(42).Data()});
    return cases;
}

TEST_F(LobbyClientTest, SendersWriteWhatTheHallDecodes)
{
    // Must come before the table is run, because the refresh request reads the local player at the
    // moment it is sent.
    g_localPlayer.UpdateSelf([](RoomPlayer& self) {
        self.areaid = 5;
        self.numberid = 6;
        std::strcpy(self.base.account, "myaccount");
        std::memset(self.pwddigest, 'f', 32);
    });
    // Some ids are sent by more than one row, 25040 and 25160 for instance, so the frames already
    // seen are tracked for each id. That number is then used as the index of the next frame to
    // wait for.
    std::map<int, int> seen = ExpectSendsDecoded(client, hall, LobbySendCases());
    TextRecord text = {1, 2, 3, "x"};
    ASSERT_TRUE(client.Send25201(&text, 7, -8));
    Frame frame;
    ASSERT_TRUE(hall.WaitFor(25201, kWaitMs, &frame, seen[25201]++));
    // The two extra arguments of a sender become the first two header values, sign included, and
    // the other two stay zero.
    EXPECT_EQ(std::vector<int32_t>(frame.h, frame.h + 4), (std::vector<int32_t>{7, -8, 0, 0}));
}

// Here the hall's script is left on. It answers for the room that was asked about, 7, with a count
// of 100 and a second number of 0.
TEST_F(LobbyClientTest, RefreshRequestIsAnsweredWithTheOnlineCount)
{
    ASSERT_TRUE(client.SendRefreshRequest(7));
    EXPECT_EQ(sink.log.WaitFor("OnRoomOnlineCount"), "OnRoomOnlineCount(7,100,0)");
}

// A null record must be turned away with a plain false, without leaving the error line about the
// copy in the log.
TEST_F(LobbyClientTest, SendersRefuseANullRecordSilently)
{
    EXPECT_FALSE(client.Send25050(nullptr, 0, 0));
    EXPECT_FALSE(client.Send100(nullptr, 0, 0));
    EXPECT_FALSE(lines.Contains("SendProtocol memcpy error"));
}

TEST_F(LobbyClientTest, AfterTheCloseEverySenderFails)
{
    hall.Latest()->Drop();
    // The drop is noticed on another thread, so the state is checked after the sink has been told.
    // The two false values say that the client did not close the link itself and that no
    // reconnection follows.
    ASSERT_FALSE(sink.log.WaitFor("OnDisconnected(false,false)").empty());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.HasConnection());
    ExpectSendsRefused(client, LobbySendCases());
}

// Tries a send inside OnDisconnected: the reconnection's OnConnected cannot have run yet, as
// both come on the dispatcher thread, however late the test thread wakes.
class SendOnCloseSink : public RecordingLobbySink {
public:
    // Not owned; it has to be set before the client is attached, as the close handler uses it
    // without a check.
    CLobbyClient* client = nullptr;
    std::atomic<int> sentWhileClosed{-1};  // -1 until the close, then whether the send went

    void OnDisconnected(CLobbyClient* c, bool active, bool reconnect) override
    {
        TextRecord text = {1, 2, 3, "x"};
        sentWhileClosed = client->Send25201(&text, 0, 0) ? 1 : 0;
        // Recording comes last because it is what wakes the test thread, which then reads
        // sentWhileClosed. Recorded first, the test could still see -1.
        RecordingLobbySink::OnDisconnected(c, active, reconnect);
    }
};

TEST_F(LobbyClientTest, SendersWaitForTheReconnectedLink)
{
    // Declared before client2 so that it is destroyed after it, as the client keeps a pointer to
    // the sink.
    SendOnCloseSink again;
    CLobbyClient client2;
    again.client = &client2;
    client2.SetSink(&again);
    ASSERT_TRUE(Attach(client2, hall, true));
    ASSERT_FALSE(again.log.WaitFor("OnConnected(true)").empty());
    // Forgets the first connection, so that the later wait for "OnConnected" can be met by the
    // reconnection alone.
    again.log.Clear();
    hall.Latest()->Drop();
    ASSERT_EQ(again.log.WaitFor("OnDisconnected"), "OnDisconnected(false,true)");
    EXPECT_EQ(again.sentWhileClosed.load(), 0);
    ASSERT_EQ(again.log.WaitFor("OnConnected"), "OnConnected(true)");
    TextRecord text = {1, 2, 3, "x"};
    ASSERT_TRUE(client2.Send25201(&text, 0, 0));
    EXPECT_TRUE(hall.WaitFor(25201, kWaitMs));
    // client2 and its sink are locals and are gone before TearDown runs. The pool therefore has to
    // stop here, while both still exist.
    StopPool();
}

// A lobby client that counts its deletions, so that a test can wait for a deferred one.
class CountedLobbyClient : public CLobbyClient {
public:
    explicit CountedLobbyClient(std::atomic<int>* deleted) : m_deleted(deleted) {}
    // Counts as the deletion begins, since a derived destructor's body runs before the base class
    // is taken down.
    ~CountedLobbyClient() override { ++*m_deleted; }

private:
    // Belongs to the test and must outlive the client, whose destructor writes to it.
    std::atomic<int>* m_deleted;
};

// Has another thread (standing for the UI thread) release the client inside OnDisconnected, and
// notes whether the client was freed while its close was still being told.
class ReleasingSink : public RecordingLobbySink {
public:
    CLobbyClient* client = nullptr;
    std::atomic<int>* deleted = nullptr;
    std::atomic<int> deletedDuringClose{-1};

    void OnDisconnected(CLobbyClient* c, bool active, bool reconnect) override
    {
        std::thread other([this] { client->Release(); });
        // Joining inside the callback makes sure that Release has returned while the close is
        // still being delivered. The count read on the next line thus shows whether Release freed
        // the client at once.
        other.join();
        deletedDuringClose = deleted->load();
        RecordingLobbySink::OnDisconnected(c, active, reconnect);
    }
};

TEST_F(LobbyClientTest, AReleaseDuringTheFinalCloseFreesTheClientOnlyOnceTheCloseIsDelivered)
{
    std::atomic<int> deleted{0};
    ReleasingSink releasing;
    // Created with new because Release leads to its deletion; the test must not delete it as well.
    auto* closing = new CountedLobbyClient(&deleted);
    releasing.client = closing;
    releasing.deleted = &deleted;
    closing->SetSink(&releasing);
    ASSERT_TRUE(Attach(*closing, hall));
    hall.Latest()->Drop();
    ASSERT_EQ(releasing.log.WaitFor("OnDisconnected"), "OnDisconnected(false,false)");
    // The deletion comes some time after the callback, so the test polls for it. If the deadline
    // passes, the check of the count below reports it.
    WaitUntil([&] { return deleted.load() != 0; }, kEventDeadlineMs, 10);
    EXPECT_EQ(releasing.deletedDuringClose.load(), 0);
    EXPECT_EQ(deleted.load(), 1);
}

// Covers both orders: first a release while the link is open, then a release after the final
// close. One counter runs through both halves, so it should read 1 and then 2.
TEST_F(LobbyClientTest, AReleasedClientIsFreedOnlyAfterItsFinalClose)
{
    std::atomic<int> deleted{0};
    RecordingLobbySink quiet;
    auto* live = new CountedLobbyClient(&deleted);
    live->SetSink(&quiet);
    ASSERT_TRUE(Attach(*live, hall, true));
    ASSERT_FALSE(quiet.log.WaitFor("OnConnected(true)").empty());
    // Taken before the release, so that the test can wait on this very link when the client may
    // already be gone.
    hallsim::SimLink* link = hall.Latest();
    live->Release();  // closes the link; the client goes with the final close
    ASSERT_TRUE(link->WaitClosed(kWaitMs));
    WaitUntil([&] { return deleted.load() != 0; }, kEventDeadlineMs, 10);
    EXPECT_EQ(deleted.load(), 1);
    // A wait of 0 looks at the log as it is now. The client has been freed by then, so a close
    // reported to the sink would already be there.
    EXPECT_TRUE(quiet.log.WaitFor("OnDisconnected", 0).empty());

    auto* closed = new CountedLobbyClient(&deleted);
    closed->SetSink(&quiet);
    ASSERT_TRUE(Attach(*closed, hall));
    hall.Latest()->Drop();
    ASSERT_EQ(quiet.log.WaitFor("OnDisconnected"), "OnDisconnected(false,false)");
    closed->Release();  // the final close came already: freed as soon as its OnClose has ended
    // The first half left the counter at 1, so any other value means that the second client has
    // been deleted.
    WaitUntil([&] { return deleted.load() != 1; }, kEventDeadlineMs, 10);
    EXPECT_EQ(deleted.load(), 2);
}

}  // namespace lobbyclient
