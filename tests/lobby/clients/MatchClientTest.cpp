// The match server client against the test hall: received ids, sign-up and the senders.
#include "ClientFixture.h"
#include "RecordingSinks.h"
#include "WireBodies.h"
#include "lobby/clients/MatchClient.h"

namespace {

using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::HallKind;
using hallsim::HallRole;

// A received message with the single sink call it must cause. The row of id 6 is a result and
// needs a sign-up first, which the test sends for it.
struct MatchInCase {
    const char* name;
    int id;
    std::vector<uint8_t> body;
    std::string expected;  // empty: nothing reaches the sink
};

// Writes the count apart from the number of entries, so that the two can disagree: count -3 with
// no entries, for example. Entry i is the pair i and 100 + i.
std::vector<uint8_t> Pairs(int16_t count, int entries)
{
    BodyWriter body;
    body.I16(count);
    for (int i = 0; i < entries; ++i)
        body.I32(i).I32(100 + i);
    return body.Data();
}

std::vector<MatchInCase> MatchInCases()
{
    BodyWriter values;
    values.I32(3).I32(4);
    for (int32_t value = 1; value <= 10; ++value)
        values.I32(value);
    // Two entries of mixed field widths. The expected call (2,60,6,8) shows the count, the first
    // entry's id, its 8-bit field, and the last number of the second entry, 7 + 1. That last value
    // comes out right only if the first entry was read at its full length.
    BodyWriter status;
    status.I16(2);
    for (int i = 0; i < 2; ++i)
        status.I32(60 + i).I32(1).I16(2).I32(3).I32(4).I32(5).U8(6).I32(7 + i);
    // Two triples, (1,60,5) and (2,61,9). The expected call shows the count and the closing 9.
    BodyWriter signups;
    signups.I16(2).I32(1).I32(60).I32(5).I32(2).I32(61).I32(9);
    // A list that is too long is cut and not refused: of thirty pairs twenty are kept, and the
    // last of them carries 100 + 19 = 119. A negative count is taken as an empty list.
    return {
        {"result", 6, hallsim::ResultBody(18102, 98100, 60, 1, 3, 4, 5, "t"),
         "OnResultMatchClient(18102,98100,60,1,3)"},
        {"values", 11, values.Data(), "OnPlayerValue(3,4,1,10)"},
        {"my matches", 18100, Pairs(2, 2), "OnMyMatch(2,101)"},
        {"my matches cut to twenty", 18100, Pairs(30, 30), "OnMyMatch(20,119)"},
        {"my matches with a negative count", 18100, Pairs(-3, 0), "OnMyMatch(0,0)"},
        {"match status", 18101, status.Data(), "OnMatchStatus(2,60,6,8)"},
        {"sign-up counts", 18107, signups.Data(), "OnSignupNum(2,9)"},
        {"start of a match without a game client", 18040, Ints({60, 30}), "OnMatchStart(60)"},
        {"step of a match without a game client", 18041, wire::Step(60), ""},
        {"an unknown id", 18999, Ints({1}), ""},
    };
}

// Connects a match client to a match hall for each test. The client is declared last and so
// destroyed first, before the sink it reports to.
class MatchClientTest : public ClientTest {
protected:
    void SetUp() override
    {
        hall.UseDefaultScripts();
        // Set before connecting, because the connection is awaited through this sink's log.
        client.SetSink(&sink);
        ASSERT_NO_FATAL_FAILURE(ConnectToHall(client, hall, sink.log, "OnMatchConnected(true)"));
    }
    void TearDown() override { StopPool(); }

    std::vector<std::string> Deliver(int id, const std::vector<uint8_t>& body)
    {
        // The marker is a match start for match 999, an id no row uses. It needs no request, so it
        // does not touch what the client is waiting for.
        return CallsBeforeMarker(hall, sink.log, id, body, 18040, Ints({999, 0}), "OnMatchStart(999)");
    }

    HallRole hall{HallKind::Match, keys};
    RecordingMatchSink sink;
    CMatchClient client;
};

TEST_F(MatchClientTest, EachReceivedIdReachesItsSinkOperation)
{
    // The hall would otherwise answer the sign-up with a result of its own, competing with the one
    // pushed by the test.
    hall.Silence(18102);
    for (const MatchInCase& c : MatchInCases()) {
        SCOPED_TRACE(c.name);
        // The result in the table is about 18102, which is taken only after a sign-up has gone
        // out.
        if (c.id == 6) {
            ASSERT_TRUE(client.SignUp(60));
        }
        std::vector<std::string> calls = Deliver(c.id, c.body);
        if (c.expected.empty())
            EXPECT_TRUE(calls.empty());
        else
            EXPECT_EQ(calls, std::vector<std::string>{c.expected});
    }
    EXPECT_TRUE(lines.Contains("[DEBUG] 未处理的消息, id = 18999"));
}

// The results of the client's requests (the relay, the entry, a sign-up or withdrawal) are taken
// once per request; the match server's lists and a login elsewhere always.
TEST_F(MatchClientTest, ResultsNobodyAskedForAreDropped)
{
    hall.Silence(18102);
    hall.Silence(18004);
    // The entry's contents do not matter here; what counts is that sending it makes one result for
    // 18004 awaited.
    EnterRoomRequest enter = {};
    const struct {
        int32_t pid;
        std::function<bool()> ask;
    } cases[] = {
        {18102, [&] { return client.SignUp(60); }},
        {18004, [&] { return client.Send18004(&enter, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        const std::string call = "OnResultMatchClient(" + std::to_string(c.pid) + ",5,60,1,0)";
        lines.Clear();
        // The same result is delivered three times: unasked, after the request, and once more when
        // the request has been used up. Only the middle one may reach the sink.
        EXPECT_TRUE(Deliver(6, hallsim::ResultBody(c.pid, 5, 60, 1)).empty());
        EXPECT_TRUE(lines.Contains("CMatchClient::OnMsg 未请求的结果, pid = " + std::to_string(c.pid)));
        ASSERT_TRUE(c.ask());
        std::vector<std::string> calls = Deliver(6, hallsim::ResultBody(c.pid, 5, 60, 1));
        // Signing up makes the sink record OnSignUp(60) as well. It is taken out so that the
        // comparison sees just the result.
        calls.erase(std::remove(calls.begin(), calls.end(), "OnSignUp(60)"), calls.end());
        EXPECT_EQ(calls, std::vector<std::string>{call});
        EXPECT_TRUE(Deliver(6, hallsim::ResultBody(c.pid, 5, 60, 1)).empty());
    }
    // The entry's one awaited result was used up in the loop, yet this one is delivered: code
    // 98020 for 18004 is taken without a request.
    EXPECT_EQ(Deliver(6, hallsim::ResultBody(18004, 98020)),
              std::vector<std::string>{"OnResultMatchClient(18004,98020,0,0,0)"});
}

TEST_F(MatchClientTest, UndecodableMessagesAreLoggedAndDropped)
{
    // The count announces 51 entries and none follows, so the body is two bytes long, the length
    // the log line must show.
    EXPECT_TRUE(Deliver(18101, BodyWriter().I16(51).Data()).empty());
    EXPECT_TRUE(lines.Contains("[ERROR] ERROR: CMatchClient::OnMsg pid = 18101, len = 2"));
    EXPECT_TRUE(Deliver(18110, Ints({1})).empty());
    // This line is written when the message is recognised, before its body is read, so it appears
    // together with the decoding error.
    EXPECT_TRUE(lines.Contains("[INFO ] 得到比赛参数消息"));
    EXPECT_TRUE(lines.Contains("[ERROR] ERROR: CMatchClient::OnMsg pid = 18110, len = 4"));
    EXPECT_FALSE(hall.Latest()->IsClosed());
}

// Runs against the hall's own scripts, so the requests and their answers are both checked: first
// the sign-up, then the withdrawal, then the two lists.
TEST_F(MatchClientTest, SignUpWithdrawAndRequestsGoToTheMatchServer)
{
    ASSERT_TRUE(client.SignUp(60));
    EXPECT_EQ(sink.log.WaitFor("OnSignUp"), "OnSignUp(60)");
    Frame frame;
    ASSERT_TRUE(hall.WaitFor(18102, kWaitMs, &frame));
    // The body is five numbers, the match id first and a 1 second. The hall's result repeats this
    // pair as 60,1.
    EXPECT_EQ(frame.body, Ints({60, 1, 0, 0, 0}));
    EXPECT_EQ(sink.log.WaitFor("OnResultMatchClient"), "OnResultMatchClient(18102,0,60,1,0)");

    client.Withdraw(61);
    EXPECT_EQ(sink.log.WaitFor("OnWithdraw"), "OnWithdraw(61)");

    ASSERT_TRUE(client.RequestMyMatch());
    ASSERT_TRUE(client.RequestMatchStatus());
    // Both list requests use id 18001 and differ in the second number, which names the message
    // wanted back, 18100 or 18101. The last argument picks the first and then the second frame of
    // that id.
    ASSERT_TRUE(hall.WaitFor(18001, kWaitMs, &frame, 0));
    EXPECT_EQ(frame.body, Ints({0, 18100, 0, 0, 0}));
    ASSERT_TRUE(hall.WaitFor(18001, kWaitMs, &frame, 1));
    EXPECT_EQ(frame.body, Ints({0, 18101, 0, 0, 0}));
    EXPECT_FALSE(sink.log.WaitFor("OnMyMatch(0,").empty());
    EXPECT_FALSE(sink.log.WaitFor("OnMatchStatus(0,").empty());
}

using MatchSendCase = ClientSendCase<CMatchClient>;

// The sends that must reach the hall with exactly these bodies. The same rows are used after the
// link is dropped, when each of them must fail.
std::vector<MatchSendCase> MatchSendCases()
{
    std::vector<MatchSendCase> cases = {
        {"ready", [](CMatchClient& c) { return c.SendReady(60); }, 20001, Ints({60})},
        {"value", [](CMatchClient& c) { return c.Send20006(-7); }, 20006, Ints({-7})},
        {"raw",
         [](CMatchClient& c) {
             // The buffer lives on the lambda's stack and is gone when the call returns. The two
             // bytes must arrive as the whole body, with nothing added.
             const uint8_t b[2] = {1, 2};
             return c.SendRaw(6000, b, 2, 0, 0, 0, 0);
         },
         6000,
         {1, 2}},
    };
    {
        SeatAction action = {60, 0, 0, 0, 0, 0};
        cases.push_back({"18031", [action](CMatchClient& c) { return c.Send18031(&action, 0, 0); }, 18031,
                         Ints({60, 0, 0, 0, 0, 0})});
        // Empty texts still take their place in the body, so the closing -1 is found after three
        // texts even when two of them are empty.
        EnterRoomRequest enter = {0, 1, 2, "dg", "", "", -1};
        cases.push_back({"18004", [enter](CMatchClient& c) { return c.Send18004(&enter, 0, 0); }, 18004,
                         BodyWriter().I32(0).I32(1).I32(2).Text("dg").Text("").Text("").I32(-1).Data()});
        RelayTarget relay = {"match.host", 7200, 0, 0};
        cases.push_back({"100", [relay](CMatchClient& c) { return c.Send100(&relay, 0, 0); }, 100,
                         BodyWriter().Text("match.host").U16(7200).I32(0).I32(0).Data()});
    }
    return cases;
}

TEST_F(MatchClientTest, SendersWriteWhatTheHallDecodes)
{
    ExpectSendsDecoded(client, hall, MatchSendCases());
    // The hall answers the relay message after it noted the target.
    EXPECT_EQ(sink.log.WaitFor("OnResultMatchClient(100"), "OnResultMatchClient(100,0,0,0,0)");
    // Fatal on purpose, since the next lines read the first element.
    ASSERT_EQ(hall.Relays().size(), 1u);
    EXPECT_EQ(hall.Relays()[0].address, "match.host");
    EXPECT_EQ(hall.Relays()[0].port, 7200);
}

// The sink hears of the sign-up whether or not it can be sent; the return value alone tells that
// it failed.
TEST_F(MatchClientTest, WithoutTheConnectionSignUpStillTellsTheSinkAndFails)
{
    hall.Latest()->Drop();
    ASSERT_EQ(sink.log.WaitFor("OnMatchClosed"), "OnMatchClosed(false,false)");
    EXPECT_FALSE(client.SignUp(60));
    EXPECT_EQ(sink.log.WaitFor("OnSignUp"), "OnSignUp(60)");
    ExpectSendsRefused(client, MatchSendCases());
}

}  // namespace
