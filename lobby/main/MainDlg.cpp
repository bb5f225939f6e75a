// The lobby's main window: construction, initialisation, the local listener, timers and messages.
#include "MainDlg.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "InstanceBeacon.h"
#include "LocalListenPort.h"
#include "MainDlgGameSink.h"
#include "controls/MessageDlg.h"
#include "controls/ResourceFolder.h"
#include "common/protocol/CoinLinkRecords.h"
#include "common/protocol/RoomRecords.h"
#include "foundation/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/util/SystemInfo.h"
#include "platform/draw/DrawingHelpers.h"
#include "lobby/clients/CoinServer.h"
#include "lobby/clients/LobbyClient.h"
#include "lobby/clients/MatchClient.h"
#include "lobby/clients/Parvio.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/core/LobbyCursors.h"
#include "lobby/startup/LobbyGlobals.h"
#include "lobby/startup/LobbyUiKit.h"
#include "platform/browser/WebAddress.h"
#include "platform/browser/WebEngineBrowser.h"
#include "platform/kit/UiKit.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WindowIcon.h"
#include "lobby/core/LobbyMessages.h"

namespace {

constexpr DWORD kMinimizeBox = 0x00020000;
constexpr int kLocalAcceptCount = 100;
constexpr int kLocalOutgoingLimit = 100;
constexpr int kReconnectSeconds = 3;
constexpr int kBrowserPrepareDelayMs = 500;  // the login window is up and drawn by then
constexpr int kLinkTicks = 5;
constexpr int kFlashes = 4;
constexpr const char* kAlreadyRunning = "大厅已经在运行中了，请使用已打开的大厅窗口。";

CMainDlg::LiveUpdateFactory g_liveUpdateFactory = &CreateLiveUpdate;

// Download results reach the main window as LobbyMessage::kDownloadResult, posted from the download
// threads.
class CDownloadPoster : public IDownloadResultPoster {
public:
    explicit CDownloadPoster(HWND hwnd) : m_hwnd(hwnd) {}
    void PostDownloadResult(int32_t code) override
    {
        ::PostMessage(m_hwnd, LobbyMessage::kDownloadResult, static_cast<WPARAM>(code), 0);
    }

private:
    const HWND m_hwnd;
};

}  // namespace

void CMainDlg::SetLiveUpdateFactory(LiveUpdateFactory factory)
{
    g_liveUpdateFactory = factory;
}

CMainDlg::CMainDlg(CWnd* parent) : CMainFrameDialog(IDD, parent), m_gameSink(std::make_unique<CGameSinkPart>(*this))
{
    DialogTemplate frame;
    frame.width = 1024;
    frame.height = 768;
    frame.style = WS_POPUP;
    RegisterDialogTemplate(IDD, frame);
    m_scriptCaller.Init();
    m_downloader.Init(nullptr);
}

CMainDlg::~CMainDlg()
{
    *m_alive = false;
    ReleaseServerLinks();
    delete m_messageDlg;
    m_scriptCaller.Release();
    m_downloader.Cleanup();
    ReleaseWindowSide();
}

BOOL CMainDlg::OnInitDialog()
{
    CMainFrameDialog::OnInitDialog();
    CUrlDownLoader::SetResultPoster(std::make_shared<CDownloadPoster>(GetSafeHwnd()));
    SetWebAddressFallback([this](const std::string& address) { ShowWebPageInstead(address); });
    if (!OpenLocalListener())
        return EndWithMessage("系统网络初始化异常，请检查您计算机的网络设置。");
    bool controllerOpen = false;
    CreateControllerOrEnd(&controllerOpen);
    if (!controllerOpen)
        return FALSE;
    ModifyStyle(0, WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | kMinimizeBox);
    if (!LoadSkin(0)) {
        Log(LOG_ERROR, "边框图片装载失败...");
        return EndWithMessage("初始化大厅失败，可能因为程序文件有损坏，请重新安装。");
    }
    const std::string resources = ResourceFolder();
    SetBorderBitmap(2, LoadBitmapFile((resources + "l-a1.bmp").c_str()));
    SetBorderBitmap(3, LoadBitmapFile((resources + "l-a2.bmp").c_str()));
    SetBorderBitmap(4, LoadBitmapFile((resources + "l-a3.bmp").c_str()));
    SetFrameSize(1024, 768);
    CreateFrameControls();
    SetTopmost(true);
    CSystemInfo::Instance().TimeIn(7);
    HandToLoginObject();
    PrepareBrowser();
    // The packages run the login window; the program may be asked to end meanwhile.
    if (!LoadUiPackages() || IsCloseRequested() || IsEnded()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    HandToScriptObjects();
    LoadStartupSettings();
    m_initialised = true;
    SetTimer(kRefreshTimer, 30000);
    // The icon, pictures and cursors are the main window's, which shows only once the login is
    // done: read after the login window, they do not hold it up.
    SetWindowIconFile(m_hWnd, (ResourceFolder() + "icon128.png").c_str());
    LoadPictures();
    LoadLobbyCursors(ResourceFolder());
    SendSystemInfo();
    return FALSE;
}

// The main window's home page and advert band are web pages: the browser's start, a matter of
// seconds, is taken while the login window waits for the player rather than after the login.
void CMainDlg::PrepareBrowser()
{
    if (CGlobalConfig::GetLink("config.mainsite", "config.hall.home").empty() &&
        CGlobalConfig::GetLink("config.mainsite", "config.hall.advert").empty())
        return;
    PrepareWebEngine(kBrowserPrepareDelayMs);
}

bool CMainDlg::EndWithMessage(const char* text)
{
    AfxMessageBox(text, MB_ICONERROR);
    EndDialog(IDCANCEL);
    return false;
}

bool CMainDlg::OpenLocalListener()
{
    m_pool = CreateIndirPool();
    if (!m_pool)
        return false;
    m_pool->SetSink(&m_poolSink, kReconnectSeconds);
    // The listener binds 127.0.0.1 only: game clients run on this machine.
    while (!m_pool->Start(LocalListenPort, kLocalAcceptCount, kLocalOutgoingLimit, IIndirPool::kLoopback)) {
        if (LocalListenPort >= 65535)
            return false;
        ++LocalListenPort;
    }
    return true;
}

void CMainDlg::CreateControllerOrEnd(bool* ok)
{
    m_liveUpdate = g_liveUpdateFactory ? g_liveUpdateFactory() : nullptr;
    if (m_liveUpdate && m_liveUpdate->OpenPipeServer()) {
        m_liveUpdate->SetSink(&m_liveUpdateSink);
        // The pipe makes this the user's lobby; a later one finds it by its beacon.
        if (!m_beacon.Open(&BringLobbyWindowsForward))
            Log(LOG_WARN, "CMainDlg: no beacon for a later lobby to find this one");
        *ok = true;
        return;
    }
    if (m_liveUpdate) {
        m_liveUpdate->ClosePipe();
        m_liveUpdate->Release();
        m_liveUpdate = nullptr;
    }
    // Another lobby of this user holds the pipe: the player is told, and that lobby comes forward.
    if (CInstanceBeacon::IsServed()) {
        Log(LOG_INFO, kAlreadyRunning);
        AfxMessageBox(kAlreadyRunning, MB_OK | MB_ICONINFORMATION);
        CInstanceBeacon::Knock();
    }
    EndDialog(IDCANCEL);
    *ok = false;
}

void CMainDlg::SetTopmost(bool topmost)
{
    SetWindowPos(topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMainDlg::LoadPictures()
{
    const std::string resources = ResourceFolder();
    LoadImageFile(&m_advertPicture, (resources + "ad.png").c_str(), true);
    LoadImageFile(&m_logoPicture, (resources + "logo.png").c_str(), true);
}

LobbyRequest25005 CMainDlg::SystemFactsRecord()
{
    const SystemFacts& facts = CSystemInfo::Instance().Facts();
    const RoomPlayer self = g_localPlayer.GetSelf();
    LobbyRequest25005 record = {};
    record.numberid = self.numberid;
    record.areaid = self.areaid;
    record.totalMemory = facts.totalMemory;
    record.freeMemory = facts.freeMemory;
    record.screenWidth = facts.screenWidth;
    record.screenHeight = facts.screenHeight;
    record.screenDpi = facts.screenDpi;
    std::memcpy(record.cpuVendor, facts.cpuVendor, sizeof facts.cpuVendor);
    record.cpuFamily = facts.cpuFamily;
    record.mmx = facts.mmx;
    record.systemClass = facts.systemClass;
    std::memcpy(record.mac, facts.macAddress, sizeof record.mac);
    // The public address and its location, as far as the start-up's lookup has got by now.
    const std::string address = GetPublicAddressText();
    std::memcpy(record.publicAddress, address.data(), std::min(address.size(), sizeof record.publicAddress - 1));
    record.city = GetCityNumber();
    record.provider = GetProviderNumber();
    std::memcpy(record.serverAddress, facts.serverAddress, sizeof record.serverAddress);
    std::memcpy(record.stepTimes, facts.stepTimes, sizeof record.stepTimes);
    return record;
}

void CMainDlg::SendSystemInfo()
{
    if (!m_lobbyClient)
        return;
    const LobbyRequest25005 record = SystemFactsRecord();
    m_lobbyClient->SendSystemInfo(&record, 0, 0);
}

void CMainDlg::OnDestroy()
{
    Log(LOG_DEBUG, "CMainDlg::OnDestroy");
    CUrlDownLoader::SetResultPoster(nullptr);
    SetWebAddressFallback(nullptr);
    ReleaseServerLinks();
    ReleaseButtonBars();
    ReleaseGameList();
    KillTimer(kRefreshTimer);
    CMainFrameDialog::OnDestroy();
}

void CMainDlg::ReleaseServerLinks()
{
    m_closing = true;  // hand-offs that arrive from now on do nothing
    DetachScriptObjects();
    if (m_pool) {
        m_pool->Stop();  // serves the sends waiting for the UI thread while it waits
        delete m_lobbyClient;
        if (m_matchClient)
            m_matchClient->MatchLinks().clear();  // the shells are the window's, freed below
        delete m_matchClient;
        delete m_coinClient;
        for (CParvio* client : m_gameClients)
            delete client;
        for (CShellClient* shell : m_shells)
            delete shell;
        delete m_pool;
    }
    m_lobbyClient = nullptr;
    m_matchClient = nullptr;
    m_coinClient = nullptr;
    m_gameClient = nullptr;
    m_gameClients.clear();
    m_shells.clear();
    m_pool = nullptr;
    if (m_liveUpdate) {
        m_liveUpdate->ClosePipe();
        m_liveUpdate->Release();
        m_liveUpdate = nullptr;
    }
    m_beacon.Close();
}

LRESULT CMainDlg::HandOff(const std::function<LRESULT()>& work)
{
    if (m_closing)
        return 0;
    if (IsUiThread())
        return work();
    return SendMessage(LobbyMessage::kHandOff, 0, reinterpret_cast<LPARAM>(&work));
}

void CMainDlg::HandOver(std::function<void()> work, bool mayShowBox)
{
    if (m_closing)
        return;
    SendNotifyWork(GetSafeHwnd(), [this, alive = m_alive, work = std::move(work), mayShowBox] {
        if (m_closing)
            return;
        if (!mayShowBox) {
            work();
            return;
        }
        KitRunOutsideBoxes([this, alive, work] {
            if (*alive && !m_closing)
                work();
        });
    });
}

void CMainDlg::HandOverMessage(UINT message, WPARAM wParam, LPARAM lParam, bool mayShowBox)
{
    HandOver([this, message, wParam, lParam] { SendMessage(message, wParam, lParam); }, mayShowBox);
}

void CMainDlg::CPoolSinkPart::OnAccept(IIndirConnect* connect)
{
    m_dlg.OnAccept(connect);
}

void CMainDlg::OnAccept(IIndirConnect* connect)
{
    // The listener binds 127.0.0.1; a peer from elsewhere is refused all the same.
    if (m_closing || connect->GetPeerAddressText() != IIndirPool::kLoopback) {
        LogFormat(LOG_ERROR, "CMainDlg::OnAccept refused peer %s", connect->GetPeerAddressText().c_str());
        connect->Close();
        return;
    }
    auto* shell = new CShellClient();
    shell->SetOwner(&m_matchRoomSink);
    shell->SetPoster(&m_poster);
    shell->SetConnection(connect);
    {
        std::lock_guard<std::mutex> lock(m_shellLock);
        m_shells.insert(shell);
    }
    if (!connect->SetCallback(shell)) {
        std::lock_guard<std::mutex> lock(m_shellLock);
        m_shells.erase(shell);
        shell->Release();
    }
}

// The handlers of the mall, bag and find-player messages call the package scripts, which may show
// a box: these are handed over (records as copies, the tables are the process's) and answer 0.
intptr_t CMainDlg::CPosterPart::Send(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (m_dlg.m_closing)
        return 0;
    switch (message) {
    case LobbyMessage::kCoinResult:
        HandOverCopy<ResultInfo>(message, wParam, lParam);
        return 0;
    case LobbyMessage::kStockList:
        HandOverCopy<StockList>(message, wParam, lParam);
        return 0;
    case LobbyMessage::kFindPlayer:
        HandOverCopy<FindPlayerRecord>(message, wParam, lParam);
        return 0;
    case LobbyMessage::kMallList:
    case LobbyMessage::kBagList:
    case LobbyMessage::kPropInfo:
    case LobbyMessage::kBagProp:
        m_dlg.HandOverMessage(message, wParam, lParam, true);
        return 0;
    default:
        return m_dlg.SendMessage(message, wParam, lParam);
    }
}

bool CMainDlg::CPosterPart::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return !m_dlg.m_closing && m_dlg.PostMessage(message, wParam, lParam);
}

LRESULT CMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT result = 0; !m_closing && OnScriptMessage(message, wParam, lParam, &result))
        return result;
    if (LRESULT result = 0; OnWindowSideMessage(message, wParam, lParam, &result))
        return result;
    switch (message) {
    case LobbyMessage::kHandOff:
        return m_closing ? 0 : (*reinterpret_cast<const std::function<LRESULT()>*>(lParam))();
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        return CMainFrameDialog::WindowProc(message, wParam, lParam);
    case LobbyMessage::kEndAsCancel:
        CDialog::OnCancel();
        return 0;
    case LobbyMessage::kCheckGameUpdate:
        return OnCheckGameUpdate(wParam, lParam);
    case LobbyMessage::kCoinResult:
        return m_closing ? 0 : OnMallResultInfo(wParam, lParam);
    case LobbyMessage::kCreateRoomPage:
        return OnCreateRoomPage(wParam, lParam);
    case DialogMessage::kResult:
        return m_closing ? 0 : OnResultInfo(wParam, lParam);
    case LobbyMessage::kLobbyResult:
        return m_closing ? 0 : OnLobbyScriptResult(wParam, lParam);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            return 0;  // Enter and Escape do not close the main window
        break;
    default:
        break;
    }
    return CMainFrameDialog::WindowProc(message, wParam, lParam);
}

void CMainDlg::OnTimer(UINT id)
{
    switch (id) {
    case kRefreshTimer:
        RefreshOnlineCounts();
        break;
    case kLinkTimer:
        OnLinkTick();
        break;
    case kMatchTimer:
        CheckMatchSignups();
        if (m_matchTimerStarted && !m_matchTimerAsleep && !MatchTimerHasWork()) {
            KillTimer(kMatchTimer);
            m_matchTimerAsleep = true;
            m_matchTickDueMs = MatchClockMs();
        }
        break;
    case kFlashTimer:
        OnFlashTick();
        break;
    default:
        break;
    }
}

void CMainDlg::StartLinkTimer()
{
    m_pageTickCount = 0;
    SetTimer(kLinkTimer, 100);
}

void CMainDlg::OnLinkTick()
{
    if (m_pageTickCount == -1)
        return;
    if (++m_pageTickCount < kLinkTicks)
        return;
    m_pageTickCount = -1;
    KillTimer(kLinkTimer);
    ShowHomeTab(m_lastLink);
}

void CMainDlg::OnFlashTick()
{
    FlashWindow(TRUE);
    if (++m_flashCount >= kFlashes) {
        KillTimer(kFlashTimer);
        m_flashCount = 0;
    }
}

void CMainDlg::RefreshOnlineCounts()
{
    if (!m_lobbyClient)
        return;
    m_lobbyClient->SendRefreshRequest(0);
    for (MatchItem* entry : GameListEntries()) {
        if (!m_lobbyClient)
            break;
        if (entry->info.type != 1 && entry->info.type != 2)
            m_lobbyClient->SendRefreshRequest(entry->info.matchid);
    }
}

// Only matches count down: the match server's statuses, which set the seconds left, reach match
// entries alone, and the match dialog shows match entries only. Rooms, however many, are skipped.
// An entry that names no match (matchid 0: the match link was lost, and the server has not named
// it again) starts no game client: one for match 0 would wait for nothing.
void CMainDlg::CheckMatchSignups()
{
    for (MatchItem* entry : GameListMatchEntries()) {
        const int16_t status = entry->liveStatus.status;
        if (entry->liveStatus.lefttime < 120 && (entry->info.type == 1 || entry->info.type == 2) && entry->signedUp &&
            (status == 1 || status == 2) && entry->info.matchid != 0) {
            LogFormat(LOG_DEBUG, "报名了该比赛，并且比赛处于%d状态", status);
            StartClientForMatch(entry);
        }
        if (entry->liveStatus.lefttime > 0)
            --entry->liveStatus.lefttime;
        UpdateMatchDialog(entry);
    }
}

// Timer 514 has work while an entry is signed up (its game client may have to start) or the match
// dialog shows an entry (it shows the seconds left as they go). Otherwise a tick only counts the
// entries' seconds left down, so the timer sleeps and those ticks are caught up from the clock
// wherever the seconds left are read or set: an idle lobby does not wake once a second for them.
bool CMainDlg::MatchTimerHasWork()
{
    if (GetMatchDialogEntry())
        return true;
    const std::vector<MatchItem*> entries = GameListMatchEntries();
    return std::any_of(entries.begin(), entries.end(), [](const MatchItem* entry) { return entry->signedUp; });
}

int64_t CMainDlg::MatchClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CMainDlg::StartMatchTimer()
{
    CatchUpMatchTicks();
    m_matchTimerStarted = true;
    m_matchTimerAsleep = false;
    SetSecondTimer(kMatchTimer);
}

void CMainDlg::CatchUpMatchTicks()
{
    if (!m_matchTimerStarted || !m_matchTimerAsleep)
        return;
    // Rounded as the beat's first tick is placed: a tick due within half a second counts now,
    // and the beat's first tick after a wake-up is then the one after it.
    const int64_t missed = (MatchClockMs() - m_matchTickDueMs + 500) / 1000;
    if (missed <= 0)
        return;
    m_matchTickDueMs += missed * 1000;
    for (MatchItem* entry : GameListMatchEntries()) {
        int32_t& left = entry->liveStatus.lefttime;
        if (left > 0)
            left = static_cast<int32_t>(std::max<int64_t>(0, left - missed));
    }
}

void CMainDlg::WakeMatchTimerIfNeeded()
{
    if (!m_matchTimerStarted || !m_matchTimerAsleep || !MatchTimerHasWork())
        return;
    CatchUpMatchTicks();
    m_matchTimerAsleep = false;
    SetSecondTimer(kMatchTimer);
}

LRESULT CMainDlg::OnCheckGameUpdate(WPARAM wParam, LPARAM)
{
    auto* entry = reinterpret_cast<MatchItem*>(wParam);
    if (!entry) {
        ShowBox("系统繁忙，不能更新，请重新登录再试", 16);
        return 0;
    }
    if (!m_liveUpdate)
        return 1;
    m_liveUpdate->SetUpdaterWindowPos(-1, 0, 0, 0, 0, 3);
    switch (m_liveUpdate->UpdateModule(entry->info.name, entry->info.shortname, 0)) {
    case LIVEUPDATE_QUEUED:
        m_updatingMatchId = entry->info.matchid;
        return 0;
    case LIVEUPDATE_NO_INFO:
        ShowBox("进入房间失败, 无法连接至游戏更新服务", 16);
        return 0;
    case LIVEUPDATE_UP_TO_DATE:
        return 1;
    case LIVEUPDATE_BUSY:
        ShowBox("更新程序已经在运行中了，请等待当前任务结束，再进行新的更新任务", 16);
        return 0;
    default:
        return 1;
    }
}

// Made with its first message: its pictures are not read before the login window shows.
CMessageDlg* CMainDlg::GetMessageDlg()
{
    if (!m_messageDlg && !m_closing) {
        m_messageDlg = new CMessageDlg(this);
        m_messageDlg->Create(this);
    }
    return m_messageDlg;
}

void CMainDlg::ShowBox(const char* text, int flags, IMessageDlgSink* sink, int userValue)
{
    if (CMessageDlg* box = GetMessageDlg())
        box->ShowMessage(text, flags, sink, userValue, 0, 1);
}
