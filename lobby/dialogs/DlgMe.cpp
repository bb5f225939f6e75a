// The user centre ("个人中心"): a modeless skinned window with four tabbed pages of account settings.
#include "DlgMe.h"

#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "foundation/util/LocalPlayer.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"

namespace {

constexpr int32_t kIdentityRequest = 8;

}  // namespace

CDlgMe::CDlgMe(MeDialogBridges bridges, CWnd* parent) : CSkinDialog(IDD, parent), m_bridges(std::move(bridges))
{
    DialogTemplate t;
    t.width = 450;
    t.height = 400;
    t.caption = "个人中心";
    RegisterDialogTemplate(IDD, t);
    m_canMaximize = false;
    m_maximized = false;
}

CDlgMe::~CDlgMe()
{
    DestroyWindow();
}

BOOL CDlgMe::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetTitle("个人中心");
    if (!LoadSkin(1)) {
        ::MessageBox(m_hWnd, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", nullptr, MB_ICONERROR);
        Log(LOG_ERROR, "边框图片装载失败...");
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetFrameSize(450, 400);
    const std::string folder = ResourceFolder();
    m_closeBar = CreateButtonBarWithButton(this, this, 5, 0, kCloseButton,
                                           LoadBitmapFile((folder + "sys-dcls.bmp").c_str(), 0), true, false, true);
    m_messageDlg = std::make_unique<CMessageDlg>(this);
    m_messageDlg->Create(this);
    HBITMAP tabPicture = LoadBitmapFile((folder + "pagetab1.bmp").c_str(), 0);
    m_tabHeight = GetBitmapSize(tabPicture).cy + 4;
    LayOut();
    m_tabs.Create(this, m_tabRect, 0, tabPicture, RGB(224, 245, 247), RGB(180, 219, 236));
    m_tabs.SetListener(this);
    m_page1.Create(this, m_bridges.personalInfo, m_messageDlg.get());
    m_page2.Create(this, m_bridges.identity, m_messageDlg.get());
    m_page3.Create(this, m_bridges.password, m_messageDlg.get());
    m_page4.Create(this, m_bridges.personalInfo, m_messageDlg.get());
    CWnd* pages[] = {&m_page1, &m_page2, &m_page3, &m_page4};
    const char* titles[] = {"游戏信息", "身份信息", "修改密码", "个性设置"};
    for (int i = 0; i < 4; ++i) {
        pages[i]->MoveWindow(&m_pageRect);
        m_tabs.AddPage(titles[i], pages[i], -1, false, false, 0);
    }
    m_tabs.SetCurSel(kGameInfoTab, true);
    m_tabs.ShowWindow(SW_SHOW);
    return TRUE;
}

// The tab strip covers the top of the content area, as high as its picture and 4 pixels more.
void CDlgMe::LayOut()
{
    m_tabRect = CRect(m_contentRect.left, m_contentRect.top, m_contentRect.right, m_contentRect.top + m_tabHeight);
    m_pageRect = CRect(m_contentRect.left, m_tabRect.bottom, m_contentRect.right, m_contentRect.bottom);
}

void CDlgMe::OnSize(int cx, int cy)
{
    CSkinDialog::OnSize(cx, cy);
    if (m_closeBar)
        m_closeBar->Relayout();
    LayOut();
    if (m_tabs.m_hWnd)
        m_tabs.MoveWindow(&m_tabRect);
}

void CDlgMe::SelectPage(int templateId)
{
    switch (templateId) {
    case CDlgMePage1::IDD: m_tabs.SetCurSel(kGameInfoTab, true); break;
    case CDlgMePage2::IDD: m_tabs.SetCurSel(kPasswordTab, true); break;
    case CDlgMePage3::IDD: m_tabs.SetCurSel(kSettingsTab, true); break;
    default: break;
    }
}

void CDlgMe::OnPageChanged(PageItem* selected, PageItem* previous)
{
    if (!selected)
        return;
    if (selected->index == kIdentityTab)
        RequestIdentity();
    auto* page = static_cast<CWnd*>(selected->key);
    page->MoveWindow(&m_pageRect);
    page->ShowWindow(SW_SHOW);
    static const int kFirstBox[] = {1011, 1053, 1056, 0};
    if (CWnd* box = kFirstBox[selected->index] ? page->GetDlgItem(kFirstBox[selected->index]) : nullptr) {
        box->SetFocus();
        box->SendMessage(EM_SETSEL, 0, 0);
    }
    if (previous && previous != selected)
        static_cast<CWnd*>(previous->key)->ShowWindow(SW_HIDE);
}

void CDlgMe::RequestIdentity()
{
    if (!m_bridges.sendLobbyRequest)
        return;
    const RoomPlayer self = g_localPlayer.GetSelf();
    LobbyRequest request;
    std::memset(&request, 0, sizeof request);
    request.areaid = self.areaid;
    request.numberid = self.numberid;
    CopyField(request.account, self.base.account, 20);
    CopyField(request.pwddigest, self.pwddigest, 32);
    request.type = kIdentityRequest;
    m_bridges.sendLobbyRequest(request);
}

// Closing hides the window; the pages forget what was typed and not taken.
void CDlgMe::OnButtonClick(int id)
{
    if (id != kCloseButton)
        return;
    m_page3.ResetFields();
    m_page2.ClearEmptyFields();
    m_page1.ResetFields();
    m_page4.ClearPasswords();
    ShowWindow(SW_HIDE);
}

LRESULT CDlgMe::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        return 0;
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

void CDlgMe::OnDestroy()
{
    delete m_closeBar;
    m_closeBar = nullptr;
    CSkinDialog::OnDestroy();
}
