// The updater program: the application object around its main dialog.
#include "UpdateApp.h"

#include "foundation/util/curl/CurlLoader.h"
#include "platform/win/WinApp.h"

#include <QApplication>
#include <fontconfig/fontconfig.h>

#include <thread>

int main(int argc, char** argv)
{
    // The first task fetches at once: libcurl and the libraries it brings load beside the window's.
    std::thread curl(CurlPreload);
    // The font configuration is read beside the start-up too, not when the window's first text
    // is laid out: the lobby's first records wait for the window to be built.
    std::thread fonts([] { FcInit(); });
    int result = 0;
    {
        QApplication application(argc, argv);
        WinLayerInit();
        CUpdateApp* app = CUpdateApp::Instance();
        app->InitInstance();
        result = app->ExitInstance();
    }
    fonts.join();
    curl.join();
    return result;
}
