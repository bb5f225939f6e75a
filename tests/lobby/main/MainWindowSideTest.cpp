// The main window's own side: layout, pages and tabs, the close box, the buttons and the commands.
#include "MainWindowSideFixture.h"

#include "tests/support/faults/WriteFault.h"

#include "foundation/util/TextConv.h"
#include "lobby/core/LobbyMessages.h"

namespace {

TEST_F(MainWindowSideTest, LayoutPlacesEveryChildAtBothWindowSizes)
{
    ASSERT_TRUE(OpenSide());
    EXPECT_FALSE(side->IsMaximized());
    for (const CSize size : {CSize(1024, 768), CSize(1200, 900)}) {
        SCOPED_TRACE(size.cx);
        side->MoveWindow(0, 0, size.cx, size.cy);
        const CRect c = side->GetContentRect();
        EXPECT_EQ(side->m_advertRect, CRect(264, 40, 584, 90));
        EXPECT_EQ(side->m_countRect, CRect(10, 113, 160, 129));
        EXPECT_EQ(side->m_logoRect, CRect(8, 32, 72, 96));
        EXPECT_EQ(side->m_leftPaneRect, CRect(2, 100, 364, c.Height() - 2));
        // The home page leaves the list and the card in place.
        EXPECT_EQ(ChildRect(side->GetRoomPage()), CRect(c.left + 366, c.top, c.right - 2, c.bottom - 2));
        EXPECT_EQ(ChildRect(Tabs()), CRect(c.left + 2, c.bottom - 3, c.right - 138, c.bottom + 25));
        EXPECT_EQ(ChildRect(side->GetGameListPanel()), CRect(c.left + 2, c.top + 100, c.left + 364, c.bottom - 2));
        EXPECT_EQ(ChildRect(side->GetOnlineTime()), CRect(size.cx - 140, size.cy - 25, size.cx - 5, size.cy - 5));
        EXPECT_EQ(ChildRect(side->GetPlayerCard()), CRect(4, 103, 368, 204));
        // The tabs and the online time lie whole on the frame's status band, inside its outer
        // border; the function buttons lie in the top band, clear of the advert strip.
        EXPECT_LT(ChildRect(Tabs()).bottom, size.cy);
        EXPECT_GE(ChildRect(side->GetOnlineTime()).top, c.bottom);
        for (int id : {CMainDlg::kChargeButton, CMainDlg::kMallButton, CMainDlg::kBankButton, CMainDlg::kMeButton}) {
            const CRect button = ChildRect(side->GetDlgItem(id));
            EXPECT_LE(button.bottom, c.top) << id;
            EXPECT_GT(button.left, side->m_advertRect.right) << id;
        }
        // The home page fills the room page inside its two-pixel frame.
        CRect page;
        side->GetRoomPage()->GetClientRect(&page);
        EXPECT_EQ(ChildRect(side->GetRoomPage()->GetChildExplorer()).Size(),
                  CSize(page.Width() - 4, page.Height() - 4));
    }
}

TEST_F(MainWindowSideTest, TheStatusBandShowsALostHallLinkUntilItIsBack)
{
    ASSERT_TRUE(lobby.Start());
    ASSERT_TRUE(OpenSide());
    ASSERT_TRUE(side->Connect("127.0.0.1", lobby.Port(), kLinkDirect));
    ASSERT_TRUE(PumpUntil([&] { return side->GetLobbyClient()->IsConnected(); }, kHallWaitMs));
    const CRect c = side->GetContentRect();
    const CRect tabs = ChildRect(Tabs());
    EXPECT_FALSE(side->IsLinkLostShown());

    hallsim::SimLink* first = lobby.Latest();
    first->Drop();
    ASSERT_TRUE(PumpUntil([&] { return side->IsLinkLostShown(); }, kHallWaitMs));
    // The note sits in the status band left of the online time; the tabs make room for it.
    const QImage shot = side->GetWidget()->grab().toImage();
    const std::string shots = (QCoreApplication::applicationDirPath() + "/../shots/lobby/").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(shots)));
    EXPECT_TRUE(shot.save(QString::fromStdString(shots + "main-window-link-lost.png")));
    const CRect time = ChildRect(side->GetOnlineTime());
    EXPECT_EQ(shot.pixel(time.left - 10, time.top + 1), qRgb(208, 52, 44));
    EXPECT_LE(ChildRect(Tabs()).right, time.left - 280);
    EXPECT_GE(ChildRect(Tabs()).top, c.bottom - 3);

    // The pool connects again by itself: the band is as it was.
    ASSERT_TRUE(PumpUntil([&] { return !side->IsLinkLostShown(); }, kHallWaitMs));
    EXPECT_NE(lobby.Latest(), first);
    EXPECT_EQ(ChildRect(Tabs()), tabs);
    EXPECT_NE(side->GetWidget()->grab().toImage().pixel(time.left - 10, time.top + 1), qRgb(208, 52, 44));
}

TEST_F(MainWindowSideTest, TitleTabsHomePageAndAdvertComeFromTheConfiguration)
{
    ASSERT_TRUE(OpenSide());
    std::string title;
    side->GetWindowText(title);
    EXPECT_EQ(title, "大厅");
    ASSERT_EQ(Tabs()->GetPageCount(), 1);
    PageItem* home = Tabs()->GetPage(0);
    EXPECT_EQ(home->title, " 首 页 ");
    EXPECT_FALSE(home->closable);
    EXPECT_FALSE(home->coversList);
    EXPECT_EQ(home->iconFrame, 7);
    EXPECT_EQ(home->key, static_cast<void*>(static_cast<CWnd*>(side->GetRoomPage()->GetChildExplorer())));
    EXPECT_EQ(side->GetRoomPage()->GetChildExplorer()->GetAddress(), "http://site.test/home.html");
    // No advert path: the advert address is the site's and every layout opens it again.
    EXPECT_EQ(side->GetAdvertAddress(), "http://site.test/");
    // The window was shown only once its start-up settings were applied.
    EXPECT_TRUE(side->AreSettingsLoaded());
}

// Another page opened in the home tab (a link of the home page, a group's introduction): a click
// on the home tab brings the home page back, from the tab itself or from a room's.
TEST_F(MainWindowSideTest, AClickOnTheHomeTabBringsTheHomePageBack)
{
    ASSERT_TRUE(OpenSide());
    CDlgChildExplorer* home = side->GetRoomPage()->GetChildExplorer();
    const std::string homePage = "http://site.test/home.html", intro = "http://site.test/rules/sample.html";
    const auto clickTab = [&](int index) {
        Tabs()->GetWidget()->grab();  // the tabs are laid out as they are drawn
        const CRect tab = Tabs()->GetPage(index)->rect;
        Tabs()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.left + 6, tab.CenterPoint().y));
        Tabs()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(tab.left + 6, tab.CenterPoint().y));
    };
    side->ShowHomeTab(intro);
    EXPECT_EQ(home->GetAddress(), intro) << "the game list's introduction";
    clickTab(0);
    EXPECT_EQ(home->GetAddress(), homePage);
    EXPECT_TRUE(home->IsWindowVisible());

    auto entry = MakeEntry(3, 41, "room41");
    ASSERT_EQ(OpenRoom(entry.get()), 0);
    home->Navigate(intro.c_str());
    clickTab(0);
    EXPECT_EQ(Tabs()->GetCurSel(), 0);
    EXPECT_EQ(home->GetAddress(), homePage);
    EXPECT_FALSE(Room(41)->IsWindowVisible());
    // A room's tab clicked again stays shown.
    clickTab(1);
    clickTab(1);
    EXPECT_TRUE(Room(41)->IsWindowVisible());
}

TEST_F(MainWindowSideTest, EmptyAdvertShowsThePictureInsideItsFrame)
{
    WriteConfig("", "", "");
    ASSERT_TRUE(OpenSide());
    EXPECT_EQ(side->GetAdvertAddress(), "");
    side->ShowWindow(SW_SHOW);
    QImage shot = side->GetWidget()->grab().toImage();
    const CRect frame(263, 39, 585, 91);
    const QRgb line = qRgb(0x93, 0xE7, 0xFF);  // COLORREF 0xFFE793
    EXPECT_EQ(shot.pixel(frame.left, frame.top + 10), line);
    EXPECT_EQ(shot.pixel(frame.right - 1, frame.top + 10), line);
    EXPECT_EQ(shot.pixel(frame.left + 100, frame.bottom - 1), line);
    // The default skin's advert picture is drawn inside: its top-left pixel is not the frame's.
    EXPECT_NE(shot.pixel(frame.left + 1, frame.top + 1), line);
}

TEST_F(MainWindowSideTest, RoomTabHidesTheListAndCardAndWidensThePage)
{
    ASSERT_TRUE(OpenSide());
    auto entry = MakeEntry(3, 41, "room41");
    std::strcpy(entry->info.shortname, "sample");
    ASSERT_EQ(OpenRoom(entry.get()), 0);
    ASSERT_NE(Room(41), nullptr);
    ASSERT_EQ(Tabs()->GetPageCount(), 2);
    EXPECT_EQ(Tabs()->GetCurSel(), 1);
    EXPECT_TRUE(Tabs()->GetPage(1)->closable);
    EXPECT_TRUE(Tabs()->GetPage(1)->coversList);
    EXPECT_EQ(Tabs()->GetPage(1)->title, "room41");
    const CRect c = side->GetContentRect();
    EXPECT_FALSE(side->GetGameListPanel()->IsWindowVisible());
    EXPECT_FALSE(side->GetPlayerCard()->IsWindowVisible());
    EXPECT_EQ(ChildRect(side->GetRoomPage()).left, c.left + 2);
    EXPECT_TRUE(Room(41)->IsWindowVisible());
    EXPECT_FALSE(side->GetRoomPage()->GetChildExplorer()->IsWindowVisible());

    Tabs()->SetCurSel(0);
    EXPECT_TRUE(side->GetGameListPanel()->IsWindowVisible());
    EXPECT_TRUE(side->GetPlayerCard()->IsWindowVisible());
    EXPECT_EQ(ChildRect(side->GetRoomPage()).left, c.left + 366);
    EXPECT_FALSE(Room(41)->IsWindowVisible());

    // The same matchid again: logged, nothing changes.
    EXPECT_EQ(OpenRoom(entry.get()), 1);
    EXPECT_TRUE(lines.Contains("要创建的比赛已存在"));
    EXPECT_EQ(Tabs()->GetPageCount(), 2);
    EXPECT_EQ(OpenRoom(nullptr), 1);
    EXPECT_TRUE(lines.Contains("比赛不存在，返回"));
}

TEST_F(MainWindowSideTest, CloseBoxRefusesRunningGameAsksLotteryScriptOrLeavesTheRoom)
{
    folder.WriteFile("XAR/Lottery/layout/callback/callback.lua", "function ShowMainWnd(id) _G.lotteryShown = id end\n");
    ASSERT_TRUE(OpenSide());
    auto playing = MakeEntry(3, 51, "playing");
    auto lottery = MakeEntry(3, 52, "lottery");
    lottery->info.lottery = true;
    auto plain = MakeEntry(3, 53, "plain");
    for (MatchItem* entry : {playing.get(), lottery.get(), plain.get()})
        ASSERT_EQ(OpenRoom(entry), 0);
    ASSERT_EQ(Tabs()->GetPageCount(), 4);
    const auto page = [&](int32_t matchid) {
        return Tabs()->GetPage(Tabs()->FindPage(static_cast<void*>(static_cast<CWnd*>(Room(matchid)))));
    };
    const auto closeBox = [&](int32_t matchid) {
        PageItem* item = page(matchid);
        const LRESULT answer = side->SendMessage(WM_QUERY_PAGE_CLOSE, reinterpret_cast<WPARAM>(item));
        if (answer)
            side->OnPageClose(item);
        PumpFor(100);
        return answer;
    };

    // A running game client: the tab may close, but the room refuses and stays.
    Room(51)->m_shell = reinterpret_cast<CShellClient*>(side.get());  // any link: only its presence counts
    Room(51)->m_gameProcess = 1;
    EXPECT_EQ(closeBox(51), 1);
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "您现在正在游戏中，请等待游戏结束，游戏客户端关闭后再尝试退出房间");
    EXPECT_NE(Room(51), nullptr);
    Room(51)->m_shell = nullptr;
    Room(51)->m_gameProcess = 0;

    // A lottery room: its script is asked with the matchid and the tab stays.
    EXPECT_EQ(closeBox(52), 0);
    lua_State* state = side->GetScriptCaller().State();
    lua_getglobal(state, "lotteryShown");
    EXPECT_EQ(lua_tointeger(state, -1), 52);
    lua_pop(state, 1);
    EXPECT_NE(Room(52), nullptr);

    // An ordinary room without a game-server link is left at once: tab, window and map entry go.
    EXPECT_EQ(closeBox(53), 1);
    EXPECT_EQ(Room(53), nullptr);
    EXPECT_EQ(Tabs()->GetPageCount(), 3);
    // The home page matches no room, so nothing closes it.
    side->OnPageClose(Tabs()->GetPage(0));
    PumpFor(100);
    EXPECT_EQ(Tabs()->GetPageCount(), 3);

    // The room's own quit button: refused the same way while its game client runs, else the room
    // is left.
    side->GetMessageDlg()->ShowWindow(SW_HIDE);
    Room(51)->m_shell = reinterpret_cast<CShellClient*>(side.get());
    Room(51)->m_gameProcess = 1;
    Room(51)->OnButtonClick(CDlgPublicRoom::kQuitButton);
    PumpFor(100);
    EXPECT_TRUE(BoxShown());
    ASSERT_NE(Room(51), nullptr);
    Room(51)->m_shell = nullptr;
    Room(51)->m_gameProcess = 0;
    Room(51)->OnButtonClick(CDlgPublicRoom::kQuitButton);
    PumpFor(100);
    EXPECT_EQ(Room(51), nullptr);
}

TEST_F(MainWindowSideTest, MatchPageOpensAndClosesThroughItsMessages)
{
    ASSERT_TRUE(OpenSide());
    auto match = MakeEntry(1, 61, "match61");
    side->entries = {match.get()};
    EXPECT_EQ(side->SendMessage(LobbyMessage::kOpenMatchPage, 0, 0), 0);
    EXPECT_EQ(side->SendMessage(LobbyMessage::kOpenMatchPage, 0, 99), 2);
    EXPECT_EQ(side->SendMessage(LobbyMessage::kCloseMatchPage), 1);  // none open
    ASSERT_EQ(side->SendMessage(LobbyMessage::kOpenMatchPage, 0, 61), 0);
    CDlgMatch* dialog = side->GetRoomPage()->m_matchDlg;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetMatch(), match.get());
    ASSERT_EQ(Tabs()->GetPageCount(), 2);
    EXPECT_EQ(Tabs()->GetCurSel(), 1);
    EXPECT_FALSE(Tabs()->GetPage(1)->coversList);
    EXPECT_TRUE(side->GetGameListPanel()->IsWindowVisible());
    EXPECT_TRUE(dialog->IsWindowVisible());

    // Its close box posts WM_USER+96, which removes the tab and the dialog.
    side->OnPageClose(Tabs()->GetPage(1));
    PumpUntil([&] { return side->GetRoomPage()->m_matchDlg == nullptr; }, kHallWaitMs);
    EXPECT_EQ(side->GetRoomPage()->m_matchDlg, nullptr);
    EXPECT_EQ(Tabs()->GetPageCount(), 1);
    EXPECT_EQ(Tabs()->GetCurSel(), 0);
}

TEST_F(MainWindowSideTest, LeaveRoomWithoutLinkClosesAtOnceAndCloseRoomClearsTheTarget)
{
    ASSERT_TRUE(OpenSide());
    auto entry = MakeEntry(3, 71, "room71");
    ASSERT_EQ(OpenRoom(entry.get()), 0);
    CParvio unconnected(71);
    side->SetLeaveRoomTarget(&unconnected);
    EXPECT_EQ(side->SendMessage(LobbyMessage::kLeaveRoom, reinterpret_cast<WPARAM>(&unconnected), 71), 0);
    EXPECT_EQ(Room(71), nullptr);
    EXPECT_EQ(side->GetLeaveRoomTarget(), nullptr);
    EXPECT_EQ(Tabs()->GetPageCount(), 1);
    // A room that is not open: nothing.
    EXPECT_EQ(side->SendMessage(LobbyMessage::kCloseRoom, 71, 1), 0);
}

// A room told to go while a modal loop runs (its table's password box, say, whose code goes on
// with the room once it returns) stays until that code has returned to the event loop.
TEST_F(MainWindowSideTest, ARoomLeftDuringAModalLoopGoesOnceTheLoopsOpenerHasReturned)
{
    ASSERT_TRUE(OpenSide());
    auto entry = MakeEntry(3, 73, "room73");
    ASSERT_EQ(OpenRoom(entry.get()), 0);
    CParvio unconnected(73);
    bool thereDuringTheBox = false;
    SetMessageBoxOverride([&](HWND, const std::string&, const std::string&, UINT) {
        side->SendMessage(LobbyMessage::kLeaveRoom, reinterpret_cast<WPARAM>(&unconnected), 73);
        thereDuringTheBox = Room(73) != nullptr;
        return IDOK;
    });
    EXPECT_EQ(AfxMessageBox("请输入桌子密码", MB_OKCANCEL), IDOK);
    SetMessageBoxOverride(nullptr);
    EXPECT_TRUE(thereDuringTheBox);
    EXPECT_NE(Room(73), nullptr) << "the box's opener has not returned yet";
    EXPECT_TRUE(PumpUntil([&] { return Room(73) == nullptr; }, kHallWaitMs));
    EXPECT_EQ(Tabs()->GetPageCount(), 1);
}

TEST_F(MainWindowSideTest, LeaveRoomWithALinkClosesTheLinkWithoutReconnecting)
{
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(OpenSide());
    auto entry = MakeEntry(3, 72, "room72");
    ASSERT_TRUE(side->ConnectGameServer("127.0.0.1", game.Port(), kLinkDirect, entry.get()));
    CParvio* client = side->GetGameClient();
    ASSERT_TRUE(PumpUntil([&] { return client->IsConnected(); }, kHallWaitMs));
    ASSERT_EQ(OpenRoom(entry.get(), client), 0);
    EXPECT_EQ(Room(72)->m_gameClient, client);
    ASSERT_TRUE(PumpUntil([&] { return game.Latest() && game.Latest()->CountOf(18001) >= 2; }, kHallWaitMs));

    side->PostMessage(LobbyMessage::kLeaveRoom, reinterpret_cast<WPARAM>(client), 72);
    ASSERT_TRUE(PumpUntil([&] { return !client->IsConnected(); }, kHallWaitMs));
    // The page closes when the loss of the link is reported.
    EXPECT_TRUE(PumpUntil([&] { return Room(72) == nullptr; }, kHallWaitMs));
    PumpFor(3500);  // longer than the pool's reconnect interval
    EXPECT_EQ(game.LinkCount(), 1);
}

TEST_F(MainWindowSideTest, SystemCloseDoesNothingDuringStartUpAndAsksAfterwards)
{
    ASSERT_TRUE(OpenSide(true));
    EXPECT_FALSE(side->visibleDuringStartUp);
    EXPECT_FALSE(BoxShown());
    EXPECT_FALSE(side->Called("Quit"));

    std::remove((folder.Path() + "config/WindowSize.ini").c_str());
    side->SendMessage(WM_CLOSE);
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "您决定退出大厅吗？");
    EXPECT_EQ(side->GetMessageDlg()->GetUserValue(), CMainDlg::kOutdatedBoxValue);
    side->GetMessageDlg()->OnButtonClick(CMessageDlg::kCancel);
    EXPECT_FALSE(side->Called("Quit"));
    EXPECT_FALSE(folder.Exists("config/WindowSize.ini"));

    side->SendMessage(WM_CLOSE);
    side->GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
    EXPECT_TRUE(side->Called("Quit"));
    CIniReader ini(folder.Path() + "config/WindowSize.ini");
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.GetValue("windowsize", "maxsize", ""), "0");
    side->ShowWindow(SW_SHOW);
    EXPECT_TRUE(side->IsWindowVisible());
}

// The window size the disk does not take is told before the lobby ends, which it does once the
// player has read it.
TEST_F(MainWindowSideTest, AWindowSizeThatCannotBeSavedIsToldBeforeTheLobbyEnds)
{
    ASSERT_TRUE(OpenSide());
    ASSERT_FALSE(side->IsMaximized());
    // The file holds another size than the window's: a file that holds it already is not written.
    folder.WriteFile("config/WindowSize.ini", "[windowsize]\nmaxsize=1\n");
    side->SendMessage(WM_CLOSE);
    {
        ScopedWriteFault full("WindowSize.ini");
        side->GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
        EXPECT_GE(full.Refused(), 1);
    }
    EXPECT_FALSE(side->Called("Quit"));
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "窗口大小未能保存（磁盘空间已满），下次启动大厅时仍按原来的大小显示。");
    side->GetMessageDlg()->OnButtonClick(CMessageDlg::kOk);
    EXPECT_TRUE(side->Called("Quit"));
}

TEST_F(MainWindowSideTest, DestroyingTheWindowIsLogged)
{
    ASSERT_TRUE(OpenSide());
    lines.Clear();
    side->DestroyWindow();
    EXPECT_EQ(lines.Count("CMainDlg::OnDestroy"), 1);
}

TEST_F(MainWindowSideTest, CloseButtonRefusesWhileAGameRunsAndMaximiseSwapsTheButtons)
{
    ASSERT_TRUE(OpenSide());
    auto entry = MakeEntry(3, 81, "room81");
    CParvio client(81);
    ASSERT_EQ(OpenRoom(entry.get(), &client), 0);
    Room(81)->m_gameProcess = 1;
    side->GetButtonClickSink()->OnButtonClick(CMainDlg::kCloseButton);
    EXPECT_EQ(BoxText(), "您现在正在游戏中，请等待游戏结束，游戏客户端关闭后再尝试退出大厅");
    EXPECT_NE(side->GetMessageDlg()->GetUserValue(), CMainDlg::kOutdatedBoxValue);
    Room(81)->m_gameProcess = 0;

    CWnd* maximise = side->GetDlgItem(CMainDlg::kMaximiseButton);
    CWnd* restore = side->GetDlgItem(CMainDlg::kRestoreButton);
    ASSERT_NE(maximise, nullptr);
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(maximise->IsWindowVisible() || !side->IsWindowVisible());
    side->ShowWindow(SW_SHOW);
    EXPECT_TRUE(maximise->IsWindowVisible());
    EXPECT_FALSE(restore->IsWindowVisible());
    side->GetButtonClickSink()->OnButtonClick(CMainDlg::kMaximiseButton);
    EXPECT_TRUE(side->IsMaximized());
    EXPECT_FALSE(maximise->IsWindowVisible());
    EXPECT_TRUE(restore->IsWindowVisible());
    side->GetButtonClickSink()->OnButtonClick(CMainDlg::kRestoreButton);
    EXPECT_FALSE(side->IsMaximized());
    EXPECT_TRUE(maximise->IsWindowVisible());
    EXPECT_FALSE(restore->IsWindowVisible());
}

TEST_F(MainWindowSideTest, ButtonsReachTheirPagesDialogsAndServers)
{
    coin.UseDefaultScripts();
    ASSERT_TRUE(coin.Start());
    WriteConfig("", Local(coin), kSiteConfig);
    folder.WriteFile("XAR/NewLobby/layout/Mall/luacode/ShowMallDlg.lua",
                     "function ShowMallDlg() _G.mallShown = 1 end\n");
    ASSERT_TRUE(OpenSide());
    RoomPlayer self;
    self.areaid = 7;
    self.numberid = 1234;
    g_localPlayer.SetSelf(self);
    struct Case {
        int id;
        const char* call;
    };
    const Case cases[] = {
        {CMainDlg::kChargeButton, "Open "},  // an empty pay address is handed on as it is
        {CMainDlg::kSiteCommand, "Open http://site.test/"},
        {CMainDlg::kHelpCommand, "Web 帮助 http://site.test/help.html"},
        {CMainDlg::kCustomCareCommand, "Web 客服 http://site.test/care.html"},
        {CMainDlg::kCoinInCommand, "Web 充值 http://site.test/coin.html"},
        {CMainDlg::kMeButton, "Dialog 142"},
        {CMainDlg::kOptionButton, "Options free"},
        {CMainDlg::kBankButton, "Dialog 169"},
    };
    for (const Case& c : cases) {
        side->calls.clear();
        side->GetButtonClickSink()->OnButtonClick(c.id);
        EXPECT_TRUE(side->Called(c.call)) << c.id;
    }
    // The card reports the options button too; it knows the machine lock.
    side->GetPlayerCard()->SetMachineLock(true);
    side->calls.clear();
    side->GetButtonClickSink()->OnButtonClick(CMainDlg::kOptionButton);
    EXPECT_TRUE(side->Called("Options locked"));

    ASSERT_TRUE(PumpUntil([&] { return coin.Latest() && coin.Latest()->CountOf(28103) >= 1; }, kHallWaitMs));
    side->GetButtonClickSink()->OnButtonClick(CMainDlg::kMallButton);
    EXPECT_TRUE(lines.Contains("CMainDlg::OnButtonClick() MSGGETSHOP"));
    EXPECT_TRUE(PumpUntilFrames(coin, 28103, 2));
    lua_State* state = side->GetScriptCaller().State();
    lua_getglobal(state, "mallShown");
    EXPECT_EQ(lua_tointeger(state, -1), 1);
    lua_pop(state, 1);
}

TEST_F(MainWindowSideTest, AnswersLeaveTheTargetRoomAndChargeOpensThePayPageFirst)
{
    ASSERT_TRUE(OpenSide());
    struct Case {
        int userValue;
        int result;
        bool leaves;
        bool pays;
    };
    const Case cases[] = {
        {CMainDlg::kLeaveBoxValue, 1, true, false},   {CMainDlg::kLeaveBoxValue, 2, true, false},
        {CMainDlg::kChargeBoxValue, 1, true, true},   {CMainDlg::kChargeBoxValue, 2, true, false},
        {CMainDlg::kInviteBoxValue, 2, false, false}, {4000, 1, false, false},
    };
    int32_t matchid = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userValue * 10 + c.result);
        auto entry = MakeEntry(3, ++matchid, "room");
        ASSERT_EQ(OpenRoom(entry.get()), 0);
        CParvio target(matchid);
        side->SetLeaveRoomTarget(&target);
        side->calls.clear();
        side->GetMessageDlgSink()->OnMessageResult(c.result, c.userValue);
        PumpFor(50);
        EXPECT_EQ(Room(matchid) == nullptr, c.leaves);
        EXPECT_EQ(side->Called("Open "), c.pays);
        side->SendMessage(LobbyMessage::kCloseRoom, matchid);
        side->SetLeaveRoomTarget(nullptr);
    }
}

// Two words the module knows; each answer is the first of them still in the text.
const char* TwoWords(const char* text)
{
    for (const char* word : {"bad", "worse"})
        if (std::strstr(text, word))
            return word;
    return nullptr;
}
// As the module answers: a word only where it starts on a character ("外挂", "啊").
const char* WholeCharacterWords(const char* text)
{
    const std::string all = text;
    for (const char* word : {"外挂", "啊"})
        for (size_t i = 0; i < all.size(); i += static_cast<unsigned char>(all[i]) >= 0x81 ? 2 : 1)
            if (all.compare(i, std::strlen(word), word) == 0)
                return word;
    return nullptr;
}
// A broken module: always the same word, whether it occurs or not.
const char* AlwaysAbsent(const char*)
{
    return "absent";
}
const char* AlwaysEmpty(const char*)
{
    return "";
}

TEST_F(MainWindowSideTest, MaskingCoversEveryWordAndEndsOnABrokenModule)
{
    ASSERT_TRUE(OpenSide());
    char text[] = "a bad and worse bad day";
    EXPECT_FALSE(side->MaskSensitiveWords(text));
    EXPECT_STREQ(text, "a bad and worse bad day");

    SetSensitiveWordCheck(&TwoWords);
    EXPECT_TRUE(side->MaskSensitiveWords(text));
    EXPECT_STREQ(text, "a *** and ***** *** day");

    // A word's bytes found across two characters before the word itself ("巴夤摇" holds those of
    // "外挂" from its second byte on) are no occurrence: they stay, and the word is masked.
    SetSensitiveWordCheck(&WholeCharacterWords);
    const struct {
        std::string text, masked;
    } chinese[] = {{"巴夤摇外挂", "巴夤摇****"}, {"卖外挂", "卖****"}, {"鞍、啊", "鞍、**"}};
    for (const auto& c : chinese) {
        std::vector<char> buffer(c.text.begin(), c.text.end());
        buffer.push_back('\0');
        EXPECT_TRUE(side->MaskSensitiveWords(buffer.data()));
        EXPECT_EQ(std::string(buffer.data()), c.masked) << AnsiToUtf8(c.text);
    }

    for (SensitiveWordCheck broken : {&AlwaysAbsent, &AlwaysEmpty}) {
        SetSensitiveWordCheck(broken);
        char clean[] = "nothing here";
        EXPECT_TRUE(side->MaskSensitiveWords(clean));
        EXPECT_STREQ(clean, "nothing here");
    }
}

TEST_F(MainWindowSideTest, UserLogoIsSavedUnderItsSectionAndAnUnsafeSectionIsRefused)
{
    ASSERT_TRUE(OpenSide());
    side->SaveUserLogo("player1", 5);
    side->SaveUserLogo("player2", -3);
    side->SaveUserLogo("player1", 12);
    CIniReader ini(folder.Path() + "config/userlogo.ini");
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.GetValue("player1", "logoid", ""), "12");
    EXPECT_EQ(ini.GetValue("player2", "logoid", ""), "-3");
    side->SaveUserLogo("bad]\nname", 9);
    CIniReader after(folder.Path() + "config/userlogo.ini");
    ASSERT_TRUE(after.ReadFile());
    EXPECT_EQ(after.SectionNames().size(), ini.SectionNames().size());
}

TEST_F(MainWindowSideTest, GameClientForAMatchStartsOnceWithItsCommandLineAsOneArgument)
{
    match.UseDefaultScripts();
    ASSERT_TRUE(match.Start());
    WriteConfig(Local(match), "", kSiteConfig);
    const std::string record = folder.Path() + "argv.txt";
    const std::string program = folder.WriteFile(
        "game/Parvio", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + record + "'\necho >> '" + record + "'\n");
    chmod(program.c_str(), 0755);
    ASSERT_TRUE(OpenSide());
    ASSERT_NE(side->GetMatchClient(), nullptr);
    auto entry = MakeEntry(1, 88, "match88");
    std::strcpy(entry->info.shellmode, "1'2 3'$HOME;x");
    std::strcpy(entry->info.shortname, "sample");
    side->SendMessage(WM_TIMER, CMainDlg::kMatchTimer);  // no entry signed up: nothing

    side->entries = {entry.get()};
    entry->signedUp = true;
    entry->liveStatus.status = 1;
    entry->liveStatus.lefttime = 60;
    side->SendMessage(WM_TIMER, CMainDlg::kMatchTimer);
    side->SendMessage(WM_TIMER, CMainDlg::kMatchTimer);
    ASSERT_TRUE(PumpUntil([&] { return folder.Exists("argv.txt"); }, kHallWaitMs));
    PumpFor(500);
    std::ifstream in(record);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "1|88'" + std::to_string(LocalListenPort) + "'1'2 3'$HOME;x'sample|\n");
    EXPECT_TRUE(lines.Contains("没有启动过客户端，启动客户端"));
}

TEST_F(MainWindowSideTest, StandUpNoticeGoesToTheRoomsGameClientOrElseTheMatchs)
{
    match.UseDefaultScripts();
    ASSERT_TRUE(match.Start());
    WriteConfig(Local(match), "", kSiteConfig);
    ASSERT_TRUE(OpenSide());
    ASSERT_NE(side->GetMatchClient(), nullptr);
    RoomPlayer self;
    self.game.tableid = 4;
    self.game.seat = 2;
    g_localPlayer.SetSelf(self);
    const auto sentNotices = [](FakeIndirConnect& link) {
        std::vector<std::vector<int32_t>> notices;
        for (const FakeIndirConnect::Sent& sent : link.TakeSent()) {
            EXPECT_EQ(sent.id, 20008);
            std::vector<int32_t> values(sent.body.size() / 4);
            std::memcpy(values.data(), sent.body.data(), values.size() * 4);
            notices.push_back(values);
        }
        return notices;
    };

    FakeIndirConnect roomLink;
    CShellClient roomShell;
    roomShell.SetConnection(&roomLink);
    auto entry = MakeEntry(3, 95, "room95");
    ASSERT_EQ(OpenRoom(entry.get()), 0);
    Room(95)->m_shell = &roomShell;
    side->SendStandUpNotice(95, 3);
    EXPECT_EQ(sentNotices(roomLink), (std::vector<std::vector<int32_t>>{{95, 4, 2, 3}}));

    FakeIndirConnect matchLink;
    CShellClient matchShell;
    matchShell.SetConnection(&matchLink);
    side->GetMatchClient()->MatchLinks()[96] = &matchShell;
    side->SendStandUpNotice(96, 1);
    side->SendStandUpNotice(97, 1);  // neither a room nor a game client: nothing
    side->GetMatchClient()->MatchLinks().erase(96);
    EXPECT_EQ(sentNotices(matchLink), (std::vector<std::vector<int32_t>>{{96, 4, 2, 1}}));
    Room(95)->m_shell = nullptr;
}

TEST_F(MainWindowSideTest, LotteryResultsAndDownloadResultsReachTheScripts)
{
    folder.WriteFile("XAR/Lottery/layout/callback/callback.lua",
                     "function OnResult(...) _G.lotteryResult = table.concat({...}, ',') end\n");
    ASSERT_TRUE(OpenSide());
    const int32_t record[7] = {1, 2, 3, 4, 5, 6, -7};
    EXPECT_EQ(side->SendMessage(LobbyMessage::kLotteryResult, reinterpret_cast<WPARAM>(record)), 0);
    EXPECT_EQ(side->SendMessage(LobbyMessage::kLotteryResult, 0), 0);  // no record: no call
    lua_State* state = side->GetScriptCaller().State();
    lua_getglobal(state, "lotteryResult");
    EXPECT_STREQ(lua_tostring(state, -1), "1,2,3,4,5,6,-7");
    lua_pop(state, 1);
    // No listener for the download result: nothing is called and nothing fails.
    EXPECT_EQ(side->SendMessage(LobbyMessage::kDownloadResult, 6), 0);
    ASSERT_EQ(luaL_dostring(state, "function OnDownload(code) _G.downloaded = code end"), 0);
    lua_getglobal(state, "OnDownload");
    CLuaListener::GetInstance()->AddListener("DownLoadCallBack", state, luaL_ref(state, LUA_REGISTRYINDEX));
    EXPECT_EQ(side->SendMessage(LobbyMessage::kDownloadResult, 6), 0);
    lua_getglobal(state, "downloaded");
    EXPECT_EQ(lua_tointeger(state, -1), 6);
    lua_pop(state, 1);
}

// Each function button's picture says what it does: under the pictogram, a caption of its own.
TEST_F(MainWindowSideTest, FunctionButtonPicturesCarryTheirCaptions)
{
    std::vector<QImage> captions;
    for (const char* name : {"fc-charge.bmp", "fc-mall.bmp", "fc-bank.bmp", "fc-me.bmp"}) {
        HBITMAP bitmap = LoadBitmapFile((folder.Path() + "resource/" + name).c_str(), 0);
        ASSERT_NE(bitmap, nullptr) << name;
        const QImage strip = bitmap->image;
        ::DeleteObject(bitmap);
        // Four states side by side; the caption is the normal cell's foot, below the pictogram.
        const int w = strip.width() / 4, h = strip.height();
        // A line of text inks most rows of it; a pictogram's foot would ink one or two.
        const QImage foot = strip.copy(1, h - 14, w - 2, 12);
        int inkedRows = 0;
        for (int y = 0; y < foot.height(); ++y) {
            int ink = 0;
            for (int x = 0; x < foot.width(); ++x)
                ink += qGray(foot.pixel(x, y)) > 200;
            inkedRows += ink >= 3;
        }
        EXPECT_GE(inkedRows, 6) << name;
        for (const QImage& other : captions)
            EXPECT_NE(foot, other) << name;
        captions.push_back(foot);
    }
}

TEST_F(MainWindowSideTest, ButtonsCarryTheirTooltipsAndThePagesReachTheBrowser)
{
    CBrowserViewNull::ClearVisited();
    ASSERT_TRUE(OpenSide());
    CToolTipCtrl* tips = side->GetTooltip();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->GetToolCount(), 8);  // every button but the charge button
    const std::pair<int, std::string> expected[] = {
        {CMainDlg::kMeButton, "您可以在个人中心修改游戏信息，查看道具信息，补填身份信息，修改登录密码。"},
        {CMainDlg::kCloseButton, "关闭"},
        {CMainDlg::kRestoreButton, "恢复"},
    };
    for (const auto& [id, text] : expected) {
        char buffer[256] = {};
        TOOLINFO info = {};
        info.lpszText = buffer;
        ASSERT_TRUE(tips->GetToolInfo(&info, side->GetDlgItem(id))) << id;
        EXPECT_EQ(std::string(buffer), text);
    }
    TOOLINFO none = {};
    EXPECT_FALSE(tips->GetToolInfo(&none, side->GetDlgItem(CMainDlg::kChargeButton)));
    EXPECT_EQ(tips->SendMessage(TTM_GETMAXTIPWIDTH), 300);

    // The home page and the advert page went to the browser.
    const std::vector<std::string>& visited = CBrowserViewNull::Visited();
    EXPECT_NE(std::find(visited.begin(), visited.end(), "http://site.test/home.html"), visited.end());
    EXPECT_NE(std::find(visited.begin(), visited.end(), "http://site.test/"), visited.end());
}

}  // namespace
