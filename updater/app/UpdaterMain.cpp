// The updater program: the application object around its main dialog.
#include "UpdateApp.h"

#include "foundation/util/curl/CurlLoader.h"
#include "platform/win/QtMessages.h"
#include "platform/win/WinApp.h"

#include <QApplication>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <thread>

namespace {

std::thread g_curl;
std::thread g_fonts;

// Before the application object goes (its font database frees the font configuration the fonts
// thread reads), and as the process exits from inside the dialog's loop (Qt's exit() on a lost
// display), where the application object stays.
void JoinStartThreads()
{
    for (std::thread* thread : {&g_curl, &g_fonts})
        if (thread->joinable())
            thread->join();
}

}  // namespace

int main(int argc, char** argv)
{
    RouteQtMessages();
    // The first task fetches at once: libcurl and the libraries it brings load beside the window's.
    g_curl = std::thread(CurlPreload);
    // The font configuration is read beside the start-up too, not when the window's first text
    // is laid out: the lobby's first records wait for the window to be built.
    g_fonts = std::thread([] { FcInit(); });
    std::atexit(&JoinStartThreads);
    int result = 0;
    {
        QApplication application(argc, argv);
        WinLayerInit();
        CUpdateApp* app = CUpdateApp::Instance();
        app->InitInstance();
        result = app->ExitInstance();
        JoinStartThreads();
    }
    return result;
}
