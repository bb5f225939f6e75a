// The avatar choice dialog: the game client's and the hall's avatar pictures on two tabs.
#include "DlgAvatar.h"

#include "controls/ResourceFolder.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/startup/LobbyGlobals.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"

namespace {

// Builds a skinned popup with a close button and two tab pages, each a grid of pictures.
// OnInitDialog creates both grids hidden; the tab control then reports page changes to
// OnPageChanged, which shows one grid and hides the other. Picks go from the grids to the opener's
// listener without passing through this class. ComputeRects supplies the layout both at creation
// and on each later resize.
constexpr int kAvatarClose = 1000;
constexpr int kAvatarTabsId = 1001;

}  // namespace

// Registers the template under IDD here, so that it exists before the opener creates the window.
CDlgAvatar::CDlgAvatar(int clientAvatar, int hallAvatar, IListCtrlExSink* listener, CWnd* parent)
    : CSkinDialog(IDD, parent), m_clientAvatar(clientAvatar), m_hallAvatar(hallAvatar), m_listener(listener)
{
    DialogTemplate t;
    t.width = 500;
    t.height = 400;
    t.style = WS_POPUP;
    t.caption = "选择形象";
    RegisterDialogTemplate(IDD, t);
    m_canMaximize = false;
    m_maximized = false;
}

CDlgAvatar::~CDlgAvatar()
{
    // The close bar goes while its window still exists, and the window goes while the tabs and
    // grids are still live members.
    m_closeBar.reset();
    DestroyWindow();
}

BOOL CDlgAvatar::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetTitle("选择形象");
    const std::string folder = ResourceFolder();
    m_closeBar.reset(CreateButtonBarWithButton(
        this, this, 0, 0, kAvatarClose, LoadBitmapFile((folder + "sys-dcls.bmp").c_str(), 0), true, false, true));
    if (!LoadSkin(1)) {
        ::MessageBox(m_hWnd, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", nullptr,
                     MB_ICONSTOP);
        OnCancel();
        return FALSE;
    }
    SetFrameSize(500, 400);
    HBITMAP tabPicture = LoadBitmapFile((folder + "pagetab1.bmp").c_str(), 0);
    // The tab height has to be known before ComputeRects, which places both the tab strip and the
    // pages by it.
    m_tabHeight = GetBitmapSize(tabPicture).cy;
    ComputeRects();
    if (!m_tabs.Create(this, m_tabRect, kAvatarTabsId, tabPicture, 0xF7F5E0, 0xECDBB4))
        return FALSE;
    m_tabs.SetListener(this);
    const bool member = g_localPlayer.GetSelf().IsMember();
    const AvatarCounts& counts = GetAvatarCounts();
    m_hallGrid.Create(this, m_pageRect, 0xFFFFFF, 134, 134, kHallPicks, m_listener, 1.0);
    m_hallGrid.ShowWindow(SW_HIDE);
    m_hallGrid.SetItemCount(member ? counts.vipLobby : counts.lobby);
    m_hallGrid.SetCurSel(m_hallAvatar, TRUE);
    m_clientGrid.Create(this, m_pageRect, 0xFFFFFF, 68, 68, kClientPicks, m_listener, 1.0);
    m_clientGrid.ShowWindow(SW_HIDE);
    m_clientGrid.SetItemCount(member ? counts.vipClient : counts.client);
    m_clientGrid.SetCurSel(m_clientAvatar, TRUE);
    // The order of adding sets the page numbers SelectPage takes: 0 client, 1 hall.
    m_tabs.AddPage("客户端形象", &m_clientGrid, -1, false, true, 0);
    m_tabs.AddPage("大厅形象", &m_hallGrid, -1, false, true, 0);
    m_tabs.ShowWindow(SW_SHOW);
    return TRUE;
}

// The pages start where the tab strip ends: with content from y 30 and a tab picture 26 high, the
// strip covers 30 to 60 and the pages begin at 60.
void CDlgAvatar::ComputeRects()
{
    const CRect& content = GetContentRect();
    m_tabRect = CRect(content.left, content.top, content.right, content.top + m_tabHeight + 4);
    m_pageRect = CRect(content.left, m_tabRect.bottom, content.right, content.bottom);
}

void CDlgAvatar::SelectPage(int page)
{
    m_page = page;
    m_tabs.SetCurSel(page, true);
}

void CDlgAvatar::OnButtonClick(int id)
{
    if (id == kAvatarClose)
        OnOK();
}

// Each page's key is its grid window. Either item may be null, and a page that is both old and new
// stays visible.
void CDlgAvatar::OnPageChanged(PageItem* selected, PageItem* previous)
{
    auto* shown = selected ? static_cast<CWnd*>(selected->key) : nullptr;
    if (shown && shown->GetSafeHwnd()) {
        shown->MoveWindow(&m_pageRect);
        shown->ShowWindow(SW_SHOW);
        shown->SetFocus();
    }
    auto* hidden = previous ? static_cast<CWnd*>(previous->key) : nullptr;
    if (hidden && hidden != shown && hidden->GetSafeHwnd())
        hidden->ShowWindow(SW_HIDE);
}

void CDlgAvatar::OnSize(int cx, int cy)
{
    CSkinDialog::OnSize(cx, cy);
    if (m_closeBar)
        m_closeBar->Relayout();
    ComputeRects();
    // A size change can come before OnInitDialog has created the children, so each is moved only
    // once it has a window.
    if (m_tabs.GetSafeHwnd())
        m_tabs.MoveWindow(&m_tabRect);
    for (CWnd* grid : {static_cast<CWnd*>(&m_hallGrid), static_cast<CWnd*>(&m_clientGrid)})
        if (grid->GetSafeHwnd())
            grid->MoveWindow(&m_pageRect);
}

LRESULT CDlgAvatar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A non-zero result tells Windows that the background needs no erasing.
    if (message == WM_ERASEBKGND)
        return TRUE;
    return CSkinDialog::WindowProc(message, wParam, lParam);
}
