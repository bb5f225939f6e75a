// The coin server client against the test hall: records, the item tables, messages, senders.
#include "ClientFixture.h"
#include "RecordingSinks.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/CoinServer.h"
#include "tools/testkit/EventDeadline.h"

namespace {

using hallsim::BodyWriter;
using hallsim::HallKind;
using hallsim::HallRole;

// Appends one shop item in the order the client reads its fields. Only the ids and the name vary;
// the rest is fixed filler that a test can look for after decoding, such as "tip" in tiptext and
// the closing 13 in ext3.
BodyWriter& Prop(BodyWriter& body, int32_t itemid, int32_t propareaid, const std::string& name)
{
    body.I32(itemid).I32(propareaid).I32(3).I32(4).I32(5).I32(6).I32(7).Text(name).Text("desc").I32(1).I32(2).I32(3);
    body.Text("gain").I32(8).Text("extra").I32(9).I32(10).Text("gd").Text("ed").I32(11).I32(12).Text("tip").I32(13);
    return body;
}

// Builds one 28104 body: batch number, number of batches, item count, then items with consecutive
// ids, all with propareaid 1. Batch(3, 3, 21, 4) is the last of three batches and holds item21 to
// item24.
std::vector<uint8_t> Batch(int32_t serialid, int32_t serialcnt, int32_t firstId, int32_t count)
{
    BodyWriter body;
    body.I32(serialid).I32(serialcnt).I32(count);
    for (int32_t i = 0; i < count; ++i)
        Prop(body, firstId + i, 1, "item" + std::to_string(firstId + i));
    return body.Data();
}

// Appends one bag record. The tests pass different values for areaid and propareaid, so a lookup
// shows which of the two went into the key.
BodyWriter& Bag(BodyWriter& body, int32_t areaid, int32_t propid, int32_t propareaid)
{
    body.I32(9).I32(areaid).I32(propid).I32(propareaid);
    for (int32_t value = 5; value <= 11; ++value)
        body.I32(value);
    return body;
}

class CoinServerTest : public ClientTest {
protected:
    void SetUp() override
    {
        // Both tables are globals that outlive a test, so leftovers would spoil the size checks of
        // the next one.
        g_mallprop.Clear();
        g_mybag.Clear();
        // The sink must be set before connecting: ConnectToHall waits for its OnConnect call and
        // then clears the log, so each test body starts with an empty sink log.
        client.SetSink(&sink);
        client.SetPoster(&poster);
        ASSERT_NO_FATAL_FAILURE(ConnectToHall(client, hall, sink.log, "OnConnect(true)"));
    }
    void TearDown() override
    {
        // The client, sinks and hall are destroyed before the base destructor runs, so the pool
        // has to stop here or a call-back could reach a dead object.
        StopPool();
        g_mallprop.Clear();
        g_mybag.Clear();
    }

    // Pushes a message, then a marker (a stock list, which the server sends of itself), and
    // returns what the poster got before the marker.
    std::vector<std::string> Deliver(int id, const std::vector<uint8_t>& body)
    {
        // The marker is a list of one record ending in 99, which no stock list under test repeats.
        // Because messages are handled in order, an empty result means the message posted nothing,
        // and no test has to sit out a timeout to learn that.
        return CallsBeforeMarker(hall, poster.log, id, body, 28214, Ints({1, 0, 0, 0, 99}), "Send(136,true,1,99)");
    }
    // The requests whose answers the tests deliver.
    void AskShop() { ASSERT_TRUE(client.Send28103(1, 0, 0)); }
    void AskBag()
    {
        // A zeroed request is enough: what matters to the tests is that the client now expects a
        // bag list.
        BagRequest request = {};
        ASSERT_TRUE(client.Send28207(&request, 0, 0));
    }

    // Built from the keys the base constructor has already filled and put into the deployment
    // settings, so hall and client share them.
    HallRole hall{HallKind::Coin, keys};
    RecordingCoinSink sink;
    RecordingPoster poster;
    CCoinServer client;
};

TEST_F(CoinServerTest, ResultsAndRecordsReachTheMainWindow)
{
    CoinRequest28208 buy = {};
    ASSERT_TRUE(client.Send28208(&buy, 0, 0));
    // A result travels as message 6 and names the request it answers. Distinct numbers show what
    // is passed on: after code 5, the values 1 and 5 reach the window, while 2, 3 and 4 do not.
    EXPECT_EQ(Deliver(6, hallsim::ResultBody(28208, 5, 1, 2, 3, 4, 5, "失败")),
              std::vector<std::string>{"Send(133,true,28208,5,1,5,'失败')"});

    BodyWriter base;
    base.I32(3).I32(4).Text("acc").Text("nick").I8(0);
    for (int32_t value : {1, 2, 8, 0, 9, 10, 11, 12})
        base.I32(value);
    // Player records go to the sink and not to the poster, so the test waits on the sink's log
    // instead of using Deliver.
    hall.Push(10, base.Data());
    EXPECT_EQ(sink.log.WaitFor("OnPlayerBaseInfo"), "OnPlayerBaseInfo(3,4,'acc',8,9,10)");

    BodyWriter game;
    game.I32(3).I32(4);
    for (int32_t value = 1; value <= 17; ++value)
        game.I32(value);
    hall.Push(12, game.Data());
    // The body's numbers run from 1 to 17 after the ids, so the 0 in this call is not one of them.
    EXPECT_EQ(sink.log.WaitFor("OnPlayerGameinfo"), "OnPlayerGameinfo(3,4,1,0,14,15)");

    // A count of 2, then two records of four numbers, 1 to 4 and 5 to 8. The post carries the
    // count and the last number of the last record.
    BodyWriter stock;
    stock.I32(2).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6).I32(7).I32(8);
    EXPECT_EQ(Deliver(28214, stock.Data()), std::vector<std::string>{"Send(136,true,2,8)"});
    EXPECT_TRUE(Deliver(28208, BodyWriter().I32(1).I32(2).Text("d").Text("t").I32(3).I32(4).Data()).empty());

    lines.Clear();
    EXPECT_TRUE(Deliver(28999, Ints({1})).empty());
    EXPECT_TRUE(lines.Contains("[ERROR] 未处理的消息, pid = 28999"));
    // Two int32 values make 8 bytes, too short for a result. The decoding error is caught and
    // logged, and the link must survive it.
    EXPECT_TRUE(Deliver(6, Ints({1, 2})).empty());
    EXPECT_TRUE(lines.Contains("[ERROR] CCoinServer::OnMsg catch error, pid = 6, len = 8"));
    EXPECT_FALSE(hall.Latest()->IsClosed());
}

// A result goes to the main window only as the answer to a request of its pid, once.
TEST_F(CoinServerTest, ResultsAnswerOnlyTheirRequests)
{
    CoinRequest28209 use = {};
    ThreeIntRecord draw = {};
    LobbyRequest25060 rename = {};
    const struct {
        int32_t pid;
        std::function<bool()> ask;
    } cases[] = {
        {28209, [&] { return client.Send28209(&use, 0, 0); }},
        {28217, [&] { return client.Send28217(&draw, 0, 0); }},
        {25060, [&] { return client.Send25060(&rename, 0, 0); }},
    };
    // Each pid goes through three steps: refused before the request, delivered once after it,
    // refused again because the first answer used the request up.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        const std::vector<uint8_t> result = hallsim::ResultBody(c.pid, 0, 1);
        lines.Clear();
        EXPECT_TRUE(Deliver(6, result).empty());
        EXPECT_TRUE(lines.Contains("CCoinServer::OnMsg 未请求的结果, pid = " + std::to_string(c.pid)));
        ASSERT_TRUE(c.ask());
        EXPECT_EQ(Deliver(6, result).size(), 1u);
        EXPECT_TRUE(Deliver(6, result).empty());
    }
    EXPECT_TRUE(Deliver(6, hallsim::ResultBody(28217, 0, 1)).empty()) << "another request's pid";
}

// An account record is taken only for the signed-in player's ids: one of another player changes
// nothing, not even the record the sink would get.
TEST_F(CoinServerTest, AccountReplyUpdatesOnlyTheSignedInPlayer)
{
    // The body has numberid before areaid, the reverse of the parameters. Each round of the loop
    // writes one element of three arrays, so the second round gives 200, -2, 2000 and coin2
    // becomes 200; the third puts 3000 in bankcoin3.
    const auto account = [](int32_t areaid, int32_t numberid) {
        BodyWriter body;
        body.I32(numberid).I32(areaid).Text("dg");
        for (int32_t i = 1; i <= 3; ++i)
            body.I32(100 * i).I32(-i).I32(1000 * i);
        body.I32(30).I32(20).I32(2);  // memberdays, memberleftdays, identity
        return body.Data();
    };
    // The last case has equal ids on both sides, yet is refused: zero ids mean nobody is signed in
    // and must not count as a match.
    const struct {
        const char* name;
        int32_t areaid, numberid;  // the signed-in player's
        int32_t recordArea, recordNumber;
        bool taken;
    } cases[] = {
        {"the signed-in ids", 3, 4, 3, 4, true},       {"another number", 3, 5, 3, 4, false},
        {"another area", 2, 4, 3, 4, false},           {"no ids yet", 0, 0, 3, 4, false},
        {"no ids yet, none named", 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoomPlayer me;
        // The account and the experience are not in the reply. Seeing 'me' and 77 in the sink's
        // calls shows that the reply is merged into the player's own record; coin2 = 1 is the
        // value a refused reply must leave alone.
        std::strcpy(me.base.account, "me");
        me.value.experience = 77;
        me.value.coin2 = 1;
        me.areaid = c.areaid;
        me.numberid = c.numberid;
        g_localPlayer.SetSelf(me);
        sink.log.Clear();
        EXPECT_TRUE(Deliver(28201, account(c.recordArea, c.recordNumber)).empty());
        const RoomPlayer self = g_localPlayer.GetSelf();
        if (c.taken) {
            EXPECT_EQ(sink.log.Calls(),
                      (std::vector<std::string>{"OnPlayerBaseInfo(3,4,'me',2,20,30)",
                                                "OnPlayerValue(3,4,100,200,300,3000,77)"}));
            EXPECT_EQ(self.value.coin2, 200);
            EXPECT_EQ(self.value.bankcoin3, 3000);
            EXPECT_EQ(self.base.memberdays, 30);
        } else {
            EXPECT_TRUE(sink.log.Calls().empty());
            EXPECT_EQ(self.value.coin2, 1);
            EXPECT_EQ(self.base.memberdays, 0);
        }
    }
    // The local player is global too; later tests must not find these ids in it.
    g_localPlayer.SetSelf(RoomPlayer());
}

// A list asked for arrives in batches; the table takes it whole at its last batch.
TEST_F(CoinServerTest, ShopBatchesFillTheTableAndTheLastOneTellsTheMainWindow)
{
    AskShop();
    EXPECT_TRUE(Deliver(28104, Batch(1, 3, 1, 10)).empty());
    EXPECT_TRUE(Deliver(28104, Batch(2, 3, 11, 10)).empty());
    EXPECT_EQ(g_mallprop.Size(), 0u) << "the mall never sees half a list";
    // The post carries the size of the whole list, 10 + 10 + 4 = 24, not that of the last batch.
    EXPECT_EQ(Deliver(28104, Batch(3, 3, 21, 4)), std::vector<std::string>{"Send(132,true,24)"});
    PropInfo item;
    ASSERT_TRUE(g_mallprop.Get(MakePropKey(24, 1), &item));
    EXPECT_STREQ(item.name, "item24");
    EXPECT_STREQ(item.tiptext, "tip");
    EXPECT_EQ(item.ext3, 13);

    lines.Clear();
    EXPECT_TRUE(Deliver(28104, Batch(4, 3, 50, 2)).empty());
    EXPECT_TRUE(lines.Contains("[ERROR] CCoinServer::OnMsg 接受的商城道具信息超过数量! serialid = 4, serialcnt = 3"));
    EXPECT_EQ(g_mallprop.Size(), 24u);

    // A short batch that is not the last stores only its items; a count above 10 is cut. The new
    // list replaces the last one.
    AskShop();
    EXPECT_TRUE(Deliver(28104, Batch(1, 2, 100, 2)).empty());
    BodyWriter many;
    // The body claims 12 items but holds 10, the most a batch may have. The 12 posted below is the
    // sum of both batches, 2 + 10, and not this claimed count.
    many.I32(2).I32(2).I32(12);
    for (int32_t i = 0; i < 10; ++i)
        Prop(many, 200 + i, 1, "x");
    EXPECT_EQ(Deliver(28104, many.Data()), std::vector<std::string>{"Send(132,true,12)"});
    // No blank entry may be stored for the places the short first batch left unfilled.
    EXPECT_FALSE(g_mallprop.Get(MakePropKey(0, 0), &item));
    EXPECT_FALSE(g_mallprop.Get(MakePropKey(24, 1), &item));
}

// Lists nobody asked for, batches of another list, and lists longer than a shop can be: none
// reaches the table or the mall, and the link stays.
TEST_F(CoinServerTest, ShopBatchesAreTakenOnlyForTheListAnnounced)
{
    // The unasked case must stay first, while the client has not yet requested a list. In the
    // second case the total changes from 3 to 4, which ends the list, so even the fitting batch 3
    // of 3 is refused afterwards.
    const struct {
        const char* name;
        bool asked;
        std::vector<std::vector<uint8_t>> batches;
    } cases[] = {
        {"nobody asked", false, {Batch(1, 1, 1, 3)}},
        {"a batch of another list", true, {Batch(1, 3, 1, 10), Batch(2, 4, 11, 10), Batch(3, 3, 21, 1)}},
        {"a batch out of turn", true, {Batch(1, 3, 1, 10), Batch(3, 3, 21, 1)}},
        {"a list without its first batch", true, {Batch(2, 2, 1, 10)}},
        {"more batches than a shop has", true, {Batch(1, CCoinServer::kMaxShopBatches + 1, 1, 10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asked)
            AskShop();
        for (const std::vector<uint8_t>& batch : c.batches)
            EXPECT_TRUE(Deliver(28104, batch).empty());
        EXPECT_EQ(g_mallprop.Size(), 0u);
    }
    // After the list of a request, the server's endless batches go nowhere.
    AskShop();
    EXPECT_EQ(Deliver(28104, Batch(1, 1, 1, 2)), std::vector<std::string>{"Send(132,true,2)"});
    poster.log.Clear();
    // Each push is a complete list of one batch, so only the missing request keeps it out.
    for (int32_t batch = 1; batch <= 300; ++batch)
        hall.Push(28104, Batch(1, 1, batch * 10, 10));
    EXPECT_TRUE(Deliver(28104, Batch(1, 1, 5000, 10)).empty());
    // Deliver clears the poster's log before its own push, so the unchanged size is what shows
    // that the 300 batches were dropped.
    EXPECT_EQ(g_mallprop.Size(), 2u);
    EXPECT_FALSE(hall.Latest()->IsClosed());
}

// A 28216 message needs no request, but it may only update an item the shop already has: id 8 is
// logged and dropped, id 7 is replaced and posted.
TEST_F(CoinServerTest, SingleItemsReplaceOnlyKnownShopItems)
{
    AskShop();
    Deliver(28104, Batch(1, 1, 7, 1));
    BodyWriter unknown;
    unknown.I32(1).I32(8);
    Prop(unknown, 8, 1, "new");
    lines.Clear();
    EXPECT_TRUE(Deliver(28216, unknown.Data()).empty());
    EXPECT_TRUE(lines.Contains("[ERROR] CCoinServer::OnMsg() PID_PROPINFO 商城无此道具 propid = 8, propareaid = 1"));
    EXPECT_EQ(g_mallprop.Size(), 1u);

    BodyWriter known;
    known.I32(1).I32(7);
    Prop(known, 7, 1, "renamed");
    EXPECT_EQ(Deliver(28216, known.Data()), std::vector<std::string>{"Send(148,7,1)"});
    PropInfo item;
    ASSERT_TRUE(g_mallprop.Get(MakePropKey(7, 1), &item));
    EXPECT_STREQ(item.name, "renamed");
}

// Bag lists need a request, as shop lists do, while a single item (28218) is taken unasked and
// added to the table.
TEST_F(CoinServerTest, BagListsAndBagItems)
{
    BodyWriter two;
    two.I32(0).I32(0).I32(2);
    Bag(two, 3, 70, 9);
    Bag(two, 3, 71, 9);
    EXPECT_TRUE(Deliver(28207, two.Data()).empty()) << "nobody asked";
    AskBag();
    EXPECT_EQ(Deliver(28207, two.Data()), std::vector<std::string>{"Send(134,true,2)"});
    BagProp prop;
    EXPECT_TRUE(g_mybag.Get(MakePropKey(70, 3), &prop));  // a list keys by areaid

    BodyWriter one;
    one.I32(0).I32(0);
    Bag(one, 3, 72, 9);
    EXPECT_EQ(Deliver(28218, one.Data()), std::vector<std::string>{"Send(149,72,9)"});
    EXPECT_TRUE(g_mybag.Get(MakePropKey(72, 9), &prop));  // a single item by propareaid

    AskBag();
    // An empty list is still an answer: it is posted with count 0 and replaces the table, removing
    // the single item as well.
    EXPECT_EQ(Deliver(28207, Ints({0, 0, 0})), std::vector<std::string>{"Send(134,true,0)"});
    EXPECT_EQ(g_mybag.Size(), 0u);
}

TEST(PropKeyTest, LowHalfIsSignExtended)
{
    EXPECT_EQ(MakePropKey(7, 1), 0x0000000100000007ull);
    EXPECT_EQ(MakePropKey(0, -1), 0xFFFFFFFF00000000ull);
    // The id -2 widens to 64 bits with all upper bits set, so the area 5 disappears in the
    // combined key. Negative ids therefore give the same key for every area.
    EXPECT_EQ(MakePropKey(-2, 5), 0xFFFFFFFFFFFFFFFEull);
}

using CoinSendCase = ClientSendCase<CCoinServer>;

// Pairs every sender with its expected body. Fields mostly hold different values, so that two
// swapped fields show up. The lambdas copy their record, since the local one is gone when they
// run.
std::vector<CoinSendCase> CoinSendCases()
{
    std::vector<CoinSendCase> cases;
    // The bytes show that integers travel with the lowest byte first.
    cases.push_back(
        {"28103", [](CCoinServer& c) { return c.Send28103(0x01020304, 0, 0); }, 28103, {0x04, 0x03, 0x02, 0x01}});
    {
        // The record holds three arrays, but the wire takes one element of each in turn: 1, 4, 7,
        // then 2, 5, 8, then 3, 6, 9.
        PlayerAccountRecord r = {6, 5, "dg", {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 10, 11, 12};
        cases.push_back({"28201", [r](CCoinServer& c) { return c.Send28201(&r, 0, 0); }, 28201,
                         BodyWriter()
                             .I32(6)
                             .I32(5)
                             .Text("dg")
                             .I32(1)
                             .I32(4)
                             .I32(7)
                             .I32(2)
                             .I32(5)
                             .I32(8)
                             .I32(3)
                             .I32(6)
                             .I32(9)
                             .I32(10)
                             .I32(11)
                             .I32(12)
                             .Data()});
    }
    {
        static BagRequest r;
        // Being static, the record keeps its values between calls of this function, so it is reset
        // before use.
        r = {};
        r.areaid = 5;
        r.numberid = 6;
        cases.push_back({"28207", [](CCoinServer& c) { return c.Send28207(&r, 0, 0); }, 28207, Ints({5, 6, 0})});
    }
    {
        CoinRequest28208 r = {1, 2, "dg", "t", 3, 4};
        cases.push_back({"28208", [r](CCoinServer& c) { return c.Send28208(&r, 0, 0); }, 28208,
                         BodyWriter().I32(1).I32(2).Text("dg").Text("t").I32(3).I32(4).Data()});
    }
    {
        CoinRequest28209 r = {{1, 2, 3, 4}, "dg", "t", 5, 6};
        // 28209 and 28210 share record and layout; only the message id differs.
        std::vector<uint8_t> body = BodyWriter().I32(1).I32(2).I32(3).I32(4).Text("dg").Text("t").I32(5).I32(6).Data();
        cases.push_back({"28209", [r](CCoinServer& c) { return c.Send28209(&r, 0, 0); }, 28209, body});
        cases.push_back({"28210", [r](CCoinServer& c) { return c.Send28210(&r, 0, 0); }, 28210, body});
    }
    {
        CoinRequest28211 r = {{1, 2, 3, 4}, "dg", "t", {5, 6, 7, 8}};
        cases.push_back(
            {"28211", [r](CCoinServer& c) { return c.Send28211(&r, 0, 0); }, 28211,
             BodyWriter().I32(1).I32(2).I32(3).I32(4).Text("dg").Text("t").I32(5).I32(6).I32(7).I32(8).Data()});
    }
    {
        LobbyRequest25060 r = {1, 2, "dg", "nick", 3, 4, 5, 6};
        // The 3 after the texts travels as 16 bits, unlike the other numbers.
        cases.push_back({"25060", [r](CCoinServer& c) { return c.Send25060(&r, 0, 0); }, 25060,
                         BodyWriter().I32(1).I32(2).Text("dg").Text("nick").I16(3).I32(4).I32(5).I32(6).Data()});
    }
    {
        FourIntRecord r = {1, 2, 3, 4};
        cases.push_back({"28215", [r](CCoinServer& c) { return c.Send28215(&r, 0, 0); }, 28215, Ints({1, 2, 3, 4})});
    }
    {
        ThreeIntRecord r = {1, 2, 0};
        cases.push_back({"28217", [r](CCoinServer& c) { return c.Send28217(&r, 0, 0); }, 28217, Ints({1, 2, 0})});
    }
    {
        RelayTarget r = {"coin.host", 9000, 0, 0};
        cases.push_back({"100", [r](CCoinServer& c) { return c.Send100(&r, 0, 0); }, 100,
                         BodyWriter().Text("coin.host").U16(9000).I32(0).I32(0).Data()});
    }
    return cases;
}

TEST_F(CoinServerTest, SendersWriteWhatTheHallDecodes)
{
    ExpectSendsDecoded(client, hall, CoinSendCases());
}

TEST_F(CoinServerTest, AfterTheCloseEverySenderFailsAndTheSinkIsNotTold)
{
    hall.Latest()->Drop();
    ASSERT_TRUE(LogWaitIdle(kEventDeadlineMs));
    // The close arrives on another thread, so the state is polled; the check after it gives the
    // verdict.
    WaitUntil([&] { return !client.HasConnection(); }, kEventDeadlineMs, 10);
    EXPECT_FALSE(client.HasConnection());
    ExpectSendsRefused(client, CoinSendCases());
    EXPECT_TRUE(lines.Contains("[INFO ] 大厅和货币服务断开连接, CCoinServer::OnClose, bactive = 0, reconnect = 0"));
    // SetUp cleared the connect call, so any entry here would come from the close.
    EXPECT_TRUE(sink.log.Calls().empty());
}

}  // namespace
