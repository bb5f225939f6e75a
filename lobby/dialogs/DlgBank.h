// The bank ("银行"): a topmost skinned window with four tabbed pages: withdraw, deposit, transfer
// and the bank password.
#pragma once

// Built once by the main window and kept; closing only hides it. UI thread only: the lobby core
// hands the pages their results as WM_USER+4096, and the transfer page its limits and nicknames
// through the window layer's blocking hand-off.

#include <memory>

#include "DlgBankPage1.h"
#include "DlgBankPage2.h"
#include "DlgBankPage3.h"
#include "DlgBankPage5.h"
#include "controls/ButtonBar.h"
#include "controls/MessageDlg.h"
#include "controls/PageCtrlEx.h"
#include "controls/SkinDialog.h"

// The main window's bridges the pages send through.
struct BankBridges {
    IBankSink* bank = nullptr;
    IPasswordSink* password = nullptr;
    ITransferSink* transfer = nullptr;
    ILobbyRequestSink* lobbyRequest = nullptr;
};

class CDlgBank : public CSkinDialog, public IButtonClickSink, public IPageCtrlSink {
public:
    enum { IDD = 169 };
    enum { kCloseButton = 1000 };
    enum Tab { kWithdrawTab = 0, kDepositTab = 1, kTransferTab = 2, kPasswordTab = 3 };

    explicit CDlgBank(const BankBridges& bridges, CWnd* parent = nullptr);
    ~CDlgBank() override;

    // A page's template id: 181 withdraw, 180 deposit, 119 transfer, 179 bank password; any other
    // id changes nothing.
    void SelectPage(int pageResourceId);
    void SetHasBankPassword(int flag);
    // Shown on top of the other windows, the current page's values read again and its box focused.
    void ShowTopmost();

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    void OnPageChanged(PageItem* selected, PageItem* previous) override;
    void OnPageClose(PageItem*) override {}

    int GetCurrentTab() const { return m_tabs.GetCurSel(); }
    CPageCtrlEx& GetTabs() { return m_tabs; }
    CMessageDlg* GetMessageDlg() const { return m_messageDlg.get(); }
    CDlgBankPage1& GetWithdrawPage() { return m_withdraw; }
    CDlgBankPage2& GetDepositPage() { return m_deposit; }
    CDlgBankPage3& GetPasswordPage() { return m_password; }
    CDlgBankPage5& GetTransferPage() { return m_transfer; }

private:
    CBankPage* CurrentPage();
    void LayOut();
    void OnSize(int cx, int cy) override;
    void OnDestroy() override;

    IButtonBar* m_closeBar = nullptr;
    CPageCtrlEx m_tabs;
    int m_tabHeight = 0;
    CRect m_tabRect;
    CRect m_pageRect;
    CDlgBankPage1 m_withdraw;
    CDlgBankPage2 m_deposit;
    CDlgBankPage3 m_password;
    CDlgBankPage5 m_transfer;
    std::unique_ptr<CMessageDlg> m_messageDlg;
};
