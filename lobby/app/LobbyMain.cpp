// The lobby program: the application object, the lobby's start-up and shut-down, and the end signals.
#include "lobby/app/LobbyApp.h"
#include "lobby/liveupdate/LiveUpdate.h"
#include "lobby/main/MainDlg.h"
#include "lobby/startup/SessionBus.h"
#include "lobby/startup/StartupWarmup.h"

#include "platform/browser/WebEngineBrowser.h"
#include "platform/win/EndSignals.h"
#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"

#include <QApplication>

namespace {

// SIGTERM and SIGINT end the main window without asking (its system close asks the player
// first), so the lobby shuts down in its usual order.
bool EndMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return false;
    main->SendMessage(CMainDlg::kEndAsCancel);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    DeclineSessionBusLaunch();  // before any thread reads the environment
    CStartupWarmup warmup;  // fonts set up while Qt starts
    UseWebEngineBrowser();  // web pages on Qt WebEngine, started by the first page shown
    QApplication application(argc, argv);
    WinLayerInit();
    EndOnSignals(&EndMainWindow);
    warmup.Finish();  // after the end signals' handler: a signal while it waits is not lost
    CMainDlg::SetLiveUpdateFactory(&CreateLiveUpdate);
    CLobbyApp lobby;
    lobby.InitInstance();
    return lobby.ExitInstance();
}
