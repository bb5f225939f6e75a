// The main window's frame: title, button bars, layout of its children and the drawn content.
#include "MainDlg.h"

#include "controls/ButtonBar.h"
#include "controls/Explorer.h"
#include "controls/PageCtrl.h"
#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/TextConv.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/kit/UiKit.h"
#include "lobby/rooms/gamelist/DlgGameList.h"
#include "lobby/rooms/page/DlgOnlineTime.h"
#include "lobby/rooms/page/DlgRoomPage.h"
#include "platform/win/Brush.h"
#include "lobby/core/LobbyMessages.h"

namespace {

constexpr UINT kHelpMessage = 0x0053;  // WM_HELP
constexpr int kAdvertBrowserId = 1001;
// A COLORREF holds blue, green and red from the high byte down, so 0xFFE793 is RGB(147, 231, 255),
// a light blue.
constexpr COLORREF kAdvertFrameColor = 0xFFE793;
// The lost link's note in the status band, left of the online time.
constexpr int kOnlineTimeWidth = 140;
// Used twice and must stay shared: RecalcLayout narrows the page control by this width, and
// DrawContent paints the note into the space that this frees.
constexpr int kLinkNoteWidth = 290;
constexpr COLORREF kLinkNoteColor = RGB(208, 52, 44);
const char* const kLinkLostText = "与大厅服务器的连接已断开，正在重新连接...";

// One picture button of a bar, from the resource folder.
void AddBarButton(IButtonBar* bar, int id, int order, const char* picture)
{
    // The folder and the picture name are joined as they stand, so ResourceFolder has to end with
    // a separator. The joined string lives until the whole statement is done, which keeps its
    // c_str valid for the load.
    bar->AddButton(id, order, LoadBitmapFile((ResourceFolder() + picture).c_str(), 0), true);
}

}  // namespace

// The buttons come first: the title's tooltips are set on them.
void CMainDlg::CreateFrameControls()
{
    // A failure is logged and the window carries on. The other users of the bars in this file test
    // the pointers first.
    if (!CreateButtonBars())
        Log(LOG_ERROR, "CMainDlg::CreateButtonBars failed");
    InitTitle();
    m_advertBrowser = new CExplorer();
    // Created with an empty rectangle; LayoutWindows gives it its real place later. If creation
    // fails the object is deleted and the pointer cleared, which is what the later checks rely on
    // to skip the advert page.
    if (!m_advertBrowser->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kAdvertBrowserId)) {
        delete m_advertBrowser;
        m_advertBrowser = nullptr;
    }
    m_onlineTime = new CDlgOnlineTime();
    if (!m_onlineTime->Create(CDlgOnlineTime::IDD, this)) {
        delete m_onlineTime;
        m_onlineTime = nullptr;
    }
}

bool CMainDlg::InitTitle()
{
    // The setting is stored as UTF-8 and converted once, so the frame's own title and the window
    // text carry the same ANSI string.
    const std::string title = Utf8ToAnsi(CGlobalConfig::GetString("config.hall.title"));
    SetTitle(title);
    SetWindowText(title.c_str());
    InitTooltips();
    return true;
}

// If the second bar cannot be made the result is false, but the system bar stays in place with its
// buttons.
bool CMainDlg::CreateButtonBars()
{
    m_systemBar = CreateButtonBar(&m_buttonSink, this, 7, 0, 0, false, true);
    if (!m_systemBar)
        return false;
    AddBarButton(m_systemBar, kCloseButton, 0, "sys-cls.bmp");
    AddBarButton(m_systemBar, kMaximiseButton, 1, "sys-big.bmp");
    // Shares position 1 with the maximise button. UpdateMaxRestoreButtons keeps one of the two
    // hidden, so they never show side by side, and it must run after both have been added.
    AddBarButton(m_systemBar, kRestoreButton, 1, "sys-rsz.bmp");
    AddBarButton(m_systemBar, kMinimiseButton, 2, "sys-sm.bmp");
    AddBarButton(m_systemBar, kOptionButton, 3, "sys-opt.bmp");
    UpdateMaxRestoreButtons();
    m_functionBar = CreateButtonBar(&m_buttonSink, this, 50, 28, 5, false, true);
    if (!m_functionBar)
        return false;
    AddBarButton(m_functionBar, kChargeButton, 0, "fc-charge.bmp");
    AddBarButton(m_functionBar, kMallButton, 1, "fc-mall.bmp");
    AddBarButton(m_functionBar, kBankButton, 2, "fc-bank.bmp");
    AddBarButton(m_functionBar, kMeButton, 3, "fc-me.bmp");
    return true;
}

// Has to follow each change between the maximised and normal state, as OnButtonClick does after
// ToggleMaximized; the bar does not learn of it otherwise.
void CMainDlg::UpdateMaxRestoreButtons()
{
    if (!m_systemBar)
        return;
    m_systemBar->ShowButton(kMaximiseButton, IsMaximized() ? FALSE : TRUE);
    m_systemBar->ShowButton(kRestoreButton, IsMaximized() ? TRUE : FALSE);
}

void CMainDlg::ReleaseButtonBars()
{
    delete m_systemBar;
    // Clearing the pointers makes a second call harmless and lets a late LayoutWindows or
    // UpdateMaxRestoreButtons skip the bars.
    m_systemBar = nullptr;
    delete m_functionBar;
    m_functionBar = nullptr;
}

void CMainDlg::OnSize(int cx, int cy)
{
    CMainFrameDialog::OnSize(cx, cy);
    // These rectangles are fixed and do not depend on cx and cy. The advert area is 584 - 264 =
    // 320 wide and 90 - 40 = 50 high. They must be set before LayoutWindows, which moves the
    // browser into m_advertRect.
    m_advertRect = CRect(264, 40, 584, 90);
    m_countRect = CRect(10, 113, 160, 129);
    m_logoRect = CRect(8, 32, 72, 96);
    LayoutWindows();
}

void CMainDlg::LayoutWindows()
{
    if (m_systemBar)
        m_systemBar->Relayout();
    if (m_functionBar)
        m_functionBar->Relayout();
    CRect client;
    GetClientRect(&client);
    // The clock sits in the bottom right corner. In a client area of 1000 by 700 it covers x 860
    // to 995 and y 675 to 695. The 140 here has to match kOnlineTimeWidth, which reserves the same
    // strip.
    if (m_onlineTime && ::IsWindow(m_onlineTime->GetSafeHwnd()))
        m_onlineTime->MoveWindow(client.Width() - 140, client.Height() - 25, 135, 20);
    if (m_advertBrowser && ::IsWindow(m_advertBrowser->GetSafeHwnd())) {
        m_advertBrowser->MoveWindow(&m_advertRect);
        // The address is read again at every layout, and the page is opened again with it. Without
        // an address the browser shrinks to nothing, so that the picture from DrawContent can be
        // seen in its place.
        m_advertAddress = CGlobalConfig::GetLink("config.mainsite", "config.hall.advert");
        if (!m_advertAddress.empty())
            m_advertBrowser->Navigate(m_advertAddress.c_str());
        else
            m_advertBrowser->MoveWindow(0, 0, 0, 0);
    }
    if (m_gameList && ::IsWindow(m_gameList->GetSafeHwnd()))
        PlaceControl({m_gameList, m_leftPaneRect.left, m_leftPaneRect.top, m_leftPaneRect.right, m_leftPaneRect.bottom,
                      0, true});
    RecalcLayout();
}

void CMainDlg::RecalcLayout()
{
    PageItem* page = m_pageCtrl ? m_pageCtrl->GetCurPage() : nullptr;
    // With no current page nothing is moved, the page control included.
    if (!page)
        return;
    const CRect& content = GetContentRect();
    // A page that covers the list starts 2 pixels in; any other leaves 366 pixels for the list on
    // the left. With content from 10 to 1000, start is 12 or 376, and the width comes to 986 or
    // 622.
    const int start = content.left + (page->coversList ? 2 : 366);
    if (m_roomPage && ::IsWindow(m_roomPage->GetSafeHwnd())) {
        const int width = content.right - 2 - start;
        const int height = content.bottom - 2 - content.top;
        CRect before;
        m_roomPage->GetClientRect(&before);
        m_roomPage->MoveWindow(start, content.top, width, height);
        // Moving a window without changing its size sends it no WM_SIZE, so the rooms would not be
        // laid out again. They are resized by hand in that case only.
        if (before.Width() == width && before.Height() == height)
            m_roomPage->ResizeRooms(width, height);
    }
    // For content 1000 pixels wide the control gets 860, or 570 while the link note is shown.
    if (::IsWindow(m_pageCtrl->GetSafeHwnd()))
        m_pageCtrl->MoveWindow(content.left + 2, content.bottom - 3,
                               content.right - content.left - kOnlineTimeWidth - (m_linkLost ? kLinkNoteWidth : 0), 28);
}

void CMainDlg::ShowLinkLost(bool lost)
{
    // Repeated reports of the same state end here, so the log line and the redraw come only on a
    // change.
    if (lost == m_linkLost)
        return;
    // Must be set before RecalcLayout, which reads it to make room for the note or to give the
    // room back.
    m_linkLost = lost;
    Log(LOG_INFO, lost ? "CMainDlg 状态栏显示与大厅服务器的连接已断开" : "CMainDlg 与大厅服务器的连接已恢复");
    RecalcLayout();
    RedrawFrame();
    Invalidate(FALSE);
}

void CMainDlg::DrawContent(COffscreenDC* dc)
{
    CRect frame = m_advertRect;
    // The frame lies one pixel outside the advert area, at (263, 39) to (585, 91), so the browser
    // window does not cover it.
    frame.InflateRect(1, 1);
    CBrush brush(kAdvertFrameColor);
    dc->FrameRect(&frame, &brush);
    // The picture stands in for the web page only when LayoutWindows found no address.
    if (m_advertAddress.empty() && !m_advertPicture.IsNull())
        m_advertPicture.AlphaBlend(dc, m_advertRect.left, m_advertRect.top, 255);
    if (!m_logoPicture.IsNull())
        m_logoPicture.AlphaBlend(dc, 10, 30, 255);
    if (m_linkLost) {
        CRect client;
        GetClientRect(&client);
        // In a client area of 1000 by 700 the note runs from x 570 to 856, which leaves 4 pixels
        // before the online time's strip at 860.
        CRect note(client.right - kOnlineTimeWidth - kLinkNoteWidth, client.bottom - 25,
                   client.right - kOnlineTimeWidth - 4, client.bottom - 5);
        dc->FillSolidRect(&note, kLinkNoteColor);
        CFont* oldFont = dc->SelectObject(GetCaptionFont());
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 255));
        dc->DrawText(std::string(kLinkLostText), &note, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The previous font is selected back so that the drawing context does not go on holding
        // the caption font.
        dc->SelectObject(oldFont);
    }
}

void CMainDlg::RedrawRoomCount()
{
    InvalidateRect(&m_countRect, TRUE);
}

// The first layout also opens the advert page.
void CMainDlg::LoadAdvertPage()
{
    LayoutWindows();
}

void CMainDlg::StartOnlineClock()
{
    if (m_onlineTime && ::IsWindow(m_onlineTime->GetSafeHwnd()))
        m_onlineTime->StartTimer();
}

// Returns true when the message is dealt with and *result is its answer; false lets the usual
// handling go on.
bool CMainDlg::OnWindowSideMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    switch (message) {
    case WM_WINDOWPOSCHANGING:
        // Hidden until the start-up settings are applied; the default handling goes on.
        if (!m_settingsLoaded && lParam)
            reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        return false;
    case kHelpMessage:
        *result = FALSE;
        return true;
    case WM_CLOSE: {
        // Before the window is initialised the system close is the dialog's Cancel, which the
        // main window ignores. A close that a script asked for (the login object's close request,
        // also the updater's) ends the window without asking: nobody would be there to answer.
        // It also ends the scripts' modal windows (the login window among them), whose loops
        // would otherwise keep the lobby running. While a game client runs, that close is refused
        // as the close button refuses it: the game keeps its lobby.
        const bool requested = IsCloseRequested() && !(m_initialised && IsAnyGameRunning());
        if (requested)
            KitEndModalLoops();
        // Only an initialised window can end here without a question. Before that the running-game
        // test is skipped, so a requested close still ends the modal loops and then sends IDCANCEL
        // like any other early close.
        if (m_initialised && requested)
            CDialog::OnCancel();
        else if (m_initialised)
            OnButtonClick(kCloseButton);
        else
            SendMessage(WM_COMMAND, IDCANCEL, 0);
        return true;
    }
    case LobbyMessage::kOpenMatchPage:
        *result = OnShowMatchPage(wParam, lParam);
        return true;
    case LobbyMessage::kLeaveRoom:
        *result = OnLeaveRoom(wParam, lParam);
        return true;
    case LobbyMessage::kCloseMatchPage:
        *result = OnCloseMatchPage(wParam, lParam);
        return true;
    case LobbyMessage::kCloseRoom:
        *result = OnCloseRoom(wParam, lParam);
        return true;
    case WM_QUERY_PAGE_CLOSE:
        *result = OnQueryPageClose(wParam, lParam);
        return true;
    // From here on the messages open windows or call scripts, so they are answered with 0 and
    // dropped once m_closing is set. The page and room messages above are still carried out during
    // closing.
    case LobbyMessage::kLotteryResult:
        *result = m_closing ? 0 : OnLotteryResult(wParam, lParam);
        return true;
    case LobbyMessage::kShowBank:
        *result = m_closing ? 0 : OnShowBank(wParam, lParam);
        return true;
    case LobbyMessage::kShowNoviceCard:
        if (!m_closing)
            ShowNoviceCard(false);
        *result = 0;
        return true;
    case LobbyMessage::kWebCommand:
        // wParam is handed on as a button id unchecked, so the message can trigger any command of
        // OnButtonClick, not only the web pages.
        if (!m_closing)
            OnButtonClick(static_cast<int>(wParam));
        *result = 0;
        return true;
    case LobbyMessage::kDownloadResult:
        *result = m_closing ? 0 : OnDownloadCallback(wParam, lParam);
        return true;
    default:
        return false;
    }
}
