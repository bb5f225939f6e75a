// Tests of the game client's link to the lobby against a test hall in the lobby's place.
#include "LinkFixture.h"
#include "tools/fixtures/WinTestApp.h"
#include "parvio/Client.h"
#include "parvio/NetSink.h"
#include "parvio/TableLink.h"
#include "foundation/indir/IndirConnect.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/PlayerRecords.h"
#include "tools/hallsim/SimBody.h"

#include <atomic>

namespace {

// The table window in the link's view: records each operation and whether it ran on the UI thread.
class TableStandIn : public CWnd, public ITableLink {
public:
    // The thread is noted when the operation runs, since it could not be found out afterwards.
    struct Call {
        std::string name;
        bool onUiThread;
    };

    // The link hands its calls over through this window, so the window must exist before the link
    // can deliver anything.
    HWND GetLinkWindow() override { return m_hWnd; }
    // This is the number the client announces to the hall once it is connected.
    int32_t GetMatchId() override { return 4321; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A call handed over by the link travels in wParam and is run here, which puts the table's
        // operations on the thread that owns the window.
        if (message == WM_LINK_CALL)
            return RunLinkCall(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }

    void OnGameMsg(const RelayBlob& r) override
    {
        // These five bytes make the table fail with a thrown int, which is no std::exception, so a
        // handler for that type alone would miss it.
        if (r.length == 5 && std::memcmp(r.data, "THROW", 5) == 0)
            throw 1;
        // The string is built from the length, because the relayed bytes need not end in a zero.
        Add("18002:" + std::string(reinterpret_cast<const char*>(r.data), static_cast<size_t>(r.length)));
    }
    void OnChat(const ChatRecord& r) override { Add("18003:" + std::string(r.context)); }
    void OnChangeSeatInGame(const SeatChangeInGame& r) override { Add("18010:" + std::to_string(r.count)); }
    void OnPlayerList(PlayerListBatch& b) override
    {
        // Index 12 is read whatever the count says, so a test that expects a name here has to push
        // thirteen players.
        Add("18022:" + std::to_string(b.count) + ":" + b.players[12].base.nickname);
    }
    void OnMatchStartMsg(int32_t m, int32_t s) override { Add("18040:" + std::to_string(m) + "," + std::to_string(s)); }
    void OnMatchStepMsg(const MatchStep& r) override { Add("18041:" + std::string(r.text5)); }
    void OnGameResultMsg(const GameResult& r) override { Add("18060:" + std::to_string(r.colour)); }
    void OnRankMsg(const RankList& r) override { Add("18103:" + std::to_string(r.count)); }
    void OnBonusMsg(const MatchBonus& r) override { Add("18105:" + std::string(r.greet)); }
    void OnGsPlayerLeaveMsg(const MatchLeave& r) override { Add("18106:" + std::to_string(r.matchid)); }
    void OnMatchData(const MatchParams& r) override { Add("18110:" + std::string(r.text)); }
    void OnSignUpNumMsg(int32_t n) override { Add("20003:" + std::to_string(n)); }
    void OnEndGameMsg(int32_t v) override { Add("20004:" + std::to_string(v)); }
    void OnBeKickedMsg(const BeKickedRecord& r) override { Add("20008:" + std::to_string(r.type)); }
    void OnUpdateInfoMsg(const ShellRoomInfo& r) override { Add("20009:" + std::string(r.title)); }
    void OnMatchInitMsg(const MatchInit& r) override { Add("20010:" + std::string(r.waitmatch)); }
    void ShowTableMessage(const char* text, int type) override
    {
        Add("box:" + std::string(text) + ":" + std::to_string(type));
    }
    // A lost lobby is kept out of the list of calls and sets a flag of its own, for which a test
    // can wait.
    void NotifyLobbyLost(bool, bool) override { m_lobbyLost = true; }

    std::vector<Call> Calls()
    {
        // Callers get a copy made under the lock, so they can walk through it while further calls
        // are added.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    size_t CallCount() { return Calls().size(); }
    std::atomic<bool> m_lobbyLost{false};

private:
    void Add(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back({name, IsUiThread()});
    }
    std::mutex m_lock;
    std::vector<Call> m_calls;
};

// A real connection over the loopback address runs between the client and a simulated hall, so
// frames pass through the actual sending, receiving and handing over to the table.
class ClientLinkTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        LogInit("parviolink", 1, LOG_DEBUG, &m_lines);
        m_keys = InstallTestKeys();
        m_hall = std::make_unique<hallsim::HallSim>(m_keys);
        ASSERT_TRUE(m_hall->Start());
        ASSERT_TRUE(m_table.Create(nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        m_pool.reset(CreateIndirPool());
        ASSERT_TRUE(m_pool);
        m_pool->SetSink(&m_sink, 30);
        // The sink learns its table before the pool starts, so no event can find it without one.
        m_sink.m_maindlg = &m_table;
        ASSERT_TRUE(m_pool->Start(0, 0, 1));
        IIndirConnect* link = m_pool->Connect("127.0.0.1", m_hall->Port(), false);
        ASSERT_TRUE(link);
        m_client = std::make_unique<CClient>(link);
        m_client->m_sink = &m_sink;
        m_sink.m_client = m_client.get();
        // The callback is set last, when client and sink already point to each other, because
        // events can reach the client from then on.
        ASSERT_TRUE(link->SetCallback(m_client.get()));
        m_link = m_hall->WaitLink(0, kWaitMs);
        ASSERT_TRUE(m_link);
        // Tests begin after the hall has received the client's first frame, the match id, so they
        // can push and send at once.
        ASSERT_TRUE(PumpUntil([&] { return m_link->CountOf(20001) == 1; }, kWaitMs));
    }
    void TearDown() override
    {
        // The sink lets go of the table first. Then the pool is stopped, and after that the client
        // is freed, so no running network thread can still call into it.
        m_sink.m_maindlg = nullptr;
        if (m_pool)
            m_pool->Stop();
        m_client.reset();
        m_pool.reset();
        m_hall.reset();
        m_table.DestroyWindow();
        // The settings belong to the whole process, so they are put back to null for the tests
        // that follow.
        SetDeploymentSettings(nullptr);
        LogClose();
    }

    void Push(int id, const std::vector<uint8_t>& body)
    {
        m_link->SendFrame(id, body.data(), static_cast<int>(body.size()));
    }
    bool WaitCalls(size_t count)
    {
        // Pumping matters here: the calls run on this thread, and a plain wait would keep them
        // from ever arriving.
        return PumpUntil([&] { return m_table.CallCount() >= count; }, kWaitMs);
    }

    LogLines m_lines;
    hallsim::SimKeys m_keys;
    std::unique_ptr<hallsim::HallSim> m_hall;
    TableStandIn m_table;
    CNetSink m_sink;
    std::unique_ptr<IIndirPool> m_pool;
    std::unique_ptr<CClient> m_client;
    hallsim::SimLink* m_link = nullptr;
};

TEST_F(ClientLinkTest, AnnouncesTheMatchIdOnConnect)
{
    hallsim::Frame frame;
    // The body is a single number; Done shows that nothing follows it.
    ASSERT_TRUE(m_link->WaitFrame(20001, kWaitMs, &frame));
    hallsim::BodyReader reader(frame.body);
    EXPECT_EQ(reader.I32(), 4321);
    EXPECT_TRUE(reader.Done());
    EXPECT_TRUE(m_lines.Contains("CClient::OnConnect flag = 1 "));
    EXPECT_TRUE(m_lines.Contains("CClient::OnConnect  SendMatchIDMSG"));
}

TEST_F(ClientLinkTest, EachOfTheSixteenIdsReachesTheTableOnTheUiThread)
{
    using hallsim::BodyWriter;
    // The relay body is the match id, the number of bytes and then the bytes themselves, here
    // three.
    Push(18002, BodyWriter().I32(4321).I32(3).Bytes("abc", 3).Data());
    ChatRecord chat{};
    std::strcpy(chat.context, "hello");
    Push(18003, Body(Serialize18003, chat));
    SeatChangeInGame seats{};
    seats.count = 2;
    Push(18010, Body(Serialize18010, seats));
    BodyWriter players;
    // Three numbers come before the count of 13, then the records follow. They are named p0 to
    // p12, so "p12" in the result shows that the last record was read at its right place.
    players.I32(4321).I32(1).I32(1).I32(13);
    for (int i = 0; i < 13; ++i) {
        RoomPlayer player;
        std::snprintf(player.base.nickname, sizeof player.base.nickname, "p%d", i);
        const std::vector<uint8_t> body = Body(SerializeRoomPlayer, player);
        players.Bytes(body.data(), body.size());
    }
    Push(18022, players.Data());
    Push(18040, Body(Serialize18040, MatchStart{4321, 77}));
    MatchStep step{};
    std::strcpy(step.text5, "five");
    Push(18041, Body(Serialize18041, step));
    GameResult result{};
    result.colour = 9;
    Push(18060, Body(Serialize18060, result));
    RankList rank;
    Clear18103Record(rank);
    rank.count = 2;
    Push(18103, Body(Serialize18103, rank));
    MatchBonus bonus{};
    std::strcpy(bonus.greet, "greet");
    Push(18105, Body(Serialize18105, bonus));
    MatchLeave leave{};
    leave.matchid = 4321;
    Push(18106, Body(Serialize18106, leave));
    MatchParams params{};
    std::strcpy(params.text, "champion");
    Push(18110, Body(Serialize18110, params));
    Push(20003, BodyWriter().I32(12).Data());
    Push(20004, BodyWriter().I32(4321).Data());
    // The kind is the fourth number, 98031, and the table prints just that; a reader one field off
    // would print 2 instead.
    Push(20008, BodyWriter().I32(4321).I32(1).I32(2).I32(98031).Data());
    ShellRoomInfo info{};
    std::strcpy(info.title, "title");
    Push(20009, Body(Serialize20009, info));
    MatchInit init{};
    // A text of 31 characters gets through whole, while the next test has one of 32 dropped.
    std::strcpy(init.waitmatch, std::string(31, 'w').c_str());
    Push(20010, Body(Serialize20010, init));

    // One call is expected for each frame. The names are compared as a list, so the order in which
    // the hall sent the frames has to be kept as well.
    ASSERT_TRUE(WaitCalls(16));
    std::vector<std::string> names;
    for (const auto& call : m_table.Calls()) {
        names.push_back(call.name);
        EXPECT_TRUE(call.onUiThread) << call.name;
    }
    EXPECT_EQ(
        names,
        (std::vector<std::string>{"18002:abc", "18003:hello", "18010:2", "18022:13:p12", "18040:4321,77", "18041:five",
                                  "18060:9", "18103:2", "18105:greet", "18106:4321", "18110:champion", "20003:12",
                                  "20004:4321", "20008:98031", "20009:title", "20010:" + std::string(31, 'w')}));
}

TEST_F(ClientLinkTest, MalformedBodiesAreDroppedWithTheirCatchTextAndTheLinkStays)
{
    using hallsim::BodyWriter;
    // The bodies fail in different ways: a count of 14 with no records, a negative count, three
    // bytes where a number needs four, texts too long or too few, and a missing second number. The
    // last is well formed, but the table throws while handling it.
    const struct {
        int id;
        std::vector<uint8_t> body;
        const char* text;
    } cases[] = {
        {18022, BodyWriter().I32(1).I32(1).I32(1).I32(14).Data(), "CClient::OnMsg OnPlayerList catch"},
        {18022, BodyWriter().I32(1).I32(1).I32(1).I32(-1).Data(), "CClient::OnMsg OnPlayerList catch"},
        {20004, BodyWriter().I16(1).I8(2).Data(), "CClient::OnMsg OnEndGameMsg catch"},
        {20010, BodyWriter().I32(1).I32(2).I32(3).Text(std::string(32, 'w')).Data(),
         "CClient::OnMsg OnMatchInitMsg catch"},
        {20010, BodyWriter().I32(1).I32(2).I32(3).Text("w").Text("n").Data(), "CClient::OnMsg OnMatchInitMsg catch"},
        {18040, BodyWriter().I32(1).Data(), "CClient::OnMsg OnMatchStartMsg catch"},
        {18002, BodyWriter().I32(1).I32(5).Bytes("THROW", 5).Data(), "CClient::OnMsg OnGameMsg catch"},
    };
    for (const auto& c : cases)
        Push(c.id, c.body);
    // The client sends these two ids itself and does not expect them from the hall, so each is
    // logged as unknown.
    Push(20001, BodyWriter().I32(1).Data());
    Push(20011, BodyWriter().I32(1).I32(2).I32(3).Data());
    // One good frame ends the row. Frames are handled in order, so once it arrives the others are
    // done with and the log counts below are final.
    Push(20003, BodyWriter().I32(5).Data());
    ASSERT_TRUE(WaitCalls(1));
    // Being the first call recorded, it also shows that none of the dropped bodies reached the
    // table.
    EXPECT_EQ(m_table.Calls()[0].name, "20003:5");
    EXPECT_EQ(m_lines.Count("CClient::OnMsg OnPlayerList catch"), 2);
    EXPECT_EQ(m_lines.Count("CClient::OnMsg OnMatchInitMsg catch"), 2);
    for (const char* text : {"CClient::OnMsg OnEndGameMsg catch", "CClient::OnMsg OnMatchStartMsg catch",
                             "CClient::OnMsg OnGameMsg catch"})
        EXPECT_EQ(m_lines.Count(text), 1) << text;
    EXPECT_EQ(m_lines.Count("CClient::OnMsg recv unknow msg"), 2);
    EXPECT_FALSE(m_link->IsClosed());
}

TEST_F(ClientLinkTest, SendersWriteTheirIdsAndALostLinkIsReported)
{
    RelayBlob blob{};
    blob.matchid = 4321;
    blob.length = 2;
    ChatRecord chat{};
    const FiveIntRecord act{4321, 1, 2, 0, 4};
    const ThreeIntRecord kick{4321, 3, 1};
    const int32_t bank[2] = {4321, 99};
    MatchParams params{};
    EXPECT_TRUE(m_client->SendGameMsg(&blob));
    EXPECT_TRUE(m_client->SendPlayerActMsg(&act));
    EXPECT_TRUE(m_client->SendChatMsg(&chat));
    EXPECT_TRUE(m_client->SendEndGameMsg(4321));
    EXPECT_TRUE(m_client->SendKickMsg(&kick));
    EXPECT_TRUE(m_client->SendMsg20012(bank));
    EXPECT_TRUE(m_client->SendMsgMatchData(&params));
    // The ids stand in the order of the senders above: game, player action, chat, end of game,
    // kick, 20012 and match data.
    for (int id : {18002, 18070, 18003, 20004, 20011, 20012, 18110})
        EXPECT_TRUE(m_link->WaitFrame(id, kWaitMs)) << id;
    hallsim::Frame frame;
    // The same frame is asked for a second time, now with its body; waiting for a frame does not
    // use it up.
    ASSERT_TRUE(m_link->WaitFrame(20011, kWaitMs, &frame));
    hallsim::BodyReader reader(frame.body);
    EXPECT_EQ(reader.I32(), 4321);
    EXPECT_EQ(reader.I32(), 3);
    EXPECT_EQ(reader.I32(), 1);
    ASSERT_TRUE(m_link->WaitFrame(20004, kWaitMs, &frame));
    // The end of the game carries one 32-bit number, the match id, and nothing else.
    EXPECT_EQ(frame.body.size(), 4u);

    m_link->Drop();
    // The test waits for the flag and not for a call, then expects the message box to be recorded
    // already, so the box has to be shown before the loss is passed on.
    ASSERT_TRUE(PumpUntil([&] { return m_table.m_lobbyLost.load(); }, kWaitMs));
    ASSERT_EQ(m_table.CallCount(), 1u);
    EXPECT_EQ(m_table.Calls()[0].name, "box:\r失去连接!:3");
    EXPECT_TRUE(m_lines.Contains("CClient::OnClose bactive = 0,reconnect = 0"));
    // After the loss a sender returns false and logs the failure, so callers have to look at the
    // result.
    EXPECT_FALSE(m_client->SendEndGameMsg(4321));
    EXPECT_TRUE(m_lines.Contains("client消息发送失败 m_link = 0"));
}

}  // namespace
