// The main window's service dialogs as its buttons and the scripts' actions open them.
#include "MainDlg.h"

#include "lobby/clients/LobbyClient.h"
#include "lobby/dialogs/DlgBank.h"
#include "lobby/dialogs/DlgMe.h"
#include "lobby/dialogs/WelfareDlg.h"
#include "lobby/dialogs/NoviceCardDlg.h"

namespace {

constexpr int32_t kUserCentreAction = 142;
constexpr int32_t kBankAction = 169;
constexpr int32_t kWelfareAction = 110;

}  // namespace

// Each dialog is made on its first request and kept; a page id turns it to that page first.
void CMainDlg::ShowServiceDialog(int32_t actionId, int32_t page)
{
    switch (actionId) {
    case kUserCentreAction:
        if (!m_dlgMe && !CreateUserCentre())
            return;
        if (page != 0)
            m_dlgMe->SelectPage(page);
        m_dlgMe->CenterWindow();
        m_dlgMe->ShowWindow(SW_SHOW);
        break;
    case kBankAction:
        if (!m_dlgBank && !CreateBank())
            return;
        m_dlgBank->SelectPage(page);
        m_dlgBank->ShowTopmost();
        break;
    case kWelfareAction:
        if (!m_welfare && !CreateWelfare())
            return;
        m_welfare->ShowWindow(SW_SHOW);
        break;
    default:
        break;
    }
}

// The bank button and a game client's request: the bank as it was left, with the flag of a
// bank password set.
LRESULT CMainDlg::OnShowBank(WPARAM, LPARAM)
{
    ShowServiceDialog(kBankAction, 0);
    if (m_dlgBank)
        m_dlgBank->SetHasBankPassword(m_hasBankPassword ? 1 : 0);
    return 0;
}

bool CMainDlg::CreateUserCentre()
{
    MeDialogBridges bridges;
    bridges.personalInfo = &m_personalInfoSink;
    bridges.identity = &m_identitySink;
    bridges.password = &m_passwordSink;
    bridges.sendLobbyRequest = [this](const LobbyRequest25040& request) {
        if (m_lobbyClient)
            m_lobbyClient->SendLobbyRequest(&request, 0, 0);
    };
    auto* dialog = new CDlgMe(std::move(bridges));
    if (!dialog->Create(CDlgMe::IDD, nullptr) || !dialog->IsSkinLoaded()) {
        delete dialog;
        return false;
    }
    m_dlgMe = dialog;
    return true;
}

bool CMainDlg::CreateBank()
{
    BankBridges bridges;
    bridges.bank = &m_bankSink;
    bridges.password = &m_passwordSink;
    bridges.transfer = &m_transferSink;
    bridges.lobbyRequest = &m_lobbyRequestSink;
    auto* dialog = new CDlgBank(bridges);
    if (!dialog->Create(CDlgBank::IDD, nullptr) || !dialog->IsSkinLoaded()) {
        delete dialog;
        return false;
    }
    dialog->CenterWindow();
    m_dlgBank = dialog;
    return true;
}

bool CMainDlg::CreateWelfare()
{
    auto* dialog = new CWelfareDlg(nullptr, &m_reliefCoinSink);
    if (!dialog->Create(CWelfareDlg::IDD, nullptr) || !dialog->IsSkinLoaded()) {
        delete dialog;
        return false;
    }
    dialog->CenterWindow();
    m_welfare = dialog;
    return true;
}

// The card dialog is made once and kept. It is owned by the main window, so that it stays in
// front of it: shown at start-up, before the main window itself shows, it would end up behind.
// The recharge card's title is given to a new dialog too, which would otherwise show none.
void CMainDlg::ShowNoviceCard(bool setRechargeKind)
{
    if (!m_noviceCard) {
        auto* dialog = new CNoviceCardDlg(this, &m_noviceCardSink);
        if (!dialog->Create(CNoviceCardDlg::IDD, this)) {
            delete dialog;
            return;
        }
        m_noviceCard = dialog;
    }
    if (setRechargeKind)
        m_noviceCard->SetCardKind("卡密充值");
    m_noviceCard->ShowWindow(SW_SHOW);
}
