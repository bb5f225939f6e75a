// The bank ("银行"): a topmost skinned window with four tabbed pages: withdraw, deposit, transfer
// and the bank password.
#pragma once

// Built once by the main window and kept; closing only hides it. UI thread only: the lobby core
// hands the pages their results as WM_USER+4096, and the transfer page its limits and nicknames
// through the window layer's blocking hand-off.

#include "DlgBankPage1.h"
#include "DlgBankPage2.h"
#include "DlgBankPage3.h"
#include "DlgBankPage5.h"
#include "TabbedSkinDialog.h"

// The main window's bridges the pages send through.
struct BankBridges {
    IBankSink* bank = nullptr;
    IPasswordSink* password = nullptr;
    ITransferSink* transfer = nullptr;
    ILobbyRequestSink* lobbyRequest = nullptr;
};

class CDlgBank : public CTabbedSkinDialog {
public:
    enum { IDD = 169 };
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
    void OnButtonClick(int id) override;
    void OnPageChanged(PageItem* selected, PageItem* previous) override;

    CDlgBankPage1& GetWithdrawPage() { return m_withdraw; }
    CDlgBankPage2& GetDepositPage() { return m_deposit; }
    CDlgBankPage3& GetPasswordPage() { return m_password; }
    CDlgBankPage5& GetTransferPage() { return m_transfer; }

private:
    CBankPage* CurrentPage();
    void OnDestroy() override;

    CDlgBankPage1 m_withdraw;
    CDlgBankPage2 m_deposit;
    CDlgBankPage3 m_password;
    CDlgBankPage5 m_transfer;
};
