// The parts of the main window still to come, at the places where the core calls them.
//
// The server events below run on the UI thread (handed over by the call-back sub-objects) and do
// nothing yet. The service dialogs do not exist yet either, so the events find no service dialog.
#include "MainDlg.h"

#include "foundation/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/TextConv.h"
#include "lobby/clients/ShellClient.h"
#include "lobby/script/objects/LoginApp.h"
#include "platform/browser/WebAddress.h"
#include "platform/win/GbkText.h"

#include <QString>
#include <QUrl>

void CMainDlg::CloseFromLogin()
{
    CLoginApp::GetInstance()->Close(0);
}

// One path for every address the lobby hands outside: only http and https leave the program, and
// a machine without a browser shows the page in the lobby's web-page dialog (ShowWebPageInstead).
bool CMainDlg::OpenWebAddress(const std::string& address)
{
    return ::OpenWebAddress(address);
}

namespace {

// Whether the page lies on the hall's own web site ("config.mainsite"): the same scheme, host and port.
bool IsHallSitePage(const std::string& address)
{
    const QUrl site(QString::fromStdString(CGlobalConfig::GetString("config.mainsite")), QUrl::StrictMode);
    const QUrl page(QString::fromStdString(address), QUrl::StrictMode);
    if (!site.isValid() || site.host().isEmpty() || !page.isValid())
        return false;
    const QString scheme = site.scheme().toLower();
    const int port = scheme == QLatin1String("https") ? 443 : 80;
    return page.scheme().toLower() == scheme && page.host() == site.host() && page.port(port) == site.port(port);
}

}  // namespace

// Payment pages keep the top-up caption and pages of the hall's site the lobby's own; any other
// page (a chat link's, say) shows its address, so that a page of anyone's choosing never passes
// for the lobby.
void CMainDlg::ShowWebPageInstead(const std::string& address)
{
    for (const char* key : {"config.pay.mainsite", "config.chargecard.link", "config.novicecard.novicecardlink"})
        if (address == CGlobalConfig::GetString(key)) {
            ShowWebDialog(CGlobalConfig::GetString("config.hall.coinintitle"), address);
            return;
        }
    if (IsHallSitePage(address))
        ShowWebDialog(Utf8ToAnsi(CGlobalConfig::GetString("config.hall.title")), address);
    else
        ShowWebDialog(address, address);
}
