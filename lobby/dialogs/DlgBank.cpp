// The bank ("银行"): a topmost skinned window with four tabbed pages: withdraw, deposit, transfer
// and the bank password.
#include "DlgBank.h"

#include <algorithm>

#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"

CDlgBank::CDlgBank(const BankBridges& bridges, CWnd* parent)
    : CSkinDialog(IDD, parent),
      m_withdraw(bridges.bank),
      m_deposit(bridges.bank),
      m_password(bridges.password),
      m_transfer(bridges.transfer, bridges.lobbyRequest),
      m_messageDlg(std::make_unique<CMessageDlg>(this))
{
    DialogTemplate t;
    t.width = 420;
    t.height = 300;
    t.caption = "银行（初始密码为580247）";
    RegisterDialogTemplate(IDD, t);
    m_canMaximize = false;
    m_maximized = false;
}

CDlgBank::~CDlgBank()
{
    DestroyWindow();
}

BOOL CDlgBank::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetTitle("银行（初始密码为580247）");
    if (!LoadSkin(1)) {
        ::MessageBox(m_hWnd, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", nullptr, MB_ICONERROR);
        Log(LOG_ERROR, "边框图片装载失败...");
        EndDialog(IDCANCEL);
        return FALSE;
    }
    SetFrameSize(420, 300);
    const std::string folder = ResourceFolder();
    m_closeBar = CreateButtonBarWithButton(this, this, 5, 0, kCloseButton,
                                           LoadBitmapFile((folder + "sys-dcls.bmp").c_str(), 0), true, false, true);
    HBITMAP tabPicture = LoadBitmapFile((folder + "pagetab1.bmp").c_str(), 0);
    m_tabHeight = GetBitmapSize(tabPicture).cy;
    LayOut();
    if (!m_tabs.Create(this, m_tabRect, 0, tabPicture, RGB(224, 245, 247), RGB(180, 219, 236)))
        return FALSE;
    m_tabs.SetListener(this);
    CBankPage* pages[] = {&m_withdraw, &m_deposit, &m_password, &m_transfer};
    for (CBankPage* page : pages) {
        page->Create(this, m_messageDlg.get());
        page->MoveWindow(&m_pageRect);
    }
    const char* titles[] = {"取出", "存入", "赠送", "修改密码"};
    CBankPage* tabPages[] = {&m_withdraw, &m_deposit, &m_transfer, &m_password};
    for (int i = 0; i < 4; ++i)
        m_tabs.AddPage(titles[i], tabPages[i], -1, false, false, 0);
    m_tabs.SetCurSel(kWithdrawTab, true);
    m_tabs.ShowWindow(SW_SHOW);
    m_messageDlg->Create(this);
    return TRUE;
}

// The strip covers the top of the content area, as high as its picture and 4 pixels more; the
// pages start 2 pixels below the picture.
void CDlgBank::LayOut()
{
    const CRect& content = GetContentRect();
    m_tabRect = CRect(content.left, content.top, content.right, content.top + m_tabHeight + 4);
    m_pageRect = CRect(content.left, content.top + m_tabHeight + 2, content.right, content.bottom);
}

void CDlgBank::OnSize(int cx, int cy)
{
    CSkinDialog::OnSize(cx, cy);
    if (m_closeBar)
        m_closeBar->Relayout();
    LayOut();
    if (m_tabs.m_hWnd)
        m_tabs.MoveWindow(&m_tabRect);
}

void CDlgBank::SelectPage(int pageResourceId)
{
    const struct {
        int id;
        Tab tab;
    } pages[] = {{CDlgBankPage1::IDD, kWithdrawTab},
                 {CDlgBankPage2::IDD, kDepositTab},
                 {CDlgBankPage5::IDD, kTransferTab},
                 {CDlgBankPage3::IDD, kPasswordTab}};
    for (const auto& page : pages)
        if (page.id == pageResourceId)
            m_tabs.SetCurSel(page.tab, false);
}

void CDlgBank::SetHasBankPassword(int flag)
{
    if (m_password.GetSafeHwnd())
        m_password.SetHasBankPassword(flag);
}

CBankPage* CDlgBank::CurrentPage()
{
    PageItem* item = m_tabs.GetPage(m_tabs.GetCurSel());
    return item ? static_cast<CBankPage*>(item->key) : nullptr;
}

void CDlgBank::ShowTopmost()
{
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // The bank's box belongs to it and so stands above it, as the bank stands above the others.
    m_messageDlg->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_tabs.Invalidate(FALSE);  // a page chosen while shown leaves the strip to be drawn here
    if (CBankPage* page = CurrentPage())
        page->OnPageShown();
}

void CDlgBank::OnPageChanged(PageItem* selected, PageItem* previous)
{
    if (!selected)
        return;
    auto* page = static_cast<CBankPage*>(selected->key);
    page->MoveWindow(&m_pageRect);
    page->ShowWindow(SW_SHOW);
    page->OnPageShown();
    if (previous && previous != selected)
        static_cast<CWnd*>(previous->key)->ShowWindow(SW_HIDE);
}

// Closing hides the window; the amounts start again and no password stays in a box.
void CDlgBank::OnButtonClick(int id)
{
    if (id != kCloseButton)
        return;
    m_withdraw.ResetFields();
    m_deposit.ResetFields();
    m_password.ClearFields();
    m_transfer.ClearFields();
    ShowWindow(SW_HIDE);
}

LRESULT CDlgBank::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        return 0;
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

void CDlgBank::OnDestroy()
{
    m_withdraw.DestroyWindow();
    m_deposit.DestroyWindow();
    m_password.DestroyWindow();
    m_transfer.DestroyWindow();
    delete m_closeBar;
    m_closeBar = nullptr;
    CSkinDialog::OnDestroy();
}
