// The bank ("银行"): a topmost skinned window with four tabbed pages: withdraw, deposit, transfer
// and the bank password.
#include "DlgBank.h"

// The pages start 2 pixels below the strip's picture, over the strip's last 2 pixels.
CDlgBank::CDlgBank(const BankBridges& bridges, CWnd* parent)
    : CTabbedSkinDialog(IDD, parent, "银行（初始密码为580247）", 420, 300, 2), m_withdraw(bridges.bank),
      m_deposit(bridges.bank), m_password(bridges.password), m_transfer(bridges.transfer, bridges.lobbyRequest)
{}

CDlgBank::~CDlgBank()
{
    DestroyWindow();
}

BOOL CDlgBank::OnInitDialog()
{
    if (!OpenFrame() || !CreateTabs())
        return FALSE;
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
    // Shown again after a while, the amounts start from the balances as they are now: those of the
    // last close may be gone (a round lost, a purchase). Asked for while it shows, the bank keeps
    // what the player is typing.
    const bool showing = IsWindowVisible();
    if (!showing) {
        m_withdraw.ResetFields();
        m_deposit.ResetFields();
    }
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // The bank's box belongs to it and so stands above it, as the bank stands above the others.
    m_messageDlg->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_tabs.Invalidate(FALSE);  // a page chosen while shown leaves the strip to be drawn here
    CBankPage* page = CurrentPage();
    if (page && showing)
        page->OnValuesChanged();
    else if (page)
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

void CDlgBank::OnDestroy()
{
    m_withdraw.DestroyWindow();
    m_deposit.DestroyWindow();
    m_password.DestroyWindow();
    m_transfer.DestroyWindow();
    CTabbedSkinDialog::OnDestroy();
}
