// The parts of the main window still to come, at the places where the core calls them.
//
// The server events below run on the UI thread (handed over by the call-back sub-objects) and do
// nothing yet. The room windows' own parts and the service dialogs do not exist yet either, so the
// events find no room or dialog.
#include "MainDlg.h"

#include <QDesktopServices>
#include <QUrl>

#include "foundation/base/Log.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/script/objects/LoginApp.h"
#include "platform/win/GbkText.h"

// The service dialogs and the room windows.
void CMainDlg::ShowNoviceCard(bool) {}
void CMainDlg::ShowServiceDialog(int32_t, int32_t) {}

IPublicRoom* CMainDlg::FindPublicRoom(int32_t)
{
    return nullptr;
}

std::vector<IPublicRoom*> CMainDlg::PublicRooms()
{
    return {};
}

HWND CMainDlg::FindDialogWindow(MainDialog which)
{
    // The login object's account dialogs, while they run; the other dialogs are the window side's.
    const IAccountDialog* dialog = nullptr;
    if (which == MainDialog::Register)
        dialog = CLoginApp::GetInstance()->GetRegisterDialog();
    else if (which == MainDialog::Recovery)
        dialog = CLoginApp::GetInstance()->GetRecoveryDialog();
    return dialog ? dialog->GetWindow() : nullptr;
}

void CMainDlg::CloseFromLogin()
{
    CLoginApp::GetInstance()->Close(0);
}

// Only http and https addresses leave the program: anything else could start a local program.
void CMainDlg::OpenWebAddress(const std::string& address)
{
    const QUrl url(FromGbk(address));
    if (url.scheme() != "http" && url.scheme() != "https") {
        LogFormat(LOG_ERROR, "CMainDlg::OpenWebAddress refused %s", address.c_str());
        return;
    }
    QDesktopServices::openUrl(url);
}
