// The parts of the main window still to come, at the places where the core calls them.
//
// The server events below run on the UI thread (handed over by the call-back sub-objects) and do
// nothing yet. The service dialogs do not exist yet either, so the events find no service dialog.
#include "MainDlg.h"

#include <QDesktopServices>
#include <QUrl>

#include "foundation/base/Log.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/script/objects/LoginApp.h"
#include "platform/win/GbkText.h"

void CMainDlg::CloseFromLogin()
{
    CLoginApp::GetInstance()->Close(0);
}

// Only http and https addresses leave the program: anything else could start a local program.
bool CMainDlg::OpenWebAddress(const std::string& address)
{
    const QUrl url(FromGbk(address));
    if (url.scheme() != "http" && url.scheme() != "https") {
        LogFormat(LOG_ERROR, "CMainDlg::OpenWebAddress refused %s", address.c_str());
        return false;
    }
    if (QDesktopServices::openUrl(url))
        return true;
    LogFormat(LOG_WARN, "CMainDlg::OpenWebAddress no browser for %s", address.c_str());
    return false;
}
