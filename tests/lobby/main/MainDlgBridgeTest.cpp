// The main window's connections and bridges: each bridge's id reaches the right server of the
// test hall; missing clients, null records, pending requests, the login hand-over.
#include "tools/fixtures/MainDlgFixture.h"

#include <functional>

#include "foundation/util/LocalPlayer.h"
#include "foundation/util/SystemInfo.h"
#include "lobby/clients/CoinServer.h"
#include "lobby/clients/LobbyClient.h"
#include "lobby/clients/Parvio.h"
#include "platform/win/MessageBox.h"

namespace {

// The fixture signs in a fixed player, area 7 and number 1234, because several bridges take these
// values from g_localPlayer rather than from the caller. Expected frame bodies below therefore
// begin with 7 and 1234, and a change here must be carried into them.
class MainDlgBridgeTest : public MainDlgTest {
protected:
    void SetUp() override
    {
        MainDlgTest::SetUp();
        RoomPlayer self;
        self.areaid = 7;
        self.numberid = 1234;
        std::strcpy(self.base.account, "player");
        std::strcpy(self.pwddigest, "0123456789abcdef0123456789abcdef");
        g_localPlayer.SetSelf(self);
    }
    void TearDown() override
    {
        MainDlgTest::TearDown();
        // g_localPlayer is global and outlives the test, so the default player is put back for
        // whichever test runs next.
        g_localPlayer.SetSelf(RoomPlayer());
    }

    // The main window with direct links to the lobby, coin and game roles of the hall.
    void OpenWithLinks()
    {
        // The roles start before any connect because the connects pass their ports. The helper has
        // to stay void: the ASSERT macros return without a value.
        ASSERT_TRUE(lobby.Start());
        ASSERT_TRUE(coin.Start());
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(Open());
        ASSERT_TRUE(dlg->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
        ASSERT_TRUE(dlg->ConnectCoinServer("127.0.0.1", coin.Port(), kLinkDirect));
        // The fixture owns the entry and ConnectGameServer gets a raw pointer, so it is a member
        // rather than a local of this helper.
        entry = MakeEntry(3, 55, "room");
        ASSERT_TRUE(dlg->ConnectGameServer("127.0.0.1", game.Port(), kLinkDirect, entry.get()));
        // A connect returns before its link is up; the events have to be pumped until all three
        // clients report that they are connected.
        ASSERT_TRUE(PumpUntil([&] {
            return dlg->GetLobbyClient()->IsConnected() && dlg->GetCoinClient()->IsConnected() &&
                dlg->GetGameClient()->IsConnected();
        }));
        // The game client is filed under 55, the same id as the entry, which the 18093 case later
        // passes to GetLotteryInfo.
        dlg->roomClients[55] = dlg->GetGameClient();
    }

    std::unique_ptr<MatchItem> entry;
};

// Overwrites the whole object with zero bytes, so it suits only plain records; a member that owns
// something would be wrecked. The login test relies on this when it compares records with memcmp.
template <typename Record> Record Zeroed()
{
    Record record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    return record;
}

struct BridgeCase {
    const char* name;
    // Performs one bridge call and tells whether the bridge reported success; a bridge that
    // answers the other way round is negated inside its lambda.
    std::function<bool(CMainDlg&)> send;
    hallsim::HallRole* role;
    int id;
};

// Each case counts the frames with its id on the expected role's link before and after the call. A
// frame that went to another server leaves that count alone, so the case fails when the wait runs
// out.
TEST_F(MainDlgBridgeTest, EachBridgeSendsItsIdOnItsLink)
{
    OpenWithLinks();
    auto r25050 = Zeroed<LobbyRequest25050>();
    auto r25060 = Zeroed<LobbyRequest25060>();
    auto text = Zeroed<TextRecord>();
    auto r25200 = Zeroed<LobbyRequest25200>();
    auto identity = Zeroed<IdentityInfo>();
    auto r25080 = Zeroed<LobbyRequest25080>();
    auto r25090 = Zeroed<LobbyRequest25090>();
    auto r25100 = Zeroed<LobbyRecord25100>();
    auto question = Zeroed<QuestionRecord>();
    auto r25040 = Zeroed<LobbyRequest25040>();
    auto r25181 = Zeroed<LobbyRequest25181>();
    auto r25182 = Zeroed<LobbyRequest25182>();
    auto r28208 = Zeroed<CoinRequest28208>();
    auto bag = std::make_unique<BagRequest>();
    std::memset(static_cast<void*>(bag.get()), 0, sizeof *bag);
    auto r28209 = Zeroed<CoinRequest28209>();
    auto r28211 = Zeroed<CoinRequest28211>();
    auto find = Zeroed<FindPlayerRecord>();
    const int32_t areaid = 7;
    auto four = Zeroed<FourIntRecord>();
    // The lambdas capture the records by reference, so the records are declared first and must
    // outlive the table. Id 25060 appears twice, once for the lobby and once for the coin server,
    // and 25200 goes to the game server although its sink otherwise uses the lobby. GetLotteryInfo
    // answers false when it has sent, hence the negation in the 18093 case.
    const std::vector<BridgeCase> cases = {
        {"25050", [&](CMainDlg& d) { return d.GetRegisterSink()->Send25050(&r25050); }, &lobby, 25050},
        {"25060", [&](CMainDlg& d) { return d.GetPersonalInfoSink()->Send25060(&r25060); }, &lobby, 25060},
        {"25201", [&](CMainDlg& d) { return d.GetPersonalInfoSink()->Send25201(&text); }, &lobby, 25201},
        {"25200", [&](CMainDlg& d) { return d.GetPersonalInfoSink()->Send25200(&r25200); }, &game, 25200},
        {"25070", [&](CMainDlg& d) { return d.GetIdentitySink()->Send25070(&identity); }, &lobby, 25070},
        {"25080", [&](CMainDlg& d) { return d.GetPasswordSink()->Send25080(&r25080); }, &lobby, 25080},
        {"25090", [&](CMainDlg& d) { return d.GetBankSink()->Send25090(&r25090); }, &lobby, 25090},
        {"25100", [&](CMainDlg& d) { return d.GetBankSink()->Send25100(&r25100); }, &lobby, 25100},
        {"25160", [&](CMainDlg& d) { return d.GetRecoverySink()->Send25160(&question); }, &lobby, 25160},
        {"25040", [&](CMainDlg& d) { return d.GetLobbyRequestSink()->SendLobbyRequest(&r25040); }, &lobby, 25040},
        {"25170", [&](CMainDlg& d) { return d.GetNoviceCardSink()->Send25170(&text); }, &lobby, 25170},
        {"25181", [&](CMainDlg& d) { return d.GetTransferSink()->Send25181(&r25181); }, &lobby, 25181},
        {"25182", [&](CMainDlg& d) { return d.GetTransferSink()->Send25182(&r25182); }, &lobby, 25182},
        {"28208", [&](CMainDlg& d) { return d.GetMallSink()->Send28208(&r28208); }, &coin, 28208},
        {"28207", [&](CMainDlg& d) { return d.GetMallSink()->Send28207(bag.get()); }, &coin, 28207},
        {"28209", [&](CMainDlg& d) { return d.GetMallSink()->Send28209(&r28209); }, &coin, 28209},
        {"28211", [&](CMainDlg& d) { return d.GetMallSink()->Send28211(&r28211); }, &coin, 28211},
        {"18091", [&](CMainDlg& d) { return d.GetMallSink()->Send18091(&find); }, &game, 18091},
        {"25060 coin", [&](CMainDlg& d) { return d.GetMallSink()->SendCoin25060(&r25060); }, &coin, 25060},
        {"28210", [&](CMainDlg& d) { return d.GetMallSink()->Send28210(&r28209); }, &coin, 28210},
        {"28103", [&](CMainDlg& d) { return d.GetMallSink()->Send28103(&areaid); }, &coin, 28103},
        {"28215", [&](CMainDlg& d) { return d.GetMallSink()->Send28215(&four); }, &coin, 28215},
        {"28217", [&](CMainDlg& d) { return d.GetMallSink()->Send28217(); }, &coin, 28217},
        {"18093", [&](CMainDlg& d) { return !d.GetLotterySink()->GetLotteryInfo(55); }, &game, 18093},
    };
    for (const BridgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        hallsim::SimLink* link = c.role->Latest();
        ASSERT_NE(link, nullptr);
        // Taken before the call, so that a frame with this id already on the link cannot satisfy
        // the wait.
        const int before = link->CountOf(c.id);
        EXPECT_TRUE(c.send(*dlg));
        EXPECT_TRUE(PumpUntil([&] { return link->CountOf(c.id) > before; }, kHallWaitMs));
    }
    // Send18091 writes into the caller's record: value9 started at 0 and is 1 once the request has
    // gone out.
    EXPECT_EQ(find.value9, 1);
    hallsim::Frame frame;
    // Send28217 takes no record, so its body is built from the local player: 7, then 1234, which
    // is 0x04D2 and travels low byte first as D2 04 00 00, then 0. The loop above has already seen
    // the frame arrive.
    ASSERT_TRUE(coin.WaitFor(28217, kHallWaitMs, &frame));
    EXPECT_EQ(frame.body, (std::vector<uint8_t>{7, 0, 0, 0, 0xD2, 4, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(game.WaitFor(18093, kHallWaitMs, &frame));
    // The same layout as 28217, but the third integer is the 55 given to GetLotteryInfo.
    EXPECT_EQ(frame.body, (std::vector<uint8_t>{7, 0, 0, 0, 0xD2, 4, 0, 0, 55, 0, 0, 0}));
}

// No client exists here, yet a null record is answered false and a real one true. The null check
// must therefore come before the check for a client.
TEST_F(MainDlgBridgeTest, BridgesRefuseNullRecordsAndAnswerTrueWithoutAClient)
{
    ASSERT_TRUE(Open());
    auto r25050 = Zeroed<LobbyRequest25050>();
    auto r25040 = Zeroed<LobbyRequest25040>();
    auto find = Zeroed<FindPlayerRecord>();
    auto r28208 = Zeroed<CoinRequest28208>();
    EXPECT_FALSE(dlg->GetRegisterSink()->Send25050(nullptr));
    EXPECT_FALSE(dlg->GetLobbyRequestSink()->SendLobbyRequest(nullptr));
    EXPECT_FALSE(dlg->GetMallSink()->Send18091(nullptr));
    EXPECT_FALSE(dlg->GetTransferSink()->Send25181(nullptr));
    EXPECT_FALSE(dlg->GetMallSink()->Send28103(nullptr));

    // Nothing is sent, but this call still leaves kRegisterPending set, and it is the only bit set
    // when the pending requests are first read below.
    EXPECT_TRUE(dlg->GetRegisterSink()->Send25050(&r25050));
    EXPECT_TRUE(dlg->GetMallSink()->Send18091(&find));
    EXPECT_EQ(find.value9, 0);  // nothing was sent, nothing changed
    EXPECT_TRUE(dlg->GetMallSink()->Send28208(&r28208));
    EXPECT_TRUE(dlg->GetMallSink()->Reserved());
    // The exception to the rule: without a coin client this bridge answers false, where its
    // neighbours answer true.
    EXPECT_FALSE(dlg->GetMallSink()->Send28217());
    EXPECT_TRUE(dlg->GetLotterySink()->ExitRoom(9));
    EXPECT_FALSE(dlg->Called("CloseRoomTab 9"));

    // Type 12 is pending even without a lobby client; other types are only kept.
    EXPECT_EQ(dlg->GetPendingRequests(), CMainDlg::kRegisterPending);
    // The same record is sent with type 11 and then 12, so the type alone decides whether
    // kLobbyRequestPending is set.
    r25040.type = 11;
    dlg->GetLobbyRequestSink()->SendLobbyRequest(&r25040);
    EXPECT_EQ(dlg->GetPendingRequests() & CMainDlg::kLobbyRequestPending, 0);
    r25040.type = 12;
    dlg->GetLobbyRequestSink()->SendLobbyRequest(&r25040);
    EXPECT_NE(dlg->GetPendingRequests() & CMainDlg::kLobbyRequestPending, 0);

    // Without a lobby client the relief coin is only logged.
    dlg->GetReliefCoinSink()->RequestReliefCoin();
    EXPECT_TRUE(lines.Contains("与大厅验证服务断开连接，领取低保消息发送失败"));
}

TEST_F(MainDlgBridgeTest, LoginRequestKeepsNameAndDigestForTheLobbyClient)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(Open());
    std::vector<std::string> boxes;
    // The replacement box holds a reference to the local vector, so it has to be removed before
    // that vector goes out of scope.
    SetMessageBoxOverride([&](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    auto login = Zeroed<LoginRequest>();
    EXPECT_FALSE(dlg->GetLoginSink()->SendLoginRequest(nullptr, &login));
    EXPECT_FALSE(dlg->GetLoginSink()->SendLoginRequest("", nullptr));
    EXPECT_EQ(boxes, (std::vector<std::string>{"系统登录出现异常，请重新安装。", "系统登录出现异常，请重新安装。"}));
    SetMessageBoxOverride({});

    ASSERT_TRUE(dlg->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    // The name has 24 characters and the local player's account keeps the first 20,
    // \"someone_with_a_long_\", while the client's login record keeps them all.
    std::strcpy(login.account, "someone_with_a_long_name");
    std::strcpy(login.pwddigest, "fedcba9876543210fedcba9876543210");
    login.kind = 1;
    // False does not mean refused here: the name and digest are stored, the login is pending and
    // the client holds the record. Nothing is pumped after the connect, so all this is done before
    // the call returns.
    EXPECT_FALSE(dlg->GetLoginSink()->SendLoginRequest("", &login));
    EXPECT_EQ(std::string(g_localPlayer.GetSelf().base.account), "someone_with_a_long_");
    EXPECT_EQ(std::string(g_localPlayer.GetSelf().pwddigest), "fedcba9876543210fedcba9876543210");
    EXPECT_NE(dlg->GetPendingRequests() & CMainDlg::kLoginPending, 0);
    EXPECT_EQ(std::memcmp(dlg->GetLobbyClient()->GetLoginRecord(), &login, sizeof login), 0);
}

TEST_F(MainDlgBridgeTest, ReliefCoinGoesOutAsLobbyRequestType21)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(Open());
    ASSERT_TRUE(dlg->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetLobbyClient()->IsConnected(); }));
    dlg->GetReliefCoinSink()->RequestReliefCoin();
    hallsim::Frame frame;
    // The zero wait only polls, and PumpUntil runs the window's events between polls; a blocking
    // wait would stop the client from sending.
    ASSERT_TRUE(PumpUntil([&] { return lobby.WaitFor(25040, 0, &frame); }, kHallWaitMs));
    hallsim::BodyWriter expected;
    // Everything before the type comes from the player set in SetUp, since RequestReliefCoin takes
    // no arguments.
    expected.I32(7).I32(1234).Text("player").Text("0123456789abcdef0123456789abcdef").I32(21).I32(0);
    EXPECT_EQ(frame.body, expected.Data());
    EXPECT_TRUE(lines.Contains("领取低保消息发送成功"));
}

TEST_F(MainDlgBridgeTest, SecondConnectToTheSameServerKeepsTheLinkAndAnotherServerReplacesIt)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(game.Start());  // a second server on another port
    ASSERT_TRUE(Open());
    ASSERT_TRUE(dlg->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    CLobbyClient* first = dlg->GetLobbyClient();
    ASSERT_TRUE(PumpUntil([&] { return first->IsConnected(); }));
    EXPECT_TRUE(dlg->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    EXPECT_EQ(dlg->GetLobbyClient(), first);
    EXPECT_EQ(lobby.LinkCount(), 1);

    ASSERT_TRUE(dlg->Connect("127.0.0.1", game.Port(), kLinkDirect));
    // Only tested against null: the first client has been freed, and the new one may lie at the
    // same address, so comparing with the old pointer would prove nothing.
    EXPECT_NE(dlg->GetLobbyClient(), nullptr);
    hallsim::SimLink* old = lobby.WaitLink(0, kHallWaitMs);
    ASSERT_NE(old, nullptr);
    // The old link closes for good: no reconnection, and no call-back reaches the freed client.
    EXPECT_TRUE(PumpUntil([&] { return old->IsClosed(); }, kHallWaitMs));
    // A reconnection would need time to show, so events run on for a while before the links are
    // counted again.
    PumpFor(300);
    EXPECT_EQ(lobby.LinkCount(), 1);
    EXPECT_TRUE(PumpUntil([&] { return dlg->GetLobbyClient()->IsConnected(); }));
}

TEST_F(MainDlgBridgeTest, ConnectsRefusedAtOnceOrLogged)
{
    ASSERT_TRUE(Open());
    // Port 0 and an empty address are turned down before the connect writes its log line, which
    // the missing ConnectMatchServer entry shows.
    EXPECT_FALSE(dlg->ConnectMatchServer("127.0.0.1", 0, kLinkRelayed));
    EXPECT_FALSE(dlg->ConnectCoinServer("", 7000, kLinkRelayed));
    EXPECT_FALSE(lines.Contains("CMainDlg::ConnectMatchServer"));

    // A game server that cannot be reached: the log and the player's message.
    const int closedPort = FreePortPair();
    auto room = MakeEntry(3, 66, "room");
    // Nothing is pumped between this call and the checks, so the failure is logged and shown to
    // the player by the time it returns.
    EXPECT_FALSE(dlg->ConnectGameServer("127.0.0.1", closedPort, kLinkRelayed, room.get()));
    EXPECT_TRUE(
        lines.Contains("CMainDlg::Connect 连接服务器失败， ip = 127.0.0.1 port = " + std::to_string(closedPort)));
    EXPECT_EQ(dlg->GetMessageDlg()->GetText(), "无法连接服务器，请检查您的网络连接或稍后重新尝试");

    // The auth server: no address closes the window; a bad one connects nothing.
    EXPECT_FALSE(dlg->GetLoginSink()->ConnectAuthServer("127.0.0.1", 0));
    EXPECT_FALSE(dlg->GetLoginSink()->ConnectAuthServer("127.0.0.1:1:2", 0));
    EXPECT_EQ(dlg->GetLobbyClient(), nullptr);
}

TEST_F(MainDlgBridgeTest, AuthServerIsResolvedAndReachedThroughItsRelay)
{
    lobby.UseDefaultScripts();
    ASSERT_TRUE(lobby.Start());
    WriteConfig("", "", ", login = { targetserver = \"10.9.8.7:7000\" }");
    ASSERT_TRUE(Open());
    EXPECT_TRUE(dlg->GetLoginSink()->ConnectAuthServer(("localhost:" + std::to_string(lobby.Port())).c_str(), 0));
    EXPECT_STREQ(CSystemInfo::Instance().Facts().serverAddress, "127.0.0.1");
    ASSERT_NE(dlg->GetLobbyClient(), nullptr);
    EXPECT_EQ(dlg->GetLobbyClient()->GetRelayMode(), kLinkRelayed);
    EXPECT_STREQ(dlg->GetLobbyClient()->GetRelayTarget().address, "10.9.8.7");
    EXPECT_EQ(dlg->GetLobbyClient()->GetRelayTarget().port, 7000);
    EXPECT_TRUE(lines.Contains("连接的服务， port =7000, ip = 10.9.8.7"));
}

}  // namespace
