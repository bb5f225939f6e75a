// The lobby's main window: the owner of the links to the hall servers and of their call-backs.
#pragma once

// Thread contract: built on the stack of the lobby's start-up and run modally. Everything here
// runs on the UI thread except the call-back sub-objects and three handlers: the pool and the
// server clients call the sub-objects on the pool's dispatcher thread, and each hands its work to
// the UI thread through the window's blocking SendMessage (HandOff) and waits for it. So every
// handler of CMainDlg runs on the UI thread, but for the three that say they run on the dispatcher
// thread: OnAccept (a game client's link; it touches no window, m_shellLock guards the shell set),
// OnLobbyResult and OnGameServerResult (each hands the result over to the UI thread itself). A
// hand-off to a window that is gone or closing does nothing and answers 0.
// A handler that can open a modal loop (one that calls the package scripts, which may show a
// box) must not hold the link while the player looks at it: its hand-off takes copies of the
// records and is not waited for (HandOver). It runs in its place among the hand-offs, unless a
// script's box is open: then it waits until that box has closed (KitRunOutsideBoxes), so that
// boxes never open one inside another's loop. The room's game traffic, a game client's request for
// a seat and the rooms' online counts (which only change a number in the game list) are handed
// over the same way: the links to the game clients never wait for the UI thread on their account,
// nor the lobby link for a count.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "lobby/core/ActionSink.h"
#include "HostResolver.h"
#include "InstanceBeacon.h"
#include "lobby/core/BankSink.h"
#include "lobby/core/IdentitySink.h"
#include "lobby/core/LobbyRequestSink.h"
#include "lobby/core/LoginSink.h"
#include "lobby/core/LotterySink.h"
#include "lobby/core/MachineLockSink.h"
#include "lobby/core/MallSink.h"
#include "lobby/core/NoviceCardSink.h"
#include "lobby/core/PasswordSink.h"
#include "lobby/core/PersonalInfoSink.h"
#include "lobby/core/RecoverySink.h"
#include "lobby/core/RegisterSink.h"
#include "lobby/core/SpeakerSink.h"
#include "lobby/core/ReliefCoinSink.h"
#include "lobby/core/TransferSink.h"
#include "controls/ButtonClickSink.h"
#include "controls/MainFrameDialog.h"
#include "controls/MessageDlgSink.h"
#include "foundation/indir/IndirPoolSink.h"
#include "foundation/util/UrlDownLoader.h"
#include "lobby/clients/CoinServerSink.h"
#include "lobby/dialogs/AccountDialogFactory.h"
#include "lobby/clients/GameServerSink.h"
#include "lobby/clients/LobbyClientSink.h"
#include "lobby/clients/MainWindowPoster.h"
#include "lobby/clients/MatchClientSink.h"
#include "lobby/clients/MatchRoomSink.h"
#include "lobby/liveupdate/LiveUpdate.h"
#include "lobby/liveupdate/LiveUpdateSink.h"
#include "common/protocol/EnterRoomRequest.h"
#include "common/protocol/LobbyRecords.h"
#include "common/protocol/ResultInfo.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/core/MainDialog.h"
#include "lobby/script/ScriptCaller.h"
#include "platform/win/Image.h"

class CCoinServer;
class IPublicRoom;
class CScriptCall;
struct BagProp;
struct FindPlayerRecord;
class CLobbyClient;
class CMatchClient;
class CMessageDlg;
class CParvio;
class CShellClient;
class CDlgGameList;
class CDlgOption;
class CDlgOnlineTime;
class CDlgRoomPage;
class CDlgMe;
class CDlgBank;
class CWelfareDlg;
class CNoviceCardDlg;
class CExplorer;
class CPageCtrl;
class CPlayerInfoDlg;
class CToolTipCtrl;
class IButtonBar;
class IPageCtrlSink;
struct PageItem;
class IIndirPool;
struct MatchItem;

class CMainDlg : public CMainFrameDialog {
public:
    enum { IDD = 102 };
    enum : uintptr_t { kRefreshTimer = 258, kLinkTimer = 260, kMatchTimer = 514, kFlashTimer = 516 };
    // The main window's private messages are in lobby/core/LobbyMessages.h.
    // The user value of the message box that asks before entering a room with tips.
    static constexpr int kTipsBoxValue = 3026;
    // The user values of the server events' message boxes (answered in OnMessageResult).
    enum : int { kOutdatedBoxValue = 3027, kInviteBoxValue = 3028, kLeaveBoxValue = 3029, kChargeBoxValue = 3030 };
    // The user value of the message box that offers to try a failed game update again.
    static constexpr int kRetryUpdateBoxValue = 3031;
    // The user value of the box that says the window size was not saved; the lobby ends after it.
    static constexpr int kWindowSizeBoxValue = 3045;

    // Makes the controller of live updates; CreateLiveUpdate by default.
    using LiveUpdateFactory = ILiveUpdate* (*)();
    static void SetLiveUpdateFactory(LiveUpdateFactory factory);

    explicit CMainDlg(CWnd* parent = nullptr);
    ~CMainDlg() override;

    // False in every case; the dialog ends itself as Cancel when a step fails.
    BOOL OnInitDialog() override;
    // The encrypted pool with the local listener on the first free port from LocalListenPort.
    bool OpenLocalListener();
    void OnTimer(UINT id);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Server connections: true when the client was made and installed.
    bool Connect(std::string address, int port, int mode);
    bool ConnectMatchServer(std::string address, int port, int mode);
    bool ConnectCoinServer(std::string address, int port, int mode);
    bool ConnectGameServer(std::string address, int port, int mode, MatchItem* entry);

    // Runs once per run: window size, pages, the match and coin links, manifest, novice card.
    void LoadStartupSettings();

    // The login hand-over, the relief coin and the game list's choice of an entry.
    bool SendLoginRequest(const char* text, const LoginRequest* record);
    bool ConnectAuthServer(const char* address, int32_t flag);
    void RequestReliefCoin();
    void OnScriptAction(GameListNode node, MatchItem* entry, bool fromList);

    // WM_USER+131, wParam the entry: 1 lets the caller go on, 0 stops it.
    LRESULT OnCheckGameUpdate(WPARAM wParam, LPARAM lParam);
    // Timer 514: starts the game client of a signed-up match about to begin, counts down.
    void CheckMatchSignups();
    // Whether timer 514 is running now: it sleeps while no entry is signed up and the match
    // dialog shows none (see MainDlg.cpp).
    bool IsMatchTimerRunning() const { return m_matchTimerStarted && !m_matchTimerAsleep; }
    // Timer 258: the online counts of the hall and of every room and match of the game list.
    void RefreshOnlineCounts();
    // The body of message 25005: the system facts, the signed-in player's ids, and the public
    // address and its location as far as the start-up's lookup has got.
    static LobbyRequest25005 SystemFactsRecord();

    // The interfaces the main window hands out.
    IIndirPoolSink* GetPoolSink() { return &m_poolSink; }
    ILobbyClientSink* GetLobbyClientSink() { return &m_lobbySink; }
    IActionSink* GetActionSink() { return &m_actionSink; }
    ILoginSink* GetLoginSink() { return &m_loginSink; }
    IRegisterSink* GetRegisterSink() { return &m_registerSink; }
    IPersonalInfoSink* GetPersonalInfoSink() { return &m_personalInfoSink; }
    IIdentitySink* GetIdentitySink() { return &m_identitySink; }
    IPasswordSink* GetPasswordSink() { return &m_passwordSink; }
    IBankSink* GetBankSink() { return &m_bankSink; }
    IRecoverySink* GetRecoverySink() { return &m_recoverySink; }
    ILobbyRequestSink* GetLobbyRequestSink() { return &m_lobbyRequestSink; }
    IReliefCoinSink* GetReliefCoinSink() { return &m_reliefCoinSink; }
    INoviceCardSink* GetNoviceCardSink() { return &m_noviceCardSink; }
    ITransferSink* GetTransferSink() { return &m_transferSink; }
    IMallSink* GetMallSink() { return &m_mallSink; }
    ILotterySink* GetLotterySink() { return &m_lotterySink; }
    ISpeakerSink* GetSpeakerSink() { return &m_speakerSink; }
    IMatchClientSink* GetMatchSink() { return &m_matchSink; }

    IButtonClickSink* GetButtonClickSink() { return &m_buttonSink; }
    // The settings dialog's window, or null when it has none.
    HWND OptionDialogWindow() const;
    IMessageDlgSink* GetMessageDlgSink() { return &m_messageSink; }

    // The window side (MainDlgFrame.cpp, MainDlgPages.cpp, MainDlgCommands.cpp).
    // Button ids of the two bars and the player card.
    enum : int {
        kCloseButton = 1000,
        kMaximiseButton = 1001,
        kRestoreButton = 1002,
        kMinimiseButton = 1003,
        kOptionButton = 1004,
        kSiteCommand = 2000,
        kHelpCommand = 2001,
        kCustomCareCommand = 2002,
        kCoinInCommand = 2003,
        kMeButton = 3000,
        kChargeButton = 3001,
        kMallButton = 3002,
        kBankButton = 3003
    };

    void LayoutWindows();
    void RecalcLayout();
    // The status band tells the player while the link to the lobby server is lost (between a
    // drop the lobby did not ask for and the next connect); the page tabs give it room.
    void ShowLinkLost(bool lost);
    bool IsLinkLostShown() const { return m_linkLost; }
    void DrawContent(COffscreenDC* dc) override;
    bool InitTitle();
    bool CreateButtonBars();
    void UpdateMaxRestoreButtons();
    void CreatePlayerCard();
    bool CreateTabs();
    LRESULT OnShowMatchPage(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseMatchPage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLeaveRoom(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseRoom(WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryPageClose(WPARAM wParam, LPARAM lParam);
    void OnPageChanged(PageItem* page, PageItem* previous);
    void OnPageClose(PageItem* page);
    bool IsAnyGameRunning();
    bool IsGameRunningInRoom(HWND room);
    LRESULT OnShowBank(WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadCallback(WPARAM wParam, LPARAM lParam);
    LRESULT OnLotteryResult(WPARAM wParam, LPARAM lParam);

    CDlgRoomPage* GetRoomPage() const { return m_roomPage; }
    CPageCtrl* GetPageCtrl() const { return m_pageCtrl; }
    CWnd* GetGameListPanel() const;
    CPlayerInfoDlg* GetPlayerCard() const { return m_playerCard; }
    CDlgOnlineTime* GetOnlineTime() const { return m_onlineTime; }
    IButtonBar* GetSystemBar() const { return m_systemBar; }
    IButtonBar* GetFunctionBar() const { return m_functionBar; }
    const std::string& GetAdvertAddress() const { return m_advertAddress; }
    CToolTipCtrl* GetTooltip() const { return m_tooltip; }
    // The tooltips see every message first.
    BOOL PreTranslateMessage(MSG* msg) override;

    // What tests and the window side read.
    IIndirPool* GetPool() const { return m_pool; }
    CLobbyClient* GetLobbyClient() const { return m_lobbyClient; }
    CMatchClient* GetMatchClient() const { return m_matchClient; }
    CCoinServer* GetCoinClient() const { return m_coinClient; }
    CParvio* GetGameClient() const { return m_gameClient; }
    ILiveUpdate* GetLiveUpdate() const { return m_liveUpdate; }
    CScriptCaller& GetScriptCaller() { return m_scriptCaller; }
    CMessageDlg* GetMessageDlg();  // made on first use; null once the window is closing
    int32_t GetPendingRequests() const { return m_pendingRequests; }
    bool IsInitialised() const { return m_initialised; }
    bool AreSettingsLoaded() const { return m_settingsLoaded; }
    const std::string& GetLastLink() const { return m_lastLink; }
    MatchItem* GetPendingEntry() const { return m_pendingEntry; }
    int32_t GetPageTickCount() const { return m_pageTickCount; }

    // Pending-request bits.
    enum : int32_t { kLoginPending = 1, kRegisterPending = 2, kLobbyRequestPending = 4 };

    // The server events' state: the room a closed box leaves, the invitation a box asks about
    // (matchid, kind, numberid, areaid, table, 1), the machine-lock and bank-password states.
    CParvio* GetLeaveRoomTarget() const { return m_leaveRoomTarget; }
    void SetLeaveRoomTarget(CParvio* client) { m_leaveRoomTarget = client; }
    const int32_t* GetWaitingInvitation() const { return m_waitingInvitation; }
    // The player's matches of the last list whose entries no state has flagged yet.
    const std::vector<std::pair<int32_t, int32_t>>& GetMyMatches() const { return m_myMatches; }
    bool GetMachineLock() const { return m_machineLock; }
    bool GetHasBankPassword() const { return m_hasBankPassword; }
    void SetLeavingRoom(bool leaving) { m_leavingRoom = leaving; }
    bool IsLeavingRoom() const { return m_leavingRoom; }
    // Posts WM_USER+32 for the leave-room target, when one is set.
    void LeaveTargetRoom();
    // WM_USER+4096: a game server's result on the UI thread; the record lives during the call.
    LRESULT OnResultInfo(WPARAM wParam, LPARAM lParam);
    // WM_USER+128: a lobby server's result, handed to the scripts.
    LRESULT OnLobbyScriptResult(WPARAM wParam, LPARAM lParam);
    // The failed lobby results the main window deals with itself: true when it dealt with one.
    bool HandleLobbyFailure(int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3);
    // Stops the pool (no call-back comes after it) and frees every client and the controller.
    // The lobby also calls it as the process exits with the window's loop still running.
    void ReleaseServerLinks();
    // The loudspeaker script object's message: true when a room of its matchid sent it.
    bool OnSpeaker(ChatRecord* record, int value);

protected:
    void OnDestroy() override;

    // Timer 514's clock in milliseconds (steady; tests give their own).
    virtual int64_t MatchClockMs();
    // Starts timer 514 (every answer of the match server's link restarts it).
    void StartMatchTimer();
    // While timer 514 sleeps: the ticks it missed, counted into the match entries' seconds left.
    // Called before the seconds left are read or set.
    void CatchUpMatchTicks();
    // Wakes timer 514 (on the beat, its old one) once an entry is signed up or the match dialog
    // shows one.
    void WakeMatchTimerIfNeeded();
    bool MatchTimerHasWork();

    // The window side: pages, tabs, rooms, game list and the service dialogs. These run where the
    // core needs them; until the window side exists there is no page, room, list or dialog.
    virtual void CreateFrameControls();
    virtual void CreatePages();
    virtual void LoadAdvertPage();
    virtual void StartOnlineClock();
    virtual void ShowNoviceCard(bool setRechargeKind);
    // 169 bank, 142 personal centre, 110 welfare; page is the entry's gameid.
    virtual void ShowServiceDialog(int32_t actionId, int32_t page);
    // The user centre, the bank and the welfare dialog with the main window's bridges; false when
    // the dialog cannot open (no skin).
    bool CreateUserCentre();
    bool CreateBank();
    bool CreateWelfare();
    // Every entry of the game list, in depth-first order from the first root; the entries of its
    // matches (types 1, 2 and 10) in the same order; its first entry of the matchid, or null.
    virtual std::vector<MatchItem*> GameListEntries();
    virtual std::vector<MatchItem*> GameListMatchEntries();
    virtual MatchItem* FindItemDataByMatchId(int32_t matchid);
    virtual bool HasRooms();
    virtual bool HasRoomOfGame(int32_t gameid);
    // The entry of the room window of the matchid, or null when there is none.
    virtual MatchItem* FindRoomEntry(int32_t matchid);
    // The game-server client of the room window of the matchid, or null.
    virtual CParvio* FindRoomGameClient(int32_t matchid);
    // Selects the room's tab and shows it; a table other than -1 is selected in its table view.
    virtual void SelectRoom(int32_t matchid, int32_t table);
    // The room page's match dialog shows the entry under its tab; false when there is none.
    virtual bool ShowInMatchDialog(MatchItem* entry);
    // Gives the match dialog its entry's new status when it shows that matchid.
    virtual void UpdateMatchDialog(MatchItem* entry);
    // WM_USER+16: 0 when a new room page was made for the entry (lParam).
    virtual LRESULT OnCreateRoomPage(WPARAM wParam, LPARAM lParam);
    // Closes the tab of the room of the matchid as its close box does.
    virtual void CloseRoomTab(int32_t matchid);
    virtual void StartClientForMatch(MatchItem* entry);
    // Selects the home tab, which shows the address (an introduction of the game list), or the
    // home page for "".
    virtual void ShowHomeTab(const std::string& address);
    // The room page's embedded page goes to the address, when the room page has a window.
    virtual void NavigateRoomPage(const std::string& address);
    // The system's browser opens a web address (http and https only); false when the address was
    // refused or the system has no browser to open it with (the page then shows in the web-page
    // dialog, from the event loop).
    virtual bool OpenWebAddress(const std::string& address);
    // The web-page dialog in place of the system's browser, under a caption fit for the address.
    void ShowWebPageInstead(const std::string& address);
    // The game list's entry of the parent node of the matchid's node, or null.
    virtual MatchItem* FindParentItemDataByMatchId(int32_t matchid);
    // The window side's hooks: the dialogs it opens and the program it starts.
    void OnSize(int cx, int cy) override;
    // 1004: the options dialog; 2001-2003: a web-page dialog of the caption and address.
    virtual void ShowOptionDialog(bool machineLock);
    virtual void ShowWebDialog(const std::string& caption, const std::string& address);
    // The main window's modal loop ends with IDOK.
    virtual void Quit();
    // The window side's messages; false for a message it does not handle.
    bool OnWindowSideMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Frees the window side's objects (from the destructor) and the button bars (from OnDestroy).
    void ReleaseWindowSide();
    // Destroys the game-list panel (it deletes itself with its window).
    void ReleaseGameList();
    void ReleaseButtonBars();

    // The window side the server events use (MainDlgPending.cpp until it exists).
    // The room window of the matchid, or null; every room window of the room page.
    virtual IPublicRoom* FindPublicRoom(int32_t matchid);
    // The room window a game link's events go to: the one of the link's matchid, or null.
    IPublicRoom* RoomOf(const CParvio* client);
    virtual std::vector<IPublicRoom*> PublicRooms();
    // Whether the room page exists, and whether it has a window.
    virtual bool HasRoomPage();
    virtual bool HasRoomPageWindow();
    // Whether the game-list panel and its tree window exist.
    virtual bool HasGameListTree();
    virtual void SetHallOnlineCount(int32_t count);
    // Rewrites the entry's node (text, icon, count-down).
    virtual void UpdateGameListItem(MatchItem* entry);
    virtual void RefreshMatchItems(int32_t itemid, int32_t matchid);
    virtual void UpdateMatch(const MatchStatus& status);
    virtual void PruneMatchNodes(int32_t itemid, int32_t matchid);
    virtual void DeleteMatchItem(int32_t itemid, int32_t matchid, bool firstOnly);
    // The game list's match-status map, or null without a game list.
    virtual std::map<int32_t, MatchStatus>* GetMatchStatusMap();
    // The entry the room page's match dialog shows, or null.
    virtual MatchItem* GetMatchDialogEntry();
    // The main window's service dialogs and pages: the window of one, or null.
    virtual HWND FindDialogWindow(MainDialog which);
    // Commands of the main window the server events use.
    virtual void SendStandUpNotice(int32_t matchid, int32_t code);
    virtual void SaveUserLogo(const char* section, int32_t logo);
    virtual void InitTooltips();
    virtual void RedrawRoomCount();
    virtual bool MaskSensitiveWords(char* text);
    // The login script object's Close: the lobby closes.
    virtual void CloseFromLogin();
    // Closes the room page's match dialog as its page's close box does.
    virtual void CloseMatchPage();

private:
    // Runs the work on the UI thread through the window and waits for it; 0 when it did not run.
    LRESULT HandOff(const std::function<LRESULT()>& work);
    template <typename Work> void OnUi(Work&& work)
    {
        HandOff([&work]() -> LRESULT {
            work();
            return 1;
        });
    }
    // Hands the work to the UI thread through the window without waiting for it: it runs after
    // the hand-offs made before it and before those made after it. Nothing once closing. Work
    // that may show a script's box (mayShowBox) waits while one is open.
    void HandOver(std::function<void()> work, bool mayShowBox = false);
    // The message handed over with lParam the address of a copy of the record, which lives while
    // the message is handled.
    template <typename Record>
    void HandOverRecord(UINT message, WPARAM wParam, const Record& record, bool mayShowBox = false)
    {
        HandOver([this, message, wParam, record] { SendMessage(message, wParam, reinterpret_cast<LPARAM>(&record)); },
                 mayShowBox);
    }
    void HandOverMessage(UINT message, WPARAM wParam, LPARAM lParam, bool mayShowBox = false);

    bool EndWithMessage(const char* text);
    void PrepareBrowser();
    void SetTopmost(bool topmost);
    void LoadPictures();
    // The login object gets the login interfaces and the controller (before the packages load).
    void HandToLoginObject();
    // The mall, bank, loudspeaker and lottery objects get their interfaces (after the packages have
    // loaded).
    void HandToScriptObjects();
    // A script asked the lobby to close (the login object's close request).
    bool IsCloseRequested() const;
    // The script objects forget this window's interfaces (MainDlgScripts.cpp).
    void DetachScriptObjects();
    void CreateControllerOrEnd(bool* ok);
    void SendSystemInfo();
    void StartLinkTimer();
    void OnLinkTick();
    void OnFlashTick();
    // Coin link ready: 28201, 28207 and 28103 for the signed-in player.
    void SendCoinRequests(CCoinServer* client);
    // Message 18004 with matchid 0 on the match link.
    void SendMatchEnterRequest(CMatchClient* client);
    void OnRoomEntry(MatchItem* entry);
    void OnMatchEntry(MatchItem* entry);
    void OnActionEntry(MatchItem* entry);
    void ShowBox(const char* text, int flags, IMessageDlgSink* sink = nullptr, int userValue = 0);
    // The lottery's "ShowMainWnd" of its call-back script.
    void ShowLottery();

    // On the dispatcher thread: the scripts get the result handed over (WM_USER+128), then the
    // main window's own handling runs through HandOff.
    void OnLobbyResult(CLobbyClient* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3,
                       int32_t ext4, int32_t ext5, const std::string& extstr);
    // A game client's local link, accepted on the dispatcher thread and handled there (it touches
    // no window: the shell set is guarded by m_shellLock).
    void OnAccept(IIndirConnect* connect);
    // The server events. Called on the UI thread through HandOff.
    void OnConnected(CLobbyClient* client, bool connected);
    void OnDisconnected(CLobbyClient* client, bool active, bool reconnect);
    void OnPlayerBaseInfo(CLobbyClient* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info);
    void OnPlayerValueAS(CLobbyClient* client, int32_t areaid, int32_t numberid, PlayerValue value);
    void OnRoomOnlineCount(CLobbyClient* client, int32_t matchid, int32_t online, int32_t further);
    void OnIdentityInfo(CLobbyClient* client, const IdentityInfo* record);
    void OnQuestionInfo(CLobbyClient* client, const QuestionRecord* record);
    void OnTransferLimits(CLobbyClient* client, const TransferLimits* record);
    void OnRecipientName(CLobbyClient* client, const LobbyRequest25182* record);
    void OnCharmRanking(CLobbyClient* client, const CharmRanking* record);
    void OnLobbyNotice(CLobbyClient* client, const char* text);

    void OnShellReady(CShellClient* shell, int32_t matchid);
    void OnShellClosed(CShellClient* shell, int32_t matchid);
    void OnShellExit(CShellClient* shell, int32_t value);
    bool IsMatchsOwnLink(CShellClient* shell, int32_t matchid);
    void OnShellTrySit(CShellClient* shell, int32_t matchid, int32_t tableid, int32_t seat);

    void OnMatchConnected(CMatchClient* client, bool connected);
    void OnMatchClosed(CMatchClient* client, bool active, bool reconnect);
    void OnResultMatchClient(CMatchClient* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2,
                             int32_t ext3);
    void OnMatchStatus(CMatchClient* client, const MatchStatusEntry* entries, int32_t count);
    void OnMyMatch(CMatchClient* client, const int32_t (*pairs)[2], int32_t count);
    void OnPlayerValue(CMatchClient* client, int32_t areaid, int32_t numberid, PlayerValue value);
    void OnWithdraw(CMatchClient* client, int32_t matchid);
    void OnSignupNum(CMatchClient* client, const int32_t (*entries)[3], int32_t count);

    void OnConnect(CCoinServer* client, bool connected);
    void OnPlayerGameinfo(CCoinServer* client, int32_t areaid, int32_t numberid, PlayerGameInfo info);
    void OnPlayerBaseInfo(CCoinServer* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info);
    void OnPlayerValue(CCoinServer* client, int32_t areaid, int32_t numberid, PlayerValue value);
    // WM_USER+133: the coin link's result records.
    LRESULT OnMallResultInfo(WPARAM wParam, LPARAM lParam);
    // The handlers that call the package scripts (MainDlgMall.cpp): true when the message is one
    // of theirs, with its result.
    bool OnScriptMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    LRESULT OnFindPlayer(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddPropInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnMallBag(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowSpeakerDlg(WPARAM wParam, LPARAM lParam);
    LRESULT OnUpdatePropStock(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowMallDlg(WPARAM wParam, LPARAM lParam);
    LRESULT OnSingleItemInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnUpdateSingleBagProp(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowPropDlg(WPARAM wParam, LPARAM lParam);
    void CallUpdateMyItemInfo(CScriptCall& call, const std::vector<BagProp>& items);
    // The coin results other than the coin link's relay result: 1 when dealt with.
    LRESULT OnMallResult(const ResultInfo& result);
    void ShowMallMessage(const ResultInfo& result);
    bool FindPlayerPosition(const FindPlayerRecord& record, std::string* position);

    // On the dispatcher thread: the result is handed over as WM_USER+4096 (OnResultInfo).
    void OnGameServerResult(CParvio* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3,
                            int32_t ext4, int32_t ext5, const std::string& extstr);
    void OnTableList(CParvio* client, int32_t matchid, int32_t value3, int32_t value4, const TableEntry* tables,
                     int32_t count);
    void OnPlayerList(CParvio* client, int32_t matchid, int32_t page, int32_t pagecount, const RoomPlayer* players,
                      int32_t count);
    void OnSeatRequest(CParvio* client, const SeatRequest& record);
    void OnPlayerStatus(CParvio* client, int32_t value1, int32_t value2, int32_t value3, int32_t value4, int32_t value5,
                        int32_t value6);
    void OnConnect(CParvio* client, bool connected);
    void OnGameServerClosed(CParvio* client, bool active, bool reconnect);
    void OnMovePlayer(CParvio* client, MovePlayerRecord record);
    void SetPlayerListColumns(CParvio* client, const char* text);
    void OnEntryList(CParvio* client, const EntryList* record);
    void SetRoomParam(CParvio* client, const char* text);
    void SetPlayerListSpec(CParvio* client, const char* text);
    void OnTextRecord(CParvio* client, TextRecord record);
    void OnIdentityInfo(CParvio* client, IdentityInfo record);
    void OnCoinLimit(CParvio* client, SeatAction record);
    void OnPlayerGameinfo(CParvio* client, int32_t areaid, int32_t numberid, PlayerGameInfo info);
    void OnPlayerValue(CParvio* client, int32_t areaid, int32_t numberid, PlayerValue value);
    void OnSpeakerMessage(CParvio* client, ChatRecord record);
    void OnMatchStart(CParvio* client, const MatchStart& record);
    void OnPlayerBaseInfo(CParvio* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info);
    void OnTableRestart(CParvio* client, int32_t value1, int32_t value2, int32_t value3);
    void OnChangeSeatInGame(CParvio* client, SeatChangeInGame record);
    void OnRelation(CParvio* client, int32_t value1, int32_t value2, int32_t value3, int32_t value4, int32_t value5);
    void OnGmQueryText(CParvio* client, GmCommandRecord record);
    void OnGmPlayer(CParvio* client, GmPlayerData record);
    void OnGmList29002(CParvio* client, GmRecordList record);
    void OnGmList29003(CParvio* client, GmRecordList record);
    void OnGmTriples(CParvio* client, GmOnlineList record);
    void OnGmNotice(CParvio* client, NoticeRecord record);
    // The one way of the game-master answers to the room's user console: sent while it is visible.
    void ToUserConsole(CParvio* client, UINT message, const void* record);
    void OnGameData(CParvio* client, RelayBlob record);

    void OnButtonClick(int id);
    void OnMessageResult(int result, int userValue);

    void OnUpdateResult(const std::vector<ModuleUpdateResult>& results);
    // A failed or interrupted update: what failed, and OK tries again where the player can mend it.
    void ShowUpdateFailure(const ModuleUpdateResult& result);
    void OnLobbyUpdateError(int32_t error, const std::string& text);
    void OnUpdaterReport(int32_t value1, int32_t value2, int32_t value3, int32_t value4);
    void OnCloseLobby(int32_t value);

    // The server events' steps (MainDlgResults.cpp, MainDlgLobbyReplies.cpp, MainDlgGameEvents.cpp,
    // MainDlgMatchEvents.cpp).
    void ShowBoxEx(const char* text, int flags, int userValue, int countDown = 0, int countDownButton = 1);
    // Every entry of the game list with the matchid, in list order.
    std::vector<MatchItem*> GetMatchItems(int32_t matchid);
    void FlashForAttention();
    // The enter request every game-server link and the match link send: the signed-in player,
    // the area and the lobby's public address.
    EnterRoomRequest MakeEnterRoomRequest(int32_t matchid);
    void SendEnterRoomRequest(CParvio* client);
    void OnEnterRoomResult(CParvio* client, const ResultInfo& result);
    void OnChangeSeatResult(CParvio* client, const ResultInfo& result);
    void OnSeatActionResult(CParvio* client, const ResultInfo& result);
    void SendTablePlayers(CParvio* client, int32_t requester);
    void ForwardDialogResult(CParvio* client, const ResultInfo& result);
    void OnLobbyReply(CLobbyClient* client, const ResultInfo& result);
    void SendPendingRequests(CLobbyClient* client);
    bool SendResultMessage(MainDialog which, int32_t code, int32_t value, bool visibleOnly = false);
    bool SendResultRecord(MainDialog which, const ResultInfo* record);
    // The signed-in player's digest into the login record the client sends after a reconnect.
    void KeepLoginDigest(CLobbyClient* client);
    // The answer to the oldest login-password change out: a success makes its new digest the
    // signed-in player's, whether or not the user centre still shows its page.
    void TakeLoginPasswordAnswer(CLobbyClient* client, bool ok);
    // The player card, the user centre's and the bank's balances read the signed-in player again.
    void RefreshPlayerCard(bool tooltips);
    // Whether an own record of (areaid, numberid) is the signed-in player's: the first after a
    // login named an account sets the ids, whatever account text it carries; from then on only
    // the records of those ids are.
    bool IsSignedInPlayer(int32_t areaid, int32_t numberid) const;
    // The signed-in player's base information, from the lobby or the coin link: the local record,
    // the tooltips and the player card, roomStep for every room, then the saved avatar. A record of
    // any other player is dropped.
    void TakeOwnBaseInfo(int32_t areaid, int32_t numberid, const PlayerBaseInfo& info,
                         const std::function<void(IPublicRoom*)>& roomStep);
    void OnSignUpResult(int32_t reason, int32_t matchid);
    void OnWithdrawResult(CMatchClient* client, int32_t reason, int32_t matchid);
    void WithdrawOnShellClose(int32_t matchid);
    void OnMatchStatusEntry(const MatchStatus& status);
    // Whether the player takes part in the room's match: signed up for it, seated at one of its
    // tables, or with the room's game client started.
    bool IsInRoomsMatch(IPublicRoom* room, const MatchItem* entry);
    // A match start reaches the player: the lobby makes way, the room's game client (now or when
    // it comes) and its child program hear it. forwarded: the game-server client hands the game
    // client this start itself.
    void TakeMatchStart(IPublicRoom* room, const MatchItem* entry, const MatchStart& record, bool forwarded);
    void GiveStartToGameClient(CShellClient* shell, IPublicRoom* room, const MatchItem* entry, const MatchStart& record,
                               bool forwarded);
    // The room's start that waits for the player's seat is taken once the seat is known.
    void TakeWaitingStart(IPublicRoom* room);

    // The call-back sub-objects, one per interface (MainDlgSinks.cpp).
    class CLobbySinkPart : public ILobbyClientSink {
    public:
        explicit CLobbySinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        void OnLobbyResult(CLobbyClient* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3,
                           int32_t ext4, int32_t ext5, const std::string& extstr) override;
        void OnConnected(CLobbyClient* client, bool connected) override;
        void OnDisconnected(CLobbyClient* client, bool active, bool reconnect) override;
        void OnPlayerBaseInfo(CLobbyClient* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info) override;
        void OnPlayerValueAS(CLobbyClient* client, int32_t areaid, int32_t numberid, PlayerValue value) override;
        void OnRoomOnlineCount(CLobbyClient* client, int32_t matchid, int32_t online, int32_t further) override;
        void OnIdentityInfo(CLobbyClient* client, const IdentityInfo* record) override;
        void OnLobbyRecord25100(CLobbyClient*, const LobbyRecord25100*) override {}
        void OnIdPairList(CLobbyClient*, const IdPairList*) override {}
        void OnQuestionInfo(CLobbyClient* client, const QuestionRecord* record) override;
        void OnTransferLimits(CLobbyClient* client, const TransferLimits* record) override;
        void OnRecipientName(CLobbyClient* client, const LobbyRequest25182* record) override;
        void OnCharmRanking(CLobbyClient* client, const CharmRanking* record) override;
        void OnLobbyNotice(CLobbyClient* client, const char* text) override;

    private:
        CMainDlg& m_dlg;
    };
    class CMatchRoomSinkPart : public IMatchRoomSink {
    public:
        explicit CMatchRoomSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        void OnShellReady(CShellClient* shell, int32_t matchid) override;
        void OnShellClosed(CShellClient* shell, int32_t matchid) override;
        void OnShellExit(CShellClient* shell, int32_t value) override;
        void OnShellTrySit(CShellClient* shell, int32_t matchid, int32_t tableid, int32_t seat) override;

    private:
        CMainDlg& m_dlg;
    };
    class CGameSinkPart;
    class CPoolSinkPart : public IIndirPoolSink {
    public:
        explicit CPoolSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        // On the dispatcher thread: makes the game client's link (no window is touched).
        void OnAccept(IIndirConnect* connect) override;
        bool HasTickWork() override { return false; }  // its tick does nothing

    private:
        CMainDlg& m_dlg;
    };
    class CButtonSinkPart : public IButtonClickSink {
    public:
        explicit CButtonSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        void OnButtonClick(int id) override { m_dlg.OnButtonClick(id); }

    private:
        CMainDlg& m_dlg;
    };
    class CActionSinkPart : public IActionSink {
    public:
        explicit CActionSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        void OnScriptAction(GameListNode node, MatchItem* entry, bool fromList) override
        {
            m_dlg.OnScriptAction(node, entry, fromList);
        }

    private:
        CMainDlg& m_dlg;
    };
    class CLoginSinkPart : public ILoginSink {
    public:
        explicit CLoginSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool SendLoginRequest(const char* text, const LoginRequest* record) override
        {
            return m_dlg.SendLoginRequest(text, record);
        }
        bool ConnectAuthServer(const char* address, int32_t flag) override
        {
            return m_dlg.ConnectAuthServer(address, flag);
        }

    private:
        CMainDlg& m_dlg;
    };
    class CRegisterSinkPart : public IRegisterSink {
    public:
        explicit CRegisterSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool Send25050(const LobbyRequest25050* record) override;

    private:
        CMainDlg& m_dlg;
    };
    class CPersonalInfoSinkPart : public IPersonalInfoSink {
    public:
        explicit CPersonalInfoSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool Send25060(const LobbyRequest25060* record) override;
        bool Send25201(const TextRecord* record) override;
        bool Send25200(const LobbyRequest25200* record) override;

    private:
        CMainDlg& m_dlg;
    };
    class CIdentitySinkPart : public IIdentitySink {
    public:
        explicit CIdentitySinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool Send25070(const IdentityInfo* record) override;

    private:
        CMainDlg& m_dlg;
    };
    class CPasswordSinkPart : public IPasswordSink {
    public:
        explicit CPasswordSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool Send25080(const LobbyRequest25080* record) override;

    private:
        CMainDlg& m_dlg;
    };
    class CBankSinkPart : public IBankSink {
    public:
        explicit CBankSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool Send25090(const LobbyRequest25090* record) override;
        bool Send25100(const LobbyRecord25100* record) override;

    private:
        CMainDlg& m_dlg;
    };
    class CRecoverySinkPart : public IRecoverySink {
    public:
        explicit CRecoverySinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool Send25160(const QuestionRecord* record) override;

    private:
        CMainDlg& m_dlg;
    };
    class CLobbyRequestSinkPart : public ILobbyRequestSink {
    public:
        explicit CLobbyRequestSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool SendLobbyRequest(const LobbyRequest25040* record) override;

    private:
        CMainDlg& m_dlg;
    };
    class CReliefCoinSinkPart : public IReliefCoinSink {
    public:
        explicit CReliefCoinSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        void RequestReliefCoin() override { m_dlg.RequestReliefCoin(); }

    private:
        CMainDlg& m_dlg;
    };
    class CMatchSinkPart : public IMatchClientSink {
    public:
        explicit CMatchSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        void OnMatchConnected(CMatchClient* client, bool connected) override;
        void OnMatchClosed(CMatchClient* client, bool active, bool reconnect) override;
        void OnResultMatchClient(CMatchClient* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2,
                                 int32_t ext3) override;
        void OnMatchStatus(CMatchClient* client, const MatchStatusEntry* entries, int32_t count) override;
        void OnMyMatch(CMatchClient* client, const int32_t (*pairs)[2], int32_t count) override;
        void OnPlayerValue(CMatchClient* client, int32_t areaid, int32_t numberid, PlayerValue value) override;
        void OnMatchStart(CMatchClient*, int32_t) override {}
        void OnWithdraw(CMatchClient* client, int32_t matchid) override;
        void OnSignUp(CMatchClient*, int32_t) override {}
        void OnSignupNum(CMatchClient* client, const int32_t (*entries)[3], int32_t count) override;

    private:
        CMainDlg& m_dlg;
    };
    class CNoviceCardSinkPart : public INoviceCardSink {
    public:
        explicit CNoviceCardSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool Send25170(const TextRecord* record) override;
        void OpenWebPage(const std::string& address) override;

    private:
        CMainDlg& m_dlg;
    };
    class CLiveUpdateSinkPart : public ILiveUpdateSink {
    public:
        explicit CLiveUpdateSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        void OnUpdateResult(const std::vector<ModuleUpdateResult>& results) override;
        void OnLobbyUpdateError(int32_t error, const std::string& text) override;
        void OnUpdaterReport(int32_t value1, int32_t value2, int32_t value3, int32_t value4) override;
        void OnCloseLobby(int32_t value) override;

    private:
        CMainDlg& m_dlg;
    };
    class CTransferSinkPart : public ITransferSink {
    public:
        explicit CTransferSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool Send25181(const LobbyRequest25181* record) override;
        bool Send25182(const LobbyRequest25182* record) override;

    private:
        CMainDlg& m_dlg;
    };
    class CMallSinkPart : public IMallSink {
    public:
        explicit CMallSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool Send28208(const CoinRequest28208* record) override;
        bool Send28207(const BagRequest* record) override;
        bool Send28209(const CoinRequest28209* record) override;
        bool Send28211(const CoinRequest28211* record) override;
        bool Send18091(FindPlayerRecord* record) override;
        bool SendCoin25060(const LobbyRequest25060* record) override;
        bool Send28210(const CoinRequest28209* record) override;
        bool Send28103(const int32_t* areaid) override;
        bool Send28215(const FourIntRecord* record) override;
        bool Reserved() override { return true; }
        bool Send28217() override;

    private:
        CMainDlg& m_dlg;
    };
    class CCoinSinkPart : public ICoinServerSink {
    public:
        explicit CCoinSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        void OnConnect(CCoinServer* client, bool connected) override;
        void OnPlayerGameinfo(CCoinServer* client, int32_t areaid, int32_t numberid, PlayerGameInfo info) override;
        void OnPlayerBaseInfo(CCoinServer* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info) override;
        void OnPlayerValue(CCoinServer* client, int32_t areaid, int32_t numberid, PlayerValue value) override;

    private:
        CMainDlg& m_dlg;
    };
    class CMessageSinkPart : public IMessageDlgSink {
    public:
        explicit CMessageSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        void OnMessageResult(int result, int userValue) override { m_dlg.OnMessageResult(result, userValue); }

    private:
        CMainDlg& m_dlg;
    };
    class CSpeakerSinkPart : public ISpeakerSink {
    public:
        explicit CSpeakerSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        void OnSpeaker(ChatRecord* record, int32_t value) override { m_dlg.OnSpeaker(record, value); }

    private:
        CMainDlg& m_dlg;
    };
    class CLotterySinkPart : public ILotterySink {
    public:
        explicit CLotterySinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool GetLotteryInfo(int32_t matchid) override;
        bool ExitRoom(int32_t matchid) override;

    private:
        CMainDlg& m_dlg;
    };
    class CMachineLockSinkPart : public IMachineLockSink {
    public:
        explicit CMachineLockSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
        bool MachineLockRequest(const ::MachineLockRequest* request) override;

    private:
        CMainDlg& m_dlg;
    };
    // The application's main window as the server clients reach it (blocking sends and posts).
    class CPosterPart : public IMainWindowPoster {
    public:
        explicit CPosterPart(CMainDlg& dlg) : m_dlg(dlg) {}
        intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
        bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    private:
        template <typename Record> void HandOverCopy(uint32_t message, uintptr_t wParam, intptr_t lParam)
        {
            if (const auto* record = reinterpret_cast<const Record*>(lParam))
                m_dlg.HandOverRecord(message, wParam, *record, true);
        }

        CMainDlg& m_dlg;
    };

    // The sub-objects, in the order of the interfaces the main window implements.
    CLobbySinkPart m_lobbySink{*this};
    CMatchRoomSinkPart m_matchRoomSink{*this};
    std::unique_ptr<CGameSinkPart> m_gameSink;
    CPoolSinkPart m_poolSink{*this};
    CButtonSinkPart m_buttonSink{*this};
    CActionSinkPart m_actionSink{*this};
    CLoginSinkPart m_loginSink{*this};
    CRegisterSinkPart m_registerSink{*this};
    CPersonalInfoSinkPart m_personalInfoSink{*this};
    CIdentitySinkPart m_identitySink{*this};
    CPasswordSinkPart m_passwordSink{*this};
    CBankSinkPart m_bankSink{*this};
    CRecoverySinkPart m_recoverySink{*this};
    CLobbyRequestSinkPart m_lobbyRequestSink{*this};
    CReliefCoinSinkPart m_reliefCoinSink{*this};
    CMatchSinkPart m_matchSink{*this};
    CNoviceCardSinkPart m_noviceCardSink{*this};
    CLiveUpdateSinkPart m_liveUpdateSink{*this};
    CTransferSinkPart m_transferSink{*this};
    CMallSinkPart m_mallSink{*this};
    CCoinSinkPart m_coinSink{*this};
    CMessageSinkPart m_messageSink{*this};
    CLotterySinkPart m_lotterySink{*this};
    CSpeakerSinkPart m_speakerSink{*this};
    CMachineLockSinkPart m_machineLockSink{*this};
    CPosterPart m_poster{*this};
    CAccountDialogFactory m_accountDialogs;  // the login object's registration and recovery dialogs

    // The members of the server links.
    IIndirPool* m_pool = nullptr;
    CLobbyClient* m_lobbyClient = nullptr;
    CParvio* m_gameClient = nullptr;  // the latest; every one made is in m_gameClients
    CMatchClient* m_matchClient = nullptr;
    CCoinServer* m_coinClient = nullptr;
    bool m_initialised = false;
    int32_t m_pendingRequests = 0;
    // The lobby link carries requests: connected directly, or its relay server has accepted it.
    bool m_lobbyReady = false;
    CMessageDlg* m_messageDlg = nullptr;
    int32_t m_pageTickCount = -1;
    std::string m_lastLink;
    std::string m_homeTarget;  // what the home tab shows when ShowHomeTab selects it
    CImage m_advertPicture;
    CImage m_logoPicture;
    MatchItem* m_pendingEntry = nullptr;
    bool m_settingsLoaded = false;
    int32_t m_flashCount = 0;
    // Timer 514 (on the windows' second beat): started by the match server's first answer; asleep
    // while it has nothing to do, with the time its last tick was due (on MatchClockMs).
    bool m_matchTimerStarted = false;
    bool m_matchTimerAsleep = false;
    int64_t m_matchTickDueMs = 0;
    LobbyRequest25050 m_lastRegistration = {};
    LobbyRequest25040 m_lastLobbyRequest = {};
    // The new digests of the login-password changes sent on the lobby link, oldest first: the
    // server answers them in order, and a link that drops answers none of them.
    std::deque<std::string> m_pendingLoginDigests;
    CScriptCaller m_scriptCaller;
    ILiveUpdate* m_liveUpdate = nullptr;
    int32_t m_updatingMatchId = -1;  // the game-list entry whose game is being updated, to try again
    CUrlDownLoader m_downloader;
    CHostResolver m_resolver;
    CInstanceBeacon m_beacon;  // served while this window holds the live-update pipe

    // The server events' state (UI thread).
    CParvio* m_leaveRoomTarget = nullptr;
    int32_t m_waitingInvitation[6] = {};
    bool m_machineLock = false;
    bool m_hasBankPassword = true;
    bool m_leavingRoom = false;
    std::vector<RoomPlayer> m_playerBatch;
    std::vector<std::pair<int32_t, int32_t>> m_myMatches;  // (itemid, matchid), as the server pairs them
    // A room's match start that has not reached its player yet, by the room's matchid: one that
    // came before the player's seat was known (waitsForSeat), or one taken before the room's game
    // client was there to hear it.
    struct RoomStart {
        MatchStart record;
        bool waitsForSeat;
    };
    std::map<int32_t, RoomStart> m_roomStarts;
    // The avatar last saved for the signed-in account: an own record that changes neither is not
    // written again.
    std::string m_savedLogoAccount;
    int32_t m_savedLogo = 0;

    // Lifetime of the clients: every game-server client made and every game client's link, freed
    // with the window; closing is set first, so that no hand-off runs during the teardown.
    std::vector<CParvio*> m_gameClients;
    std::mutex m_shellLock;  // guards m_shells (accepted on the dispatcher thread)
    std::set<CShellClient*> m_shells;
    std::atomic<bool> m_closing{false};
    // False once the window is gone: work held back while a box was open finds it out.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // The window side: owned, freed by ReleaseWindowSide.
    class CPageSinkPart;
    CPageSinkPart* m_pageSink = nullptr;
    CExplorer* m_advertBrowser = nullptr;
    CDlgGameList* m_gameList = nullptr;
    CDlgRoomPage* m_roomPage = nullptr;
    CPageCtrl* m_pageCtrl = nullptr;
    HBITMAP m_tabPicture = nullptr;
    CPlayerInfoDlg* m_playerCard = nullptr;
    CDlgOnlineTime* m_onlineTime = nullptr;
    CDlgMe* m_dlgMe = nullptr;  // the user centre, made on its first request
    CDlgBank* m_dlgBank = nullptr;  // the bank, made on its first request
    CWelfareDlg* m_welfare = nullptr;  // the welfare dialog, made on its first request
    CNoviceCardDlg* m_noviceCard = nullptr;  // the card dialog, made on its first showing
    std::string m_advertAddress;
    bool m_linkLost = false;
    IButtonBar* m_systemBar = nullptr;
    IButtonBar* m_functionBar = nullptr;
    CToolTipCtrl* m_tooltip = nullptr;
    CDlgOption* m_optionDlg = nullptr;  // made on the first use of the settings button
};
