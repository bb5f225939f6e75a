// The main window's pages: the game list, the room page with its rooms, the match page and the tabs.
#include "MainDlg.h"

#include "LocalListenPort.h"
#include "controls/Explorer.h"
#include "controls/PageCtrl.h"
#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "platform/draw/AvatarMap.h"
#include "platform/draw/DrawingHelpers.h"
#include "lobby/clients/Parvio.h"
#include "lobby/dialogs/DlgBank.h"
#include "lobby/dialogs/DlgMe.h"
#include "lobby/dialogs/WelfareDlg.h"
#include "lobby/dialogs/NoviceCardDlg.h"
#include "lobby/rooms/MatchItem.h"
#include "lobby/rooms/gamelist/DlgGameList.h"
#include "lobby/rooms/page/DlgChildExplorer.h"
#include "lobby/dialogs/DlgMatch.h"
#include "lobby/rooms/page/DlgOnlineTime.h"
#include "lobby/rooms/page/DlgPublicRoom.h"
#include "lobby/rooms/page/DlgRoomPage.h"
#include "lobby/rooms/dialogs/DlgOption.h"
#include "lobby/rooms/page/PlayerInfoDlg.h"
#include "platform/win/ToolTipCtrl.h"
#include "platform/win/WinApp.h"

#include <cstring>
#include "lobby/core/LobbyMessages.h"

// Builds the main window's tabs and keeps the window under the selected tab shown. A window's
// pointer serves as its tab's key, which PageKey and KeyWindow convert. Tab events come in through
// the sink class; a granted close is only posted as a message, and the handlers of these messages
// take the tab away first and destroy the window after it. CreatePages must run before a room or
// match page can open, and ReleaseWindowSide undoes it. The queries towards the end give null,
// false or no action while the pages do not exist.
class CMainDlg::CPageSinkPart : public IPageCtrlSink {
public:
    explicit CPageSinkPart(CMainDlg& dlg) : m_dlg(dlg) {}
    void OnPageChanged(PageItem* page, PageItem* previous) override { m_dlg.OnPageChanged(page, previous); }
    void OnPageClose(PageItem* page) override { m_dlg.OnPageClose(page); }

private:
    CMainDlg& m_dlg;
};

namespace {

constexpr UINT kTabsId = 103;
// A COLORREF holds blue, green and red from the high byte down, so this is red 0x55, green 0xB3
// and blue 0xFD.
constexpr COLORREF kTabsBackground = 0xFDB355;
constexpr int kHomeIconFrame = 7;
constexpr int kRoomIcon = 301;

// A page's key: the window shown under its tab.
void* PageKey(CWnd* wnd)
{
    return static_cast<void*>(wnd);
}

// PageKey made the pointer a CWnd* before dropping its type, so the cast back must name CWnd too;
// casting the key straight to a derived dialog could give a wrong address. A null page or a null
// key gives null.
CWnd* KeyWindow(const PageItem* page)
{
    return page ? static_cast<CWnd*>(page->key) : nullptr;
}

// The game's icon "game/<short>/<short>.png"; empty for a short name that would leave its folder.
std::string GameIconPath(const MatchItem* entry)
{
    const std::string name = entry->info.shortname;
    if (!IsPlainName(name))
        return std::string();
    return MakeModulePath("game/" + name + "/" + name + ".png");
}

}  // namespace

// Each object is made only while its pointer is null. The order counts: the tabs need the page
// control and the room page's browser, and the listener is set before CreateTabs selects the first
// tab. If the tabs fail, that is logged and the player card is still made.
void CMainDlg::CreatePages()
{
    if (!m_pageSink)
        m_pageSink = new CPageSinkPart(*this);
    if (!m_gameList) {
        m_gameList = new CDlgGameList();
        m_gameList->Create(CDlgGameList::IDD, this);
        m_gameList->GetList().SetSink(&m_actionSink);
        m_gameList->ShowWindow(SW_SHOW);
    }
    if (!m_pageCtrl)
        m_pageCtrl = new CPageCtrl();
    if (!m_roomPage) {
        m_roomPage = new CDlgRoomPage();
        m_roomPage->Create(CDlgRoomPage::IDD, this);
        m_roomPage->ShowWindow(SW_SHOW);
        m_pageCtrl->SetListener(m_pageSink);
    }
    if (!CreateTabs())
        Log(LOG_ERROR, "CMainDlg::CreatePages tabs failed");
    CreatePlayerCard();
}

bool CMainDlg::CreateTabs()
{
    // Loaded once and owned by the main window: ReleaseWindowSide deletes the bitmap, after the
    // page control that was given it.
    if (!m_tabPicture)
        m_tabPicture = LoadBitmapFile((ResourceFolder() + "pagetab.bmp").c_str());
    if (!m_pageCtrl->Create(this, CRect(0, 0, 0, 0), kTabsId, m_tabPicture, GetAvatarImage(kRoomIcon), kTabsBackground))
        return false;
    m_pageCtrl->SetCloseImage((ResourceFolder() + "pagetabbtn.png").c_str());
    CDlgChildExplorer* home = m_roomPage->GetChildExplorer();
    // The home page is added before any other and so has index 0, the index ShowHomeTab selects.
    m_pageCtrl->AddPage(" 首 页 ", PageKey(home), kHomeIconFrame, false, false, 0);
    if (home)
        home->Navigate(CGlobalConfig::GetLink("config.mainsite", "config.hall.home").c_str());
    m_pageCtrl->SetCurSel(0);
    m_pageCtrl->ShowWindow(SW_SHOW);
    return true;
}

void CMainDlg::CreatePlayerCard()
{
    if (!m_playerCard)
        m_playerCard = new CPlayerInfoDlg();
    m_playerCard->SetCommandSink(&m_buttonSink);
    m_playerCard->Create(CPlayerInfoDlg::IDD, this);
    m_playerCard->SetBackground((ResourceFolder() + "plaerinfo.png").c_str());
    // Left, top, width and height: the card covers x from 4 to 368 and y from 103 to 204.
    m_playerCard->MoveWindow(4, 103, 364, 101);
    m_playerCard->SetMachineLock(m_machineLock);
    m_playerCard->ShowWindow(SW_SHOW);
}

// The pointers deleted here are set to null as well, because the other methods take a null pointer
// to mean that the page or dialog does not exist.
void CMainDlg::ReleaseWindowSide()
{
    delete m_optionDlg;
    m_optionDlg = nullptr;
    delete m_tooltip;
    m_tooltip = nullptr;
    delete m_playerCard;
    m_playerCard = nullptr;
    delete m_dlgMe;
    m_dlgMe = nullptr;
    delete m_dlgBank;
    m_dlgBank = nullptr;
    delete m_welfare;
    m_welfare = nullptr;
    delete m_noviceCard;
    m_noviceCard = nullptr;
    delete m_onlineTime;
    m_onlineTime = nullptr;
    delete m_pageCtrl;
    m_pageCtrl = nullptr;
    if (m_tabPicture)
        ::DeleteObject(m_tabPicture);
    m_tabPicture = nullptr;
    delete m_advertBrowser;
    m_advertBrowser = nullptr;
    delete m_roomPage;
    m_roomPage = nullptr;
    ReleaseGameList();
    // The sink goes last: the page control has it as its listener, and each room made by
    // OnCreateRoomPage holds the same pointer without owning it.
    delete m_pageSink;
    m_pageSink = nullptr;
}

// A tab chosen again (clicked while selected) stays shown. The home tab chosen from a tab brings
// its page back: the home page, or the introduction the game list asked for (m_homeTarget); the
// first selection has no previous tab and keeps what the tabs' making opened.
void CMainDlg::OnPageChanged(PageItem* page, PageItem* previous)
{
    if (CWnd* old = KeyWindow(previous); old && old != KeyWindow(page) && ::IsWindow(old->GetSafeHwnd()))
        old->ShowWindow(SW_HIDE);
    if (previous && m_roomPage && KeyWindow(page) == m_roomPage->GetChildExplorer()) {
        // The exchange empties m_homeTarget as it reads it, so an introduction is opened once and
        // the next return to this tab loads the home page.
        std::string address = std::exchange(m_homeTarget, std::string());
        if (address.empty()) {
            address = CGlobalConfig::GetLink("config.mainsite", "config.hall.home");
            m_lastLink.clear();  // the same group asks for its introduction again
        }
        NavigateRoomPage(address);
    }
    CWnd* shown = KeyWindow(page);
    // A window here also means that page is not null, so coversList can be read. A page that
    // covers the list hides the game list and the player card, and any other page brings both
    // back; the layout is worked out after these changes.
    if (shown && ::IsWindow(shown->GetSafeHwnd())) {
        const int listState = page->coversList ? SW_HIDE : SW_SHOW;
        if (m_gameList && ::IsWindow(m_gameList->GetSafeHwnd()))
            m_gameList->ShowWindow(listState);
        if (m_playerCard && ::IsWindow(m_playerCard->GetSafeHwnd()))
            m_playerCard->ShowWindow(listState);
        shown->ShowWindow(SW_SHOW);
    }
    RecalcLayout();
}

// Destroys nothing itself, as the tab control may still be in the middle of the call: the match
// page and the rooms go by posted messages, handled after this has returned. A page that covers
// the list is refused with a box while its game runs. The home page is neither a room nor the
// match dialog, so it stays.
void CMainDlg::OnPageClose(PageItem* page)
{
    if (!page)
        return;
    CWnd* key = KeyWindow(page);
    const HWND keyHandle = key ? key->GetSafeHwnd() : nullptr;
    if (page->coversList && IsGameRunningInRoom(keyHandle)) {
        ShowBox("您现在正在游戏中，请等待游戏结束，游戏客户端关闭后再尝试退出房间", 64);
        return;
    }
    if (!m_roomPage)
        return;
    if (key && key == m_roomPage->m_matchDlg) {
        PostMessage(LobbyMessage::kCloseMatchPage, 0, 0);
        return;
    }
    // Without the test of keyHandle, a page that has no window would match a room that has none,
    // since both handles are null.
    for (auto& [matchid, room] : m_roomPage->Rooms())
        if (keyHandle && room->GetSafeHwnd() == keyHandle)
            PostMessage(LobbyMessage::kLeaveRoom, reinterpret_cast<WPARAM>(room->m_gameClient), room->GetMatchId());
}

// Answers 0 only for a room whose entry has lottery set, after passing the room's matchid to the
// page's script; all other pages get 1. CloseRoomTab does not come through here, since it calls
// OnPageClose directly.
LRESULT CMainDlg::OnQueryPageClose(WPARAM wParam, LPARAM)
{
    auto* page = reinterpret_cast<PageItem*>(wParam);
    CWnd* key = KeyWindow(page);
    if (!key || !key->GetSafeHwnd() || !m_roomPage)
        return 1;
    CDlgPublicRoom* found = nullptr;
    for (auto& [matchid, room] : m_roomPage->Rooms())
        if (room->GetSafeHwnd() == key->GetSafeHwnd())
            found = room;
    if (!found || !found->m_entry || !found->m_entry->info.lottery)
        return 1;
    m_scriptCaller.CallFunction("", LotteryCallbackScript().c_str(), "ShowMainWnd", found->m_entry->info.matchid);
    return 0;
}

// Returns 0 when the page was made and 1 otherwise. The message carries both pointers as plain
// numbers, so client and entry must still be alive when it is handled. A null client is allowed:
// the page opens but no table or player list is requested.
LRESULT CMainDlg::OnCreateRoomPage(WPARAM wParam, LPARAM lParam)
{
    auto* client = reinterpret_cast<CParvio*>(wParam);
    auto* entry = reinterpret_cast<MatchItem*>(lParam);
    Log(LOG_DEBUG, "CMainDlg::OnCreateRoomPage");
    if (!m_gameList) {
        Log(LOG_DEBUG, "比赛列表不存在，返回");
        return 1;
    }
    if (!entry) {
        Log(LOG_DEBUG, "比赛不存在，返回");
        return 1;
    }
    if (!m_roomPage || !m_pageCtrl)
        return 1;
    const int32_t matchid = entry->info.matchid;
    // FindPublicRoom, the room messages and the kept starts all go by matchid, so one match can
    // have only one room page.
    if (m_roomPage->FindPublicRoom(matchid)) {
        Log(LOG_DEBUG, "要创建的比赛已存在");
        return 1;
    }
    CDlgPublicRoom* room = m_roomPage->AddPublicRoom(client, matchid, entry);
    if (!room)
        return 1;
    // A client was made for this entry by ConnectGameServer: it already reports to the main
    // window and carries the entry's matchid.
    room->m_pageSink = m_pageSink;
    room->m_gameClient = client;
    room->m_localPort = LocalListenPort;
    RedrawRoomCount();
    room->ShowWindow(SW_SHOW);
    const int index = m_pageCtrl->AddIconPage(entry->info.name, PageKey(room), GameIconPath(entry), true, true, 0);
    m_pageCtrl->SetCurSel(index);
    // The room made for an entry the server accepted sends the player's table options, as a room
    // that was already open does on the answer.
    if (client) {
        room->SendPlayerInfo();
        client->RequestTableList();
        client->RequestPlayerList();
    }
    return 0;
}

// Returns 0 when the page is shown or matchid is 0, as in an entry whose match is gone; 1, 2, 4
// and 5 tell which step failed.
LRESULT CMainDlg::OnShowMatchPage(WPARAM, LPARAM lParam)
{
    const auto matchid = static_cast<int32_t>(lParam);
    if (matchid == 0)
        return 0;
    if (!m_gameList)
        return 1;
    MatchItem* entry = FindItemDataByMatchId(matchid);
    if (!entry)
        return 2;
    if (!m_roomPage || !m_pageCtrl)
        return 4;
    // Brings the counted seconds left up to date before the dialog is given the entry, so it does
    // not open with an old time.
    CatchUpMatchTicks();
    CDlgMatch* dialog = m_roomPage->ShowMatchDlg(m_matchClient, matchid, entry);
    if (!dialog)
        return 5;
    WakeMatchTimerIfNeeded();
    const int index = m_pageCtrl->AddIconPage(entry->info.name, PageKey(dialog), GameIconPath(entry), true, false, 0);
    m_pageCtrl->SetCurSel(index);
    dialog->ShowWindow(SW_SHOW);
    return 0;
}

// The tab is removed while the dialog still exists, because the tab's key points to it. m_matchDlg
// must be null afterwards: GetMatchDialogEntry and UpdateMatchDialog would otherwise use the
// deleted dialog at the next match event.
LRESULT CMainDlg::OnCloseMatchPage(WPARAM, LPARAM)
{
    CDlgMatch* dialog = m_roomPage ? m_roomPage->m_matchDlg : nullptr;
    if (!dialog || !::IsWindow(dialog->GetSafeHwnd()))
        return 1;
    if (m_pageCtrl) {
        const int index = m_pageCtrl->FindPage(PageKey(dialog));
        if (index >= 0)
            m_pageCtrl->RemovePage(index);
    }
    dialog->DestroyWindow();
    delete dialog;
    m_roomPage->m_matchDlg = nullptr;
    return 0;
}

LRESULT CMainDlg::OnLeaveRoom(WPARAM wParam, LPARAM lParam)
{
    auto* client = reinterpret_cast<CParvio*>(wParam);
    if (client && client->IsConnected()) {
        if (IIndirConnect* connect = client->GetConnection()) {
            // The room's page closes when the pool reports the loss of this connection; the
            // client forgets the connection with that final close.
            connect->SetReconnect(false);
            connect->Close();
            return 0;
        }
    }
    // With no live connection there is no loss to wait for, so the room is closed at once. Here
    // lParam is the matchid, which kCloseRoom expects as its wParam.
    SendMessage(LobbyMessage::kCloseRoom, static_cast<WPARAM>(lParam), 1);
    return 0;
}

LRESULT CMainDlg::OnCloseRoom(WPARAM wParam, LPARAM)
{
    // A modal loop may be running from the room's own code (its table's password box, a game
    // master's question, its player menu) and that code goes on with the room once the loop
    // returns: the room goes after it has.
    if (IsModalLoopRunning()) {
        // The handle is captured instead of this: should the main window be gone when the loops
        // end, posting to its old handle merely fails.
        const HWND self = m_hWnd;
        RunOutsideModalLoops([self, wParam] { ::PostMessage(self, LobbyMessage::kCloseRoom, wParam, 1); });
        return 0;
    }
    m_leaveRoomTarget = nullptr;
    const auto matchid = static_cast<int32_t>(wParam);
    // A start kept for this matchid must go with the room, or OnShellReady would hand it to the
    // game client of a room opened later for the same match.
    m_roomStarts.erase(matchid);
    CDlgPublicRoom* room = m_roomPage ? m_roomPage->FindPublicRoom(matchid) : nullptr;
    if (!room || !m_pageCtrl)
        return 0;
    // The tab is looked up by the room's pointer and removed before the room is deleted. A room
    // without a tab is left as it is.
    const int index = m_pageCtrl->FindPage(PageKey(room));
    if (index < 0)
        return 0;
    m_pageCtrl->RemovePage(index);
    room->DestroyWindow();
    delete room;
    m_roomPage->Rooms().erase(matchid);
    // The room's windows held the largest blocks of the heap (their back buffers, as large as the
    // page): their pages would otherwise stay with the process after the room has gone.
    ReleaseMemoryOfDestroyedWindows();
    return 0;
}

bool CMainDlg::IsAnyGameRunning()
{
    if (!m_roomPage)
        return false;
    for (auto& [matchid, room] : m_roomPage->Rooms())
        if (room->m_gameClient && room->m_gameProcess != 0)
            return true;
    return false;
}

// Asks for the game client's link as well as its process, where IsAnyGameRunning asks for the
// server client and the process. A game that was started but has not linked yet therefore counts
// there and not here.
bool CMainDlg::IsGameRunningInRoom(HWND handle)
{
    if (!m_roomPage || !handle)
        return false;
    for (auto& [matchid, room] : m_roomPage->Rooms())
        if (room->GetSafeHwnd() == handle)
            return room->m_shell && room->m_gameProcess != 0;
    return false;
}

// What the core and the server events ask of the pages.

bool CMainDlg::HasRoomPage()
{
    return m_roomPage != nullptr;
}

bool CMainDlg::HasRoomPageWindow()
{
    return m_roomPage && ::IsWindow(m_roomPage->GetSafeHwnd());
}

MatchItem* CMainDlg::GetMatchDialogEntry()
{
    CDlgMatch* dialog = m_roomPage ? m_roomPage->m_matchDlg : nullptr;
    return dialog ? dialog->GetMatch() : nullptr;
}

// Takes the same way as the tab's close box. The page on the stack is enough, because OnPageClose
// posts no pointer to it, and the dialog still exists when this returns.
void CMainDlg::CloseMatchPage()
{
    CDlgMatch* dialog = m_roomPage ? m_roomPage->m_matchDlg : nullptr;
    if (!dialog)
        return;
    PageItem page;
    page.key = PageKey(dialog);
    OnPageClose(&page);
}

bool CMainDlg::HasRooms()
{
    return m_roomPage && m_roomPage->HasRooms();
}

bool CMainDlg::HasRoomOfGame(int32_t gameid)
{
    return m_roomPage && m_roomPage->FindPublicRoomByGameId(gameid);
}

// The room keeps hold of its entry: callers must not delete the returned pointer or rely on it
// after the room has closed.
MatchItem* CMainDlg::FindRoomEntry(int32_t matchid)
{
    CDlgPublicRoom* room = m_roomPage ? m_roomPage->FindPublicRoom(matchid) : nullptr;
    return room ? room->m_entry.get() : nullptr;
}

CParvio* CMainDlg::FindRoomGameClient(int32_t matchid)
{
    CDlgPublicRoom* room = m_roomPage ? m_roomPage->FindPublicRoom(matchid) : nullptr;
    return room ? room->m_gameClient : nullptr;
}

// An index of 0 or more also proves that room is not null. A table of -1 leaves the room's
// selected table as it is, while 0 is a real table index.
void CMainDlg::SelectRoom(int32_t matchid, int32_t table)
{
    CDlgPublicRoom* room = m_roomPage ? m_roomPage->FindPublicRoom(matchid) : nullptr;
    const int index = room && m_pageCtrl ? m_pageCtrl->FindPage(PageKey(room)) : -1;
    if (index < 0)
        return;
    m_pageCtrl->SetCurSel(index);
    if (table != -1)
        room->GetRoomCtrl().SetCurSel(table, TRUE);
}

// Reuses the open match dialog for another entry. It gives false when there is no dialog or no tab
// for it, and then nothing has been changed. The entry is set before the tab is selected, so the
// page comes up with the new match.
bool CMainDlg::ShowInMatchDialog(MatchItem* entry)
{
    CDlgMatch* dialog = m_roomPage ? m_roomPage->m_matchDlg : nullptr;
    const int index = dialog && m_pageCtrl ? m_pageCtrl->FindPage(PageKey(dialog)) : -1;
    if (index < 0)
        return false;
    dialog->SetMatch(entry);
    m_pageCtrl->SetPageTitle(PageKey(dialog), entry->info.name);
    m_pageCtrl->SetCurSel(index);
    return true;
}

// Compares entry pointers and not matchids: another entry of the same match is ignored, so callers
// pass what GetMatchDialogEntry returned.
void CMainDlg::UpdateMatchDialog(MatchItem* entry)
{
    CDlgMatch* dialog = m_roomPage ? m_roomPage->m_matchDlg : nullptr;
    if (dialog && dialog->GetMatch() == entry && ::IsWindow(dialog->GetSafeHwnd()))
        dialog->UpdateSignupState(entry->liveStatus);
}

// As the room tab's close box does, without asking the lottery script again.
void CMainDlg::CloseRoomTab(int32_t matchid)
{
    CDlgPublicRoom* room = m_roomPage ? m_roomPage->FindPublicRoom(matchid) : nullptr;
    const int index = room && m_pageCtrl ? m_pageCtrl->FindPage(PageKey(room)) : -1;
    if (index >= 0)
        OnPageClose(m_pageCtrl->GetPage(index));
}

// The target must be set before the selection, as OnPageChanged reads it during that call. If no
// change of tab took it, the clear drops it, so that a later click on the home tab does not open
// an old introduction.
void CMainDlg::ShowHomeTab(const std::string& address)
{
    m_homeTarget = address;
    if (m_pageCtrl && ::IsWindow(m_pageCtrl->GetSafeHwnd()))
        m_pageCtrl->SetCurSel(0);
    m_homeTarget.clear();
}

void CMainDlg::NavigateRoomPage(const std::string& address)
{
    if (m_roomPage && ::IsWindow(m_roomPage->GetSafeHwnd()) && m_roomPage->GetChildExplorer())
        m_roomPage->GetChildExplorer()->Navigate(address.c_str());
}
