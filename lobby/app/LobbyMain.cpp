// The lobby program: the application object, the lobby's start-up and shut-down, and the end signals.
#include "lobby/app/LobbyApp.h"
#include "lobby/app/LobbyInstallFinish.h"
#include "lobby/liveupdate/LiveUpdate.h"
#include "lobby/main/MainDlg.h"
#include "lobby/startup/SessionBus.h"
#include "lobby/startup/StartupWarmup.h"

#include "foundation/base/Log.h"
#include "platform/browser/WebEngineBrowser.h"
#include "platform/win/EndSignals.h"
#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include "lobby/core/LobbyMessages.h"

namespace {

// SIGTERM and SIGINT end the main window without asking (its system close asks the player
// first), so the lobby shuts down in its usual order.
bool EndMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return false;
    Log(LOG_INFO | LOG_KEEP, "the lobby is asked to end by an end signal");
    main->SendMessage(LobbyMessage::kEndAsCancel);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // First of all, before anything of the program folder is used: an install of the lobby that did
    // not finish is finished (the lobby may start again here in place of this one).
    const UnfinishedInstall install = FinishLobbyInstall(argv);
    // These may change the environment, so they come before the first thread, which reads it (a
    // variable added while another thread looks one up can free the table it is reading).
    DeclineSessionBusLaunch();
    UseWebEngineBrowser();  // web pages on Qt WebEngine, started by the first page shown
    FlushWindowsThroughTheConnection();
    CStartupWarmup warmup;  // fonts set up while Qt starts
    QApplication application(argc, argv);
    WinLayerInit();
    EndOnSignals(&EndMainWindow);
    warmup.Finish();  // after the end signals' handler: a signal while it waits is not lost
    CMainDlg::SetLiveUpdateFactory(&CreateLiveUpdate);
    CLobbyApp lobby;
    if (install == UnfinishedInstall::kFailed)
        lobby.SetInstallDamaged();
    lobby.InitInstance();
    return lobby.ExitInstance();
}
