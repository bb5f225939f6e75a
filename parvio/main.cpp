// The game client's entry point: the command line is the one argument the lobby passes.
#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <thread>

#include "App.h"
#include "MainDlg.h"
#include "SoundWnd.h"
#include "platform/browser/WebEngineBrowser.h"
#include "platform/win/EndSignals.h"
#include "platform/win/QtMessages.h"
#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"

int main(int argc, char** argv)
{
    RouteQtMessages();
    UseWebEngineBrowser();  // web pages on Qt WebEngine, started by the first page shown
    FlushWindowsThroughTheConnection();  // before the first thread: it changes the environment
    CSoundStart sound;  // the audio device opens while the table window is built
    // fontconfig's configuration and caches, which the first text laid out needs, read while Qt
    // starts (the library guards what it sets up itself).
    std::thread fonts([] { FcInit(); });
    QApplication application(argc, argv);
    fonts.join();
    WinLayerInit();
    // SIGTERM and SIGINT close the table window as the lobby's end of the game does.
    EndOnSignals([] {
        CWnd* table = AfxGetMainWnd();
        if (table)
            table->SendMessage(WM_TABLE_CLOSE);
        return table != nullptr;
    });
    // The lobby passes the fields as one argument; more arguments are joined as a shell would.
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    CApp app;
    app.InitInstance(commandLine);
    const int code = app.ExitInstance();
    WinLayerShutdown();
    return code;
}
