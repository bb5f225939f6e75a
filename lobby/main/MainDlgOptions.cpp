// The main window's settings and web-page dialogs, and the machine lock request they send.
#include "MainDlg.h"

#include <cstring>

#include "lobby/clients/LobbyClient.h"
#include "lobby/rooms/dialogs/DlgExplorer.h"
#include "lobby/rooms/dialogs/DlgOption.h"

// Shows the settings dialog and modal web pages, and turns the machine lock request that comes in
// through the settings dialog's sink into a lobby record. The settings dialog is modeless, so its
// object is kept in m_optionDlg and used again after its window has closed.
void CMainDlg::ShowOptionDialog(bool machineLock)
{
    if (m_optionDlg && m_optionDlg->GetSafeHwnd()) {
        m_optionDlg->ShowWindow(SW_SHOW);
        return;
    }
    if (!m_optionDlg)
        m_optionDlg = new CDlgOption(this, &m_machineLockSink);
    m_optionDlg->SetLocked(machineLock);
    if (m_optionDlg->Create(CDlgOption::IDD, this)) {
        m_optionDlg->CenterWindow(this);
        m_optionDlg->ShowWindow(SW_SHOW);
    }
}

void CMainDlg::ShowWebDialog(const std::string& caption, const std::string& address)
{
    CDlgExplorer dialog(caption, address, 0, this);
    dialog.DoModal();
}

HWND CMainDlg::OptionDialogWindow() const
{
    return m_optionDlg ? m_optionDlg->GetSafeHwnd() : nullptr;
}

bool CMainDlg::CMachineLockSinkPart::MachineLockRequest(const ::MachineLockRequest* request)
{
    if (!request)
        return false;
    LobbyRequest25140 record{};
    record.numberid = request->numberid;
    record.areaid = request->areaid;
    // The length stops one byte short of pwddigest, so the zeroed record keeps a closing zero: a
    // digest that fills all N bytes is cut to N - 1.
    std::memcpy(record.pwddigest, request->digest, strnlen(request->digest, sizeof record.pwddigest - 1));
    std::memcpy(record.mac, request->mac, strnlen(request->mac, sizeof request->mac - 1));
    if (m_dlg.m_lobbyClient)
        m_dlg.m_lobbyClient->Send25140(&record, 0, 0);
    return true;
}
