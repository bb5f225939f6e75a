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

// Payment pages keep the top-up caption; any other page the lobby's own.
void CMainDlg::ShowWebPageInstead(const std::string& address)
{
    for (const char* key : {"config.pay.mainsite", "config.chargecard.link", "config.novicecard.novicecardlink"})
        if (address == CGlobalConfig::GetString(key)) {
            ShowWebDialog(CGlobalConfig::GetString("config.hall.coinintitle"), address);
            return;
        }
    ShowWebDialog(Utf8ToAnsi(CGlobalConfig::GetString("config.hall.title")), address);
}
