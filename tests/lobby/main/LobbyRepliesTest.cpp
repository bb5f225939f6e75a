// The lobby server's replies against the test hall: the login's wire bytes, the pending requests
// sent on connect, the login again after the link came back, relaying, the outdated lobby, online
// counts, the player's own records and the dialogs' deliveries.
#include "tools/testkit/ServerEventsFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "controls/MessageDlg.h"
#include "foundation/util/MacAddress.h"
#include "lobby/clients/CoinServer.h"
#include "lobby/clients/LobbyClient.h"
#include "lobby/rooms/dialogs/DlgOption.h"
#include "tools/hallsim/SimBody.h"
#include "tools/testkit/RogueHall.h"
#include "lobby/core/LobbyMessages.h"

namespace {

class LobbyRepliesTest : public ServerEventsTest {
protected:
    // The login record as the login script object fills it.
    static LoginRequest Login()
    {
        LoginRequest record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        std::strcpy(record.account, "player");
        record.areaid = 7;
        record.value2 = 3;
        record.kind = 1;
        std::strcpy(record.pwddigest, "0123456789abcdef0123456789abcdef");
        std::strcpy(record.mac, "00-11-22-33-44-55");
        return record;
    }
    // The lobby link with the login handed over before it connected.
    void ConnectWithLogin(int mode)
    {
        ASSERT_TRUE(events->Connect("127.0.0.1", lobby.Port(), mode));
        const LoginRequest login = Login();
        events->GetLoginSink()->SendLoginRequest("login", &login);
    }
    // The login, a registration and a lobby request that waits for the link, as the scripts hand them over.
    void HandOverLoginRegistrationAndRequest()
    {
        const LoginRequest login = Login();
        events->GetLoginSink()->SendLoginRequest("login", &login);
        LobbyRequest25050 registration;
        std::memset(static_cast<void*>(&registration), 0, sizeof registration);
        events->GetRegisterSink()->Send25050(&registration);
        LobbyRequest25040 request;
        std::memset(static_cast<void*>(&request), 0, sizeof request);
        request.type = 12;
        events->GetLobbyRequestSink()->SendLobbyRequest(&request);
    }
    void ExpectEachOnceAfterTheLogin()
    {
        ASSERT_TRUE(EventFrames(lobby, 25040, 1));
        PumpFor(100);
        EXPECT_EQ(AppIds(lobby), (std::vector<int>{25010, 25050, 25040}));
        EXPECT_EQ(events->GetPendingRequests(), 0);
    }
    // A lobby message pushed on the latest lobby link, then the hall's online count as a marker
    // (asked for, as the lobby takes no answer nobody asked for): the dispatcher delivers in order,
    // so once the marker arrived the message was handled.
    bool PushLobby(int id, const std::vector<uint8_t>& body)
    {
        const int32_t marker = 900000 + ++markers;
        if (!events->GetLobbyClient()->SendRefreshRequest(0) || !lobby.Push(id, body) ||
            !lobby.Push(25150, hallsim::BodyWriter().I32(marker).I32(0).I32(0).Data()))
            return false;
        return PumpUntil([&] { return events->Called("HallOnline " + std::to_string(marker)); }, kEventWaitMs);
    }
    // A result of the lobby server, answering a request of its pid (and kind, for 25040) that the
    // lobby sends first; the test hall leaves the request unanswered.
    bool PushLobbyResult(int32_t pid, int32_t reason, int32_t ext1 = 0, int32_t ext2 = 0, int32_t ext3 = 0)
    {
        return AskLobby(pid, ext1) && PushLobby(6, hallsim::ResultBody(pid, reason, ext1, ext2, ext3));
    }
    bool AskLobby(int32_t pid, int32_t kind)
    {
        CLobbyClient* client = events->GetLobbyClient();
        switch (pid) {
        case 25010: {
            const LoginRequest login = Login();
            return client->Send25010(&login, 0, 0);
        }
        case 25040: {
            LobbyRequest25040 request = {};
            request.type = kind;
            return client->SendLobbyRequest(&request, 0, 0);
        }
        case 25060: {
            LobbyRequest25060 request = {};
            return client->Send25060(&request, 0, 0);
        }
        case 25140: {
            LobbyRequest25140 request = {};
            return client->Send25140(&request, 0, 0);
        }
        case 25160: {
            QuestionRecord request = {};
            return client->Send25160(&request, 0, 0);
        }
        case 25181: {
            LobbyRequest25181 request = {};
            return client->Send25181(&request, 0, 0);
        }
        default:
            return false;
        }
    }

    // Message 10: the ids, then the base information with its avatar.
    static std::vector<uint8_t> BaseInfo(int32_t areaid, int32_t numberid, const std::string& account,
                                         const std::string& nickname, int32_t avatar)
    {
        hallsim::BodyWriter base;
        base.I32(areaid).I32(numberid).Text(account).Text(nickname).I8(1);
        for (int i = 0; i < 9; ++i)
            base.I32(i == 0 ? avatar : 0);
        return base.Data();
    }
    // The main window with its lobby and coin links up.
    void ConnectLobbyAndCoin()
    {
        ASSERT_TRUE(lobby.Start());
        ASSERT_TRUE(coin.Start());
        ASSERT_TRUE(OpenEvents());
        ASSERT_TRUE(events->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
        ASSERT_TRUE(events->ConnectCoinServer("127.0.0.1", coin.Port(), kLinkDirect));
        ASSERT_TRUE(
            PumpUntil([&] { return events->GetLobbyClient()->IsConnected() && events->GetCoinClient()->IsConnected(); },
                      kEventWaitMs));
    }
    size_t CallsOf(const std::string& call) const
    {
        return static_cast<size_t>(std::count(events->calls.begin(), events->calls.end(), call));
    }

    int32_t markers = 0;
};

TEST_F(LobbyRepliesTest, PendingRequestsGoOutOnConnectInOrderAndTheLoginHasItsWireOrder)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    ASSERT_TRUE(events->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    HandOverLoginRegistrationAndRequest();
    ExpectEachOnceAfterTheLogin();

    hallsim::Frame frame;
    ASSERT_TRUE(lobby.WaitFor(25010, kEventWaitMs, &frame));
    hallsim::BodyReader in(frame.body);
    EXPECT_EQ(in.I32(), 7);
    EXPECT_EQ(in.I32(), 3);
    EXPECT_EQ(in.I16(), 1);
    EXPECT_EQ(in.Text(), "player");
    EXPECT_EQ(in.Text(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(in.Text(), "00-11-22-33-44-55");
    EXPECT_TRUE(in.Done());  // the 11-byte tail is not sent
}

// The link came up on the network thread, but the window has not heard so yet when the requests
// are handed over: they wait for it and still go once each, after the login.
TEST_F(LobbyRepliesTest, RequestsHandedOverBeforeTheWindowHeardOfTheLinkGoOutOnceAfterTheLogin)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    ASSERT_TRUE(events->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    hallsim::SimLink* link = lobby.WaitLink(0, kEventWaitMs);
    ASSERT_TRUE(link && link->WaitKeyDone(kEventWaitMs));
    // The UI thread is not pumped.
    ASSERT_TRUE(WaitUntil([&] { return events->GetLobbyClient()->IsConnected(); }, kEventWaitMs, 2));
    HandOverLoginRegistrationAndRequest();
    ExpectEachOnceAfterTheLogin();
}

TEST_F(LobbyRepliesTest, TheLobbyLogsInAgainWhenTheServerDropsTheLink)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    ConnectWithLogin(kLinkDirect);
    ASSERT_TRUE(EventFrames(lobby, 25010, 1));
    hallsim::SimLink* first = lobby.Latest();
    first->Drop();
    // The pool reconnects after its interval and the login goes out again, unasked.
    ASSERT_TRUE(PumpUntil([&] { return lobby.LinkCount() >= 2 && lobby.Latest()->CountOf(25010) >= 1; }));
    EXPECT_EQ(first->CountOf(25010), 1);
}

TEST_F(LobbyRepliesTest, RelayedLinkSendsOnlyTheRelayAndThePendingRequestsOnceAccepted)
{
    lobby.SetRelayReason(0);
    ASSERT_TRUE(lobby.Start());
    WriteConfig("", "", ", login = { targetserver = \"10.9.8.7:6000\" }");
    ASSERT_TRUE(OpenEvents());
    ConnectWithLogin(kLinkRelayed);
    ASSERT_TRUE(EventFrames(lobby, 25010, 1));
    EXPECT_EQ(AppIds(lobby), (std::vector<int>{100, 25010}));
}

TEST_F(LobbyRepliesTest, ARefusedRelayShowsItsCodeAndSendsNothing)
{
    lobby.SetRelayReason(5);
    ASSERT_TRUE(lobby.Start());
    WriteConfig("", "", ", login = { targetserver = \"10.9.8.7:6000\" }");
    ASSERT_TRUE(OpenEvents());
    ConnectWithLogin(kLinkRelayed);
    ASSERT_TRUE(PumpUntil([&] { return Box()->IsWindowVisible(); }, kEventWaitMs));
    EXPECT_EQ(Box()->GetText(), "服务器连接失败，错误代码 = 5，更多的信息，请与客服联系");
    PumpFor(100);
    EXPECT_EQ(AppIds(lobby), (std::vector<int>{100}));
    EXPECT_EQ(events->GetPendingRequests() & CMainDlg::kLoginPending, CMainDlg::kLoginPending);
}

TEST_F(LobbyRepliesTest, AnOutdatedLobbyDisablesTheWindowAndItsBoxStaysAnswerable)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    ConnectWithLogin(kLinkDirect);
    ASSERT_TRUE(EventFrames(lobby, 25010, 1));
    ASSERT_TRUE(PushLobbyResult(25010, 80004));
    EXPECT_EQ(Box()->GetText(),
              "您的大厅不是最新版本，请重新登录。关闭此对话框将会同时关闭大厅，若您在游戏中，可以在游戏结束后再进行操作"
              "。");
    EXPECT_EQ(Box()->GetUserValue(), CMainDlg::kOutdatedBoxValue);
    EXPECT_FALSE(events->IsWindowEnabled());
    EXPECT_TRUE(Box()->IsWindowVisible());
    EXPECT_TRUE(Box()->IsWindowEnabled());
    // The box's own OK button still answers it (and the window size is saved where an installed
    // program folder keeps it).
    folder.WriteFile("config/WindowSize.ini", "[windowsize]\nmaxsize=0\n");
    const_cast<CMessageDlg*>(Box())->OnButtonClick(CMessageDlg::kOk);
    EXPECT_FALSE(Box()->IsWindowVisible());
}

TEST_F(LobbyRepliesTest, LoginResultsSetTheMachineLockAndOtherFailuresOnlyReachTheScripts)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    ConnectWithLogin(kLinkDirect);
    ASSERT_TRUE(EventFrames(lobby, 25010, 1));
    ASSERT_TRUE(PushLobbyResult(25010, 0, 0, 0));
    EXPECT_FALSE(events->GetMachineLock());
    ASSERT_TRUE(PushLobbyResult(25010, 0, 0, 1));
    EXPECT_TRUE(events->GetMachineLock());
    ASSERT_TRUE(PushLobbyResult(25010, 0, 0, 0));
    EXPECT_TRUE(events->GetMachineLock());
    ASSERT_TRUE(PushLobbyResult(25010, 105002));
    EXPECT_FALSE(Box()->IsWindowVisible());
    EXPECT_TRUE(events->IsWindowEnabled());
    // The bank-password state follows the lobby request of kind 25.
    ASSERT_TRUE(PushLobbyResult(25040, 0, 25, 0));
    EXPECT_FALSE(events->GetHasBankPassword());
    ASSERT_TRUE(PushLobbyResult(25040, 0, 25, 1));
    EXPECT_TRUE(events->GetHasBankPassword());
}

// The user centre may be closed before the hall answers a login-password change: the main
// window takes the answered change's digest all the same, for the next proof and the next login.
// Two changes out (the centre closed and opened again) are answered in the order they went.
TEST_F(LobbyRepliesTest, AnsweredLoginPasswordChangesSetTheDigestWithTheirPageGone)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    ConnectWithLogin(kLinkDirect);
    ASSERT_TRUE(EventFrames(lobby, 25010, 1));
    const std::string old = Login().pwddigest;
    g_localPlayer.UpdateSelf([&](RoomPlayer& self) { std::strcpy(self.pwddigest, old.c_str()); });
    RecordingWindow hiddenPage(false);
    events->mainDialogs[MainDialog::MePage3] = hiddenPage.GetSafeHwnd();
    const auto change = [&](int32_t kind, const char* newDigest) {
        LobbyRequest25080 request{};
        request.kind = kind;
        std::strcpy(request.pwddigest, old.c_str());
        std::strcpy(request.newdigest, newDigest);
        events->GetPasswordSink()->Send25080(&request);
    };
    const std::string first(32, 'b'), second(32, 'c'), bank(32, 'd');
    change(0, first.c_str());
    change(1, bank.c_str());
    change(0, second.c_str());
    ASSERT_TRUE(EventFrames(lobby, 25080, 3));

    // The three requests await their results.
    ASSERT_TRUE(PushLobby(6, hallsim::ResultBody(25080, 0, 0)));
    EXPECT_EQ(std::string(g_localPlayer.GetSelf().pwddigest), first);
    EXPECT_EQ(hiddenPage.CountOf(DialogMessage::kResult), 0u) << "a hidden page hears no success";
    ASSERT_TRUE(PushLobby(6, hallsim::ResultBody(25080, 0, 1)));
    EXPECT_EQ(std::string(g_localPlayer.GetSelf().pwddigest), first) << "the bank password is another";
    ASSERT_TRUE(PushLobby(6, hallsim::ResultBody(25080, 105002, 0)));
    EXPECT_EQ(std::string(g_localPlayer.GetSelf().pwddigest), first) << "the second change was refused";

    // The login after a dropped link proves the new password.
    lobby.Latest()->Drop();
    ASSERT_TRUE(PumpUntil([&] { return lobby.LinkCount() >= 2 && lobby.Latest()->CountOf(25010) >= 1; }));
    hallsim::Frame login;
    ASSERT_TRUE(lobby.Latest()->WaitFrame(25010, kEventWaitMs, &login));
    hallsim::BodyReader in(login.body);
    in.I32();
    in.I32();
    in.I16();
    in.Text();
    EXPECT_EQ(in.Text(), first);

    // A change whose link dropped before its answer is forgotten: a success on the new link
    // answers only a change sent on it.
    change(0, second.c_str());
    ASSERT_TRUE(PumpUntil([&] { return lobby.Latest()->CountOf(25080) >= 1; }, kEventWaitMs));
    ASSERT_TRUE(PushLobby(6, hallsim::ResultBody(25080, 0, 0)));
    EXPECT_EQ(std::string(g_localPlayer.GetSelf().pwddigest), second);
}

// The settings button's dialog sends message 25140 and the lobby server's answers, good and bad,
// reach it while the player card still gets the good one.
TEST_F(LobbyRepliesTest, TheMachineLockRequestGoesOutAndItsAnswersReachTheSettingsDialog)
{
    folder.WriteFile("net/eth0/address", "00:1a:2b:3c:4d:5e\n");
    folder.WriteFile("net/eth0/ifindex", "2\n");
    folder.WriteFile("net/eth0/type", "1\n");
    folder.WriteFile("net/eth0/device/uevent", "");
    SetNetClassRoot(folder.Path() + "net");
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    ConnectWithLogin(kLinkDirect);
    ASSERT_TRUE(EventFrames(lobby, 25010, 1));
    events->GetButtonClickSink()->OnButtonClick(CMainDlg::kOptionButton);
    auto* options = dynamic_cast<CDlgOption*>(CWnd::FromHandle(events->OptionDialogWindow()));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsWindowVisible());
    options->OnButtonClick(CDlgOption::kLockButton);
    ASSERT_TRUE(EventFrames(lobby, 25140, 1));
    hallsim::Frame frame;
    ASSERT_TRUE(lobby.WaitFor(25140, kEventWaitMs, &frame));
    hallsim::BodyReader in(frame.body);
    const RoomPlayer self = g_localPlayer.GetSelf();
    EXPECT_EQ(in.I32(), self.numberid);
    EXPECT_EQ(in.I32(), self.areaid);
    EXPECT_EQ(in.Text(), std::string(self.pwddigest));
    EXPECT_EQ(in.Text(), "00.1A.2B.3C.4D.5E");
    EXPECT_TRUE(in.Done());

    ASSERT_TRUE(PushLobbyResult(25140, 0));
    EXPECT_TRUE(options->IsLocked());
    ASSERT_TRUE(PushLobbyResult(25140, 105140));
    EXPECT_TRUE(options->IsLocked());
    EXPECT_NE(options->GetMessageDlg()->GetText().find("105140"), std::string::npos);
    SetNetClassRoot("");
}

TEST_F(LobbyRepliesTest, OnlineCountsForTheHallAndForUnknownRooms)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    entries.push_back(MakeEntry(3, 55, "room"));
    events->entries.push_back(entries.back().get());
    ASSERT_TRUE(events->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    ASSERT_TRUE(PumpUntil([&] { return events->GetLobbyClient()->IsConnected(); }, kEventWaitMs));
    CLobbyClient* client = events->GetLobbyClient();
    ASSERT_TRUE(client->SendRefreshRequest(0));
    ASSERT_TRUE(PushLobby(25150, hallsim::BodyWriter().I32(321).I32(0).I32(0).Data()));
    EXPECT_TRUE(events->Called("HallOnline 321"));
    ASSERT_TRUE(client->SendRefreshRequest(55));
    ASSERT_TRUE(PushLobby(25150, hallsim::BodyWriter().I32(12).I32(0).I32(55).Data()));
    EXPECT_EQ(entries.back()->liveStatus.online, 12);
    EXPECT_TRUE(events->Called("UpdateItem 55 55"));
    ASSERT_TRUE(client->SendRefreshRequest(99));
    ASSERT_TRUE(PushLobby(25150, hallsim::BodyWriter().I32(9).I32(0).I32(99).Data()));
    EXPECT_TRUE(lines.Contains("要更新的房间matchid = 99不存在，房间人数为 onlines = 9"));
    // A count of a room nobody asked about changes nothing.
    ASSERT_TRUE(PushLobby(25150, hallsim::BodyWriter().I32(40).I32(0).I32(55).Data()));
    EXPECT_EQ(entries.back()->liveStatus.online, 12);
}

// A room's count only changes a number in the game list: the link's thread gives it and goes on
// while the UI thread serves nothing, and the count is shown once the UI thread comes to it.
TEST_F(LobbyRepliesTest, ARoomCountDoesNotHoldTheLinkWhileTheUiThreadIsBusy)
{
    ASSERT_TRUE(OpenEvents());
    entries.push_back(MakeEntry(3, 55, "room"));
    events->entries.push_back(entries.back().get());
    std::atomic<bool> given{false};
    std::thread network([&] {
        events->GetLobbyClientSink()->OnRoomOnlineCount(nullptr, 55, 12, 0);
        given = true;
    });
    const bool givenWhileBusy = WaitUntil([&] { return given.load(); }, kEventWaitMs, 5);
    PumpUntil([&] { return given.load(); }, kEventWaitMs);
    network.join();
    EXPECT_TRUE(givenWhileBusy) << "the count waited for the UI thread";
    ASSERT_TRUE(PumpUntil([&] { return entries.back()->liveStatus.online == 12; }, kEventWaitMs));
    EXPECT_TRUE(events->Called("UpdateItem 55 55"));
}

TEST_F(LobbyRepliesTest, BaseInformationAndValuesBecomeTheLocalPlayersAndReachTheRooms)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenEvents());
    FakeRoom& room = AddRoom(55);
    CParvio* client = ConnectGame(55);
    ASSERT_NE(client, nullptr);
    room.AddPlayer(Player(1234, 7, -1));
    RecordingWindow userCentre(false);  // a user centre closed keeps its balances current too
    events->mainDialogs[MainDialog::MePage1] = userCentre.GetSafeHwnd();
    RecordingWindow withdraw(false), deposit(false);  // and so do the bank's pages
    events->mainDialogs[MainDialog::BankPage1] = withdraw.GetSafeHwnd();
    events->mainDialogs[MainDialog::BankPage2] = deposit.GetSafeHwnd();
    ASSERT_TRUE(events->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    ASSERT_TRUE(PumpUntil([&] { return events->GetLobbyClient()->IsConnected(); }, kEventWaitMs));

    // The signed-in player's base information.
    ASSERT_TRUE(PushLobby(10, BaseInfo(7, 1234, "player", "nick", 5)));
    const RoomPlayer self = g_localPlayer.GetSelf();
    EXPECT_EQ(self.areaid, 7);
    EXPECT_EQ(self.numberid, 1234);
    EXPECT_STREQ(self.base.nickname, "nick");
    EXPECT_STREQ(self.pwddigest, "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(events->Called("InitTooltips"));
    EXPECT_TRUE(events->Called("SaveUserLogo player 5"));

    // Values of a room's player: the map, the row and a refresh request to the game server.
    hallsim::BodyWriter values;
    values.I32(7).I32(1234);
    for (int i = 0; i < 10; ++i)
        values.I32(100 + i);
    ASSERT_TRUE(PushLobby(11, values.Data()));
    EXPECT_EQ(userCentre.CountOf(DialogMessage::kRefreshValues), 2u) << "after the base and after the values";
    EXPECT_EQ(withdraw.CountOf(DialogMessage::kRefreshValues), 2u) << "the bank's withdraw page";
    EXPECT_EQ(deposit.CountOf(DialogMessage::kRefreshValues), 2u) << "the bank's deposit page";
    EXPECT_EQ(room.players[PlayerKey(1234, 7)].value.coin3, 104);
    EXPECT_TRUE(room.Called("UpdatePlayerValues 1234"));
    hallsim::Frame refresh;
    ASSERT_TRUE(game.WaitFor(18008, kEventWaitMs, &refresh));
    hallsim::BodyReader in(refresh.body);
    EXPECT_EQ(in.I32(), 55);
    EXPECT_EQ(in.I32(), 7);
    EXPECT_EQ(in.I32(), 1234);
    EXPECT_TRUE(in.Done());
}

TEST_F(LobbyRepliesTest, DialogResultsGoToTheirPagesAndARefusedRecoveryResultComesTwice)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    RecordingWindow recovery;
    recovery.answer = 0;
    RecordingWindow mePage1;
    RecordingWindow transfer;
    events->mainDialogs[MainDialog::Recovery] = recovery.GetSafeHwnd();
    events->mainDialogs[MainDialog::MePage1] = mePage1.GetSafeHwnd();
    events->mainDialogs[MainDialog::BankPage5] = transfer.GetSafeHwnd();
    ASSERT_TRUE(events->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    ASSERT_TRUE(PumpUntil([&] { return events->GetLobbyClient()->IsConnected(); }, kEventWaitMs));

    ASSERT_TRUE(PushLobbyResult(25160, 3, 9));
    EXPECT_EQ(recovery.CountOf(DialogMessage::kResult), 2u);
    recovery.answer = 1;
    ASSERT_TRUE(PushLobbyResult(25160, 3, 9));
    EXPECT_EQ(recovery.CountOf(DialogMessage::kResult), 3u);
    EXPECT_EQ(recovery.messages.back().wParam, 3u);
    EXPECT_EQ(recovery.messages.back().lParam, 9);

    // A refusal the page took is not delivered again; a success goes with code 0.
    ASSERT_TRUE(PushLobbyResult(25060, 4, 2));
    ASSERT_TRUE(PushLobbyResult(25060, 0, 2));
    ASSERT_EQ(mePage1.CountOf(DialogMessage::kResult), 2u);
    EXPECT_EQ(mePage1.messages[1].wParam, 0u);

    // Transfer results go whole to the transfer page.
    transfer.onMessage = [](UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const auto* record = reinterpret_cast<const ResultInfo*>(lParam);
        return wParam == 0 && record && record->pid == 25181 && record->ext1 == 77;
    };
    ASSERT_TRUE(PushLobbyResult(25181, 2, 77));
    EXPECT_EQ(transfer.CountOf(DialogMessage::kResult), 1u);
}

TEST_F(LobbyRepliesTest, WelfareTakesItsClaimsAndOtherRefusalsOnlyWhileShown)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenEvents());
    RecordingWindow welfare(false);
    RecordingWindow recovery;
    events->mainDialogs[MainDialog::Welfare] = welfare.GetSafeHwnd();
    events->mainDialogs[MainDialog::Recovery] = recovery.GetSafeHwnd();
    ASSERT_TRUE(events->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    ASSERT_TRUE(PumpUntil([&] { return events->GetLobbyClient()->IsConnected(); }, kEventWaitMs));

    // The record is valid only during the call: each delivery is read there.
    std::vector<ResultInfo> delivered;
    welfare.onMessage = [&](UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (wParam == 0 && lParam)
            delivered.push_back(*reinterpret_cast<const ResultInfo*>(lParam));
        return 1;
    };
    // Hidden: a claim's answer arrives all the same; a refused limits query pops up nothing.
    ASSERT_TRUE(PushLobbyResult(25040, 0, 21, 3000, 2));
    ASSERT_TRUE(PushLobbyResult(25040, 105001, 24));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].ext2, 3000);
    EXPECT_EQ(delivered[0].ext3, 2);
    welfare.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PushLobbyResult(25040, 105001, 24));
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].reason, 105001);
    EXPECT_EQ(delivered[1].ext1, 24);
    // A refused question request is the recovery dialog's alone; other successes reach no one.
    ASSERT_TRUE(PushLobbyResult(25040, 105001, 12));
    ASSERT_TRUE(PushLobbyResult(25040, 0, 24));
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_EQ(recovery.CountOf(DialogMessage::kResult), 1u);
}

}  // namespace

namespace {

// An own record names the signed-in player by the ids the first own record after the login set;
// that first one is taken whatever account it names. Any other is dropped whole, on the lobby link
// and on the coin link alike, and the avatar file is written only when the signed-in avatar changed.
TEST_F(LobbyRepliesTest, OwnRecordsAreTakenOnlyForTheSignedInPlayer)
{
    ASSERT_NO_FATAL_FAILURE(ConnectLobbyAndCoin());
    // A coin record, then as a marker an account record of a player nobody is, which the coin link
    // logs as refused: the link delivers in order.
    int32_t coinMarkers = 0;
    const auto pushCoin = [&](const std::vector<uint8_t>& body) {
        const int32_t marker = 500000 + ++coinMarkers;
        hallsim::BodyWriter account;
        account.I32(marker).I32(99).Text("");
        for (int i = 0; i < 12; ++i)
            account.I32(0);
        const std::string seen = "areaid = 99, numberid = " + std::to_string(marker);
        return coin.Push(10, body) && coin.Push(28201, account.Data()) &&
            PumpUntil([&] { return lines.Contains(seen); }, kEventWaitMs);
    };
    const struct {
        const char* name;
        int32_t selfArea, selfNumber;  // 0, 0: the login named the account, no own record yet
        int32_t areaid, numberid;
        const char* account;
        bool coinLink;
        bool taken;
    } cases[] = {
        {"the signed-in ids", 7, 1234, 7, 1234, "player", false, true},
        {"another number", 7, 1234, 7, 4321, "player", false, false},
        {"another area", 7, 1234, 8, 1234, "player", false, false},
        {"another player's account and ids", 7, 1234, 8, 4321, "other", false, false},
        {"the login's account sets the ids", 0, 0, 7, 1234, "player", false, true},
        {"another account text before the ids", 0, 0, 8, 4321, "other", false, true},
        {"the login's account in capitals", 0, 0, 7, 1234, "PLAYER", false, true},
        {"the coin link: the signed-in ids", 7, 1234, 7, 1234, "player", true, true},
        {"the coin link: another player", 7, 1234, 8, 4321, "other", true, false},
    };
    int32_t avatar = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
            self.areaid = c.selfArea;
            self.numberid = c.selfNumber;
            std::strcpy(self.base.nickname, "me");
        });
        events->calls.clear();
        ++avatar;
        const std::vector<uint8_t> body = BaseInfo(c.areaid, c.numberid, c.account, "Other5443", avatar);
        ASSERT_TRUE(c.coinLink ? pushCoin(body) : PushLobby(10, body));
        const RoomPlayer self = g_localPlayer.GetSelf();
        if (c.taken) {
            EXPECT_EQ(self.areaid, c.areaid);
            EXPECT_EQ(self.numberid, c.numberid);
            EXPECT_STREQ(self.base.nickname, "Other5443");
            EXPECT_EQ(CallsOf("SaveUserLogo player " + std::to_string(avatar)), 1u);
        } else {
            EXPECT_EQ(self.areaid, c.selfArea);
            EXPECT_EQ(self.numberid, c.selfNumber);
            EXPECT_STREQ(self.base.nickname, "me");
            EXPECT_FALSE(events->Called("InitTooltips"));
            EXPECT_EQ(CallsOf("SaveUserLogo " + std::string(c.account) + " " + std::to_string(avatar)), 0u);
        }
        EXPECT_STREQ(self.base.account, "player");
    }

    // A flood of the signed-in player's own record with an avatar that does not change: the file
    // is written once.
    events->calls.clear();
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(lobby.Push(10, BaseInfo(7, 1234, "player", "me", 77)));
    ASSERT_TRUE(PushLobby(10, BaseInfo(7, 1234, "player", "me", 77)));
    EXPECT_EQ(CallsOf("SaveUserLogo player 77"), 1u);
    EXPECT_EQ(CallsOf("InitTooltips"), 201u);
}

// However the hall writes the account in the records it sends after a login (the account's number,
// capitals, a trailing space, no account at all), and whether it sends the first before or after
// its answer, on the lobby or only on the coin link: that first record gives the player its ids,
// later requests carry them, and a record of other ids after it changes nothing.
TEST_F(LobbyRepliesTest, TheFirstOwnRecordAfterTheLoginGivesTheIdsWhateverItsAccountText)
{
    ASSERT_NO_FATAL_FAILURE(ConnectLobbyAndCoin());
    enum Order { kRecordFirst, kAnswerFirst, kCoinLinkAfterTheAnswer };
    const struct {
        const char* account;  // as the hall writes it; the player typed "player"
        Order order;
    } cases[] = {
        {"90417", kRecordFirst}, {"90417", kAnswerFirst},  {"player ", kRecordFirst},          {"", kAnswerFirst},
        {"", kRecordFirst},      {"PLAYER", kAnswerFirst}, {"90417", kCoinLinkAfterTheAnswer},
    };
    int logins = 0, requests = 0;
    for (const auto& c : cases) {
        const int32_t numberid = 90417 + logins;
        SCOPED_TRACE(std::string("\"") + c.account + "\", order " + std::to_string(c.order));
        g_localPlayer.SetSelf(RoomPlayer());  // a fresh start: no ids, no account
        const LoginRequest login = Login();
        events->GetLoginSink()->SendLoginRequest("login", &login);
        ASSERT_TRUE(EventFrames(lobby, 25010, ++logins));
        const std::vector<uint8_t> record = rogue::PlayerBase(7, numberid, c.account, "me", 5);
        const std::vector<uint8_t> answer = hallsim::ResultBody(25010, 0);
        if (c.order == kRecordFirst) {
            ASSERT_TRUE(lobby.Push(10, record));
            ASSERT_TRUE(PushLobby(6, answer));
        } else {
            ASSERT_TRUE(PushLobby(6, answer));
            ASSERT_TRUE(c.order == kAnswerFirst ? PushLobby(10, record) : coin.Push(10, record));
        }
        ASSERT_TRUE(PumpUntil([&] { return g_localPlayer.GetSelf().numberid != 0; }, kEventWaitMs));
        // Held from now on: another player's record, on either link, is not the player's.
        ASSERT_TRUE(coin.Push(10, rogue::PlayerBase(7, 55555, "player", "other", 6)));
        ASSERT_TRUE(PushLobby(10, rogue::PlayerBase(8, 55555, "player", "other", 6)));
        // A claim of relief beans (25040 of kind 21) names the player.
        events->RequestReliefCoin();
        std::vector<hallsim::Frame> claims;
        ASSERT_TRUE(PumpUntil(
            [&] {
                claims.clear();
                for (const hallsim::Frame& frame : lobby.Latest()->Frames()) {
                    hallsim::BodyReader in(frame.body);
                    in.I32(), in.I32(), in.Text(), in.Text();
                    if (frame.id == 25040 && in.I32() == 21)
                        claims.push_back(frame);
                }
                return static_cast<int>(claims.size()) > requests;
            },
            kEventWaitMs));
        hallsim::BodyReader in(claims[static_cast<size_t>(requests++)].body);
        EXPECT_EQ(in.I32(), 7);
        EXPECT_EQ(in.I32(), numberid) << "the request went out without the player's number";
        EXPECT_EQ(in.Text(), "player") << "requests name the account as the login did";
        const RoomPlayer self = g_localPlayer.GetSelf();
        EXPECT_EQ(self.numberid, numberid);
        EXPECT_STREQ(self.base.nickname, "me");
    }
}

}  // namespace
