// The game client's entry point: the command line is the one argument the lobby passes.
#include <QApplication>

#include "App.h"
#include "platform/browser/WebEngineBrowser.h"
#include "platform/win/WinApp.h"

int main(int argc, char** argv)
{
    UseWebEngineBrowser();  // web pages on Qt WebEngine, started by the first page shown
    QApplication application(argc, argv);
    WinLayerInit();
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
