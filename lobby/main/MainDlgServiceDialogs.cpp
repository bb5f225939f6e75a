// The main window's service dialogs as its buttons and the scripts' actions open them.
#include "MainDlg.h"

#include "foundation/base/Log.h"
#include "lobby/clients/LobbyClient.h"
#include "lobby/dialogs/DlgMe.h"

namespace {

constexpr int32_t kMeDialog = 142;
constexpr int32_t kBankDialog = 169;
constexpr int32_t kWelfareDialog = 110;

}  // namespace

// Each dialog is made on its first request and kept; a page id turns it to that page first.
void CMainDlg::ShowServiceDialog(int32_t actionId, int32_t page)
{
    if (actionId != kMeDialog) {
        // The other service dialogs are still to come: the request is logged, so a click that shows
        // nothing still leaves a trace of what was asked.
        const char* name = actionId == kBankDialog ? "bank" : actionId == kWelfareDialog ? "welfare" : "service";
        LogFormat(LOG_INFO, "CMainDlg::ShowServiceDialog: the %s dialog (%d, page %d) is not built yet", name, actionId,
                  page);
        return;
    }
    if (!m_dlgMe && !CreateUserCentre())
        return;
    if (page != 0)
        m_dlgMe->SelectPage(page);
    m_dlgMe->CenterWindow();
    m_dlgMe->ShowWindow(SW_SHOW);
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
