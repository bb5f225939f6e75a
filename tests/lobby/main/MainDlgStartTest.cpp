// The main window's start-up: the local listener, the controller, the start-up settings and the
// first requests of the match and coin links against the test hall; its timers and update check.
#include "tools/fixtures/MainDlgFixture.h"

#include <arpa/inet.h>
#include <cerrno>

#include "common/update/UpdateFailure.h"
#include "lobby/clients/MatchClient.h"
#include "lobby/main/InstanceBeacon.h"
#include "lobby/core/LobbyCursors.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/win/MessageBox.h"
#include "tools/hallsim/FakeGameClient.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Connects to 127.0.0.1 or another loopback address; true when the connection was accepted.
bool ConnectsFrom(const char* address, int port)
{
    // The address is the target of the connection, not its source. A blocking connect succeeds
    // once the system has completed the handshake into the listener's backlog, so the window needs
    // no turn of its event loop to accept it. The socket is closed on both outcomes.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &target.sin_addr);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    close(fd);
    return connected;
}

TEST_F(MainDlgTest, StartUpOpensTheMatchAndCoinLinksThroughTheirRelays)
{
    match.UseDefaultScripts();
    coin.UseDefaultScripts();
    ASSERT_TRUE(match.Start());
    ASSERT_TRUE(coin.Start());
    // The relay addresses are read from the config while the window opens, so the config has to be
    // written before Open, with both halls already started.
    WriteConfig(Local(match), Local(coin));
    ASSERT_TRUE(Open());

    // Waiting for the second 18001 lets the exact list below be compared without a race: a wait
    // for the first one could end with only three of the four requests received.
    ASSERT_TRUE(PumpUntilFrames(match, 18001, 2));
    EXPECT_EQ(AppIds(match), (std::vector<int>{100, 18004, 18001, 18001}));
    ASSERT_EQ(match.Relays().size(), 1u);
    EXPECT_EQ(match.Relays()[0].address, "10.1.2.3");
    EXPECT_EQ(match.Relays()[0].port, 7100);

    ASSERT_TRUE(PumpUntilFrames(coin, 28103, 1));
    EXPECT_EQ(AppIds(coin), (std::vector<int>{100, 28201, 28207, 28103}));
    ASSERT_EQ(coin.Relays().size(), 1u);
    EXPECT_EQ(coin.Relays()[0].address, "10.1.2.4");

    // The INI defaults: maximised, novice card shown; the manifest goes to the controller.
    EXPECT_TRUE(dlg->IsMaximized());
    EXPECT_TRUE(dlg->Called("NoviceCard"));
    EXPECT_TRUE(fake->Called("LoadManifest " + folder.Path() + "gameversioncombine.zip"));
    EXPECT_TRUE(fake->Called("SetSink"));
    EXPECT_TRUE(dlg->AreSettingsLoaded());
}

TEST_F(MainDlgTest, StartUpGivesTheWindowItsIconAndLoadsTheFiveCursors)
{
    ASSERT_TRUE(Open());
    EXPECT_FALSE(dlg->GetWidget()->window()->windowIcon().isNull());
    for (LobbyCursor cursor :
         {LobbyCursor::Sit, LobbyCursor::Remove, LobbyCursor::Cursor7135, LobbyCursor::Arrow, LobbyCursor::Hand})
        EXPECT_NE(GetLobbyCursor(cursor), nullptr) << static_cast<int>(cursor);
}

TEST_F(MainDlgTest, TheSystemFactsCarryThePublicAddressAndItsLocation)
{
    // The address and the location are shared state outside the window. The test fills them, takes
    // the record, and blanks them again before checking, so that a failed check cannot leave them
    // set for another test.
    SetPublicAddressText("203.0.113.45");
    SetIpLocation(1101, 3);
    const LobbyRequest25005 record = CMainDlg::SystemFactsRecord();
    SetPublicAddressText("");
    SetIpLocation(0, 0);
    EXPECT_STREQ(record.publicAddress, "203.0.113.45");
    EXPECT_EQ(record.city, 1101);
    EXPECT_EQ(record.provider, 3);
}

TEST_F(MainDlgTest, StartUpSettingsComeFromTheIniFilesAndRunOnce)
{
    // Both values turn a default off: maxsize=2 leaves the window unmaximised, and show=1 keeps
    // the novice card from being shown. Without these files the start-up test above sees the
    // opposite.
    folder.WriteFile("config/WindowSize.ini", "[windowsize]\nmaxsize=2\n");
    folder.WriteFile("config/NoviceCard.ini", "[autoshow]\nshow=1\n");
    match.UseDefaultScripts();
    ASSERT_TRUE(match.Start());
    WriteConfig(Local(match), "");
    ASSERT_TRUE(Open());
    EXPECT_FALSE(dlg->IsMaximized());
    EXPECT_FALSE(dlg->Called("NoviceCard"));
    EXPECT_TRUE(lines.Contains("读取CoinServer中转地址失败, ip="));
    // The first link must have been counted before the settings are loaded again. Otherwise a late
    // first link could not be told from one made by the second call.
    ASSERT_TRUE(PumpUntil([&] { return match.LinkCount() == 1; }, kHallWaitMs));

    // Open has already loaded the settings, so this call must do nothing. The 200 ms of pumping
    // give a wrongly made second link time to reach the hall; the count stays 1 and the pages are
    // not created again.
    dlg->LoadStartupSettings();
    PumpFor(200);
    EXPECT_EQ(match.LinkCount(), 1);
    EXPECT_EQ(dlg->CountOf("CreatePages"), 1u);
}

TEST_F(MainDlgTest, WithoutRelayAddressesNoLinkIsMadeAndTheLogSaysSo)
{
    // Neither an empty text nor a bare address without a port yields a relay. The log line repeats
    // the text that was read, so the first ends right after "ip=".
    WriteConfig("", "10.0.0.1");
    ASSERT_TRUE(Open());
    EXPECT_TRUE(lines.Contains("读取比赛服务中转地址失败, ip="));
    EXPECT_TRUE(lines.Contains("读取CoinServer中转地址失败, ip=10.0.0.1"));
    EXPECT_EQ(dlg->GetMatchClient(), nullptr);
    EXPECT_EQ(dlg->GetCoinClient(), nullptr);
}

TEST_F(MainDlgTest, ListenerTakesTheNextPortAndOnlyThisMachineReachesIt)
{
    // The port is read before Open because Open moves LocalListenPort on when it finds the port
    // busy. The holder really listens on it, so the window has to settle on the following one,
    // taken + 1.
    const int taken = LocalListenPort;
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(taken));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);

    ASSERT_TRUE(Open());
    close(holder);
    EXPECT_EQ(LocalListenPort, taken + 1);
    EXPECT_TRUE(ConnectsFrom("127.0.0.1", LocalListenPort));
    // Another address of this machine (the loopback network's second address) is not served.
    EXPECT_FALSE(ConnectsFrom("127.0.0.2", LocalListenPort));
}

TEST_F(MainDlgTest, GameClientsOnTheLocalPortGetALinkUntilTheyLeave)
{
    ASSERT_TRUE(Open());
    hallsim::FakeGameClient first(keys);
    hallsim::FakeGameClient second(keys);
    ASSERT_TRUE(first.Connect(LocalListenPort, kHallWaitMs));
    ASSERT_TRUE(second.Connect(LocalListenPort, kHallWaitMs));
    EXPECT_TRUE(first.Announce(31));
    first.Drop();
    // The window notices the dropped connection through its event loop, so it needs this time
    // before the second client shows that its own link was left alone.
    PumpFor(300);
    // The other link still carries its requests; the window closes with it open.
    EXPECT_TRUE(second.Announce(32));
    PumpFor(100);
    EXPECT_FALSE(second.Link()->IsClosed());
}

TEST_F(MainDlgTest, ASecondLobbyTellsThePlayerAndBringsTheRunningOneForward)
{
    int knocks = 0;
    CInstanceBeacon running;  // the beacon of the user's first lobby
    ASSERT_TRUE(running.Open([&] { ++knocks; }));
    std::vector<std::string> boxes;
    SetMessageBoxOverride([&](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        EXPECT_EQ(knocks, 0) << "the running lobby comes forward once the player has read the box";
        return IDOK;
    });
    // A pipe that cannot be opened is not enough for the box: the next test has the same failure
    // without a running beacon and expects a silent end. The beacon opened above makes the
    // difference.
    fake->openResult = false;
    EXPECT_FALSE(Open());
    // The override refers to local variables of this test, so it is removed before they go out of
    // scope.
    SetMessageBoxOverride(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"大厅已经在运行中了，请使用已打开的大厅窗口。"});
    // The knock reaches the running beacon through the event loop, so it is waited for rather than
    // read at once.
    EXPECT_TRUE(PumpUntil([&] { return knocks == 1; }, kHallWaitMs));
}

TEST_F(MainDlgTest, AControllerThatCannotOpenItsPipeEndsTheWindowSilently)
{
    fake->openResult = false;
    dlg = std::make_unique<TestMainDlg>();
    dlg->Create(CMainDlg::IDD, nullptr);
    EXPECT_FALSE(dlg->IsInitialised());
    // The controller is closed and released even though its pipe never opened, and the window
    // keeps no pointer to it afterwards.
    EXPECT_TRUE(fake->Called("ClosePipe"));
    EXPECT_TRUE(fake->Called("Release"));
    EXPECT_EQ(dlg->GetLiveUpdate(), nullptr);
}

TEST_F(MainDlgTest, AMissingUiPackageEndsTheWindowBeforeAnyServerLink)
{
    match.UseDefaultScripts();
    ASSERT_TRUE(match.Start());
    // The match hall is running and its address is valid, so the zero links at the end show that
    // start-up stopped before connecting, not that there was nowhere to connect to.
    WriteConfig(Local(match), "");
    std::remove((folder.Path() + "XAR/NewLobby/onload.lua").c_str());
    std::vector<std::string> boxes;
    SetMessageBoxOverride([&](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    dlg = std::make_unique<TestMainDlg>();
    dlg->Create(CMainDlg::IDD, nullptr);
    SetMessageBoxOverride({});
    EXPECT_EQ(boxes, (std::vector<std::string>{"Load XAR failed!"}));
    EXPECT_FALSE(dlg->IsInitialised());
    EXPECT_FALSE(dlg->AreSettingsLoaded());
    PumpFor(200);
    EXPECT_EQ(match.LinkCount(), 0);
}

TEST_F(MainDlgTest, GameUpdateCheckFollowsTheControllersAnswer)
{
    ASSERT_TRUE(Open());
    auto entry = MakeEntry(3, 31, "room");
    std::strcpy(entry->info.shortname, "chess");
    // Each row gives the controller's answer, the value the message returns and the text the
    // player sees. Only the up-to-date answer and the bare 3 return 1; a queued update returns 0
    // without a text, while missing information and a busy updater return 0 with one.
    struct Case {
        int32_t answer;
        LRESULT result;
        const char* box;
    } cases[] = {
        {LIVEUPDATE_QUEUED, 0, ""},
        {LIVEUPDATE_NO_INFO, 0, "进入房间失败, 无法连接至游戏更新服务"},
        {LIVEUPDATE_UP_TO_DATE, 1, ""},
        {LIVEUPDATE_BUSY, 0, "更新程序已经在运行中了，请等待当前任务结束，再进行新的更新任务"},
        {3, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fake->moduleResult = c.answer;
        // The box keeps its last text, so it is blanked before each row. Without this the
        // up-to-date row, which expects no text, would still find the one left by the row before
        // it.
        dlg->GetMessageDlg()->ShowMessage("", 16, nullptr, 0, 0, 1);
        EXPECT_EQ(dlg->SendMessage(LobbyMessage::kCheckGameUpdate, reinterpret_cast<WPARAM>(entry.get())), c.result);
        EXPECT_EQ(dlg->GetMessageDlg()->GetText(), c.box);
        EXPECT_TRUE(fake->Called("UpdateModule room chess"));
        EXPECT_TRUE(fake->Called("SetUpdaterWindowPos -1 3"));
    }
    // The entry travels as a pointer in the WPARAM. A null one is answered with 0 and a text of
    // its own.
    EXPECT_EQ(dlg->SendMessage(LobbyMessage::kCheckGameUpdate, 0), 0);
    EXPECT_EQ(dlg->GetMessageDlg()->GetText(), "系统繁忙，不能更新，请重新登录再试");
}

// An update that failed says what failed. One the player can mend (the disk full, no right to
// write the game's folder), and one whose updater ended before it was done, is offered again: OK
// starts the room's update as the double click on its entry did. A failure of the update server
// keeps its text, which names the network.
TEST_F(MainDlgTest, AFailedOrInterruptedUpdateSaysWhatFailedAndOkTriesAgain)
{
    ASSERT_TRUE(Open());
    auto entry = MakeEntry(3, 31, "room");
    std::strcpy(entry->info.shortname, "chess");
    // The result delivered below names only "chess", not the room, so the "room" in the expected
    // retry has to come from this entry.
    dlg->entries.push_back(entry.get());
    fake->moduleResult = LIVEUPDATE_QUEUED;
    ASSERT_EQ(dlg->SendMessage(LobbyMessage::kCheckGameUpdate, reinterpret_cast<WPARAM>(entry.get())), 0);
    // Status 1 alone does not decide the box; the text does. One built by UpdateFailureText
    // carries the error number: ENOSPC and EDQUOT both lead to the disk text, EACCES to the folder
    // rights. The plain "HTTP 404" text gets the network message and no retry. An interrupted
    // update is known by its status, with an empty text.
    struct Case {
        int32_t status;
        std::string text;
        const char* box;
        bool retry;
    } cases[] = {
        {1, "chess.zip: HTTP 404", "象棋 更新失败，请确保更新时游戏不处于运行状态并检查您的网络连接或稍后重新尝试",
         false},
        {1, UpdateFailureText(ENOSPC, "安装文件出错!(game/chess/chess)"),
         "象棋 更新失败，磁盘空间不足，请清理磁盘空间后点击确定重新尝试", true},
        {1, UpdateFailureText(EDQUOT, "写入本地文件出错!(Update/Games/chess/chess.zip)"),
         "象棋 更新失败，磁盘空间不足，请清理磁盘空间后点击确定重新尝试", true},
        {1, UpdateFailureText(EACCES, "安装文件出错!(game/chess/chess)"),
         "象棋 更新失败，没有写入游戏目录的权限，请检查目录权限后点击确定重新尝试", true},
        {kUpdateInterrupted, "", "象棋 更新未完成，更新程序已中途退出，点击确定重新尝试", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // The update queued before the loop has already recorded the same UpdateModule call.
        // Without clearing, the first row, which expects no retry, would fail on that old call.
        fake->calls.clear();
        fake->sink->OnUpdateResult({ModuleUpdateResult{"chess", "象棋", c.text, c.status}});
        CMessageDlg* box = dlg->GetMessageDlg();
        EXPECT_EQ(box->GetText(), c.box);
        EXPECT_TRUE(box->IsWindowVisible());
        // The box's user value ties OK to the retry. With 0 the same click, made for every row,
        // just starts nothing.
        EXPECT_EQ(box->GetUserValue(), c.retry ? CMainDlg::kRetryUpdateBoxValue : 0);
        box->OnButtonClick(CMessageDlg::kOk);
        EXPECT_EQ(fake->Called("UpdateModule room chess"), c.retry) << "OK tries again";
    }
}

TEST_F(MainDlgTest, EnterAndEscapeDoNotCloseTheWindow)
{
    ASSERT_TRUE(Open());
    dlg->ShowWindow(SW_SHOW);
    // A dialog turns Enter into IDOK and Escape into IDCANCEL, so these two commands stand for the
    // keys.
    dlg->SendMessage(WM_COMMAND, IDOK);
    dlg->SendMessage(WM_COMMAND, IDCANCEL);
    PumpFor(50);
    EXPECT_TRUE(dlg->IsWindowVisible());
    // The private request to end as Cancel does end it (a modeless window hides).
    dlg->SendMessage(LobbyMessage::kEndAsCancel);
    EXPECT_FALSE(dlg->IsWindowVisible());
}

TEST_F(MainDlgTest, MatchTimerStartsTheGameClientOfASignedUpMatchAboutToBegin)
{
    ASSERT_TRUE(Open());
    // Of the three entries only this one is both signed up and close to its start. The second is
    // signed up but has 500 left; the third has 10 left but no sign-up.
    auto soon = MakeEntry(1, 41, "soon");
    soon->liveStatus.lefttime = 119;
    soon->liveStatus.status = 2;
    soon->signedUp = true;
    auto later = MakeEntry(1, 42, "later");
    later->liveStatus.lefttime = 500;
    later->liveStatus.status = 1;
    later->signedUp = true;
    auto notSigned = MakeEntry(2, 43, "free");
    notSigned->liveStatus.lefttime = 10;
    notSigned->liveStatus.status = 1;
    dlg->entries = {soon.get(), later.get(), notSigned.get()};

    // Each check takes one off lefttime, so two calls bring 119 to 117 and 500 to 498. The start
    // is requested on both checks, as nothing marks the match as already started between them.
    dlg->CheckMatchSignups();
    dlg->CheckMatchSignups();
    EXPECT_EQ(dlg->CountOf("StartClient 41"), 2u);
    EXPECT_FALSE(dlg->Called("StartClient 42"));
    EXPECT_FALSE(dlg->Called("StartClient 43"));
    EXPECT_EQ(soon->liveStatus.lefttime, 117);
    EXPECT_EQ(later->liveStatus.lefttime, 498);
    EXPECT_TRUE(lines.Contains("报名了该比赛，并且比赛处于2状态"));
}

}  // namespace
