// The lobby program: the application object, the lobby's start-up and shut-down, and the end signals.
#include "lobby/app/LobbyApp.h"
#include "lobby/liveupdate/LiveUpdate.h"
#include "lobby/main/MainDlg.h"

#include "platform/browser/WebEngineBrowser.h"
#include "platform/win/Messaging.h"
#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int number)
{
    const char byte = static_cast<char>(number);
    ssize_t ignored = write(g_signalPipe[1], &byte, 1);
    (void)ignored;
}

// SIGTERM and SIGINT end the main window without asking (its system close asks the player
// first), so the lobby shuts down in its usual order. Every loop running above the main
// window's own (the login window's, a message box's) ends too, as the system's quit message
// ends them, so the end does not wait for the player.
void CloseOnEndSignals()
{
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        int number = SIGTERM;
        for (ssize_t got; (got = read(g_signalPipe[0], bytes, sizeof(bytes))) > 0;)
            number = bytes[got - 1];
        if (CWnd* main = AfxGetMainWnd()) {
            main->SendMessage(CMainDlg::kEndAsCancel);
            PostQuitMessage(0);
            return;
        }
        signal(number, SIG_DFL);  // no window to close yet: end as the signal would
        raise(number);
    });
    struct sigaction end {};
    end.sa_handler = OnEndSignal;
    sigemptyset(&end.sa_mask);
    end.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &end, nullptr);
    sigaction(SIGINT, &end, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    UseWebEngineBrowser();  // web pages on Qt WebEngine, started by the first page shown
    QApplication application(argc, argv);
    WinLayerInit();
    CloseOnEndSignals();
    CMainDlg::SetLiveUpdateFactory(&CreateLiveUpdate);
    CLobbyApp lobby;
    lobby.InitInstance();
    return lobby.ExitInstance();
}
