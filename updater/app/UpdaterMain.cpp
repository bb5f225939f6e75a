// The updater program: the application object around its main dialog.
#include "UpdateApp.h"

#include "foundation/util/curl/CurlLoader.h"
#include "platform/win/WinApp.h"

#include <QApplication>

#include <thread>

int main(int argc, char** argv)
{
    // The first task fetches at once: libcurl and the libraries it brings load beside the window's.
    std::thread curl(CurlPreload);
    int result = 0;
    {
        QApplication application(argc, argv);
        WinLayerInit();
        CUpdateApp* app = CUpdateApp::Instance();
        app->InitInstance();
        result = app->ExitInstance();
    }
    curl.join();
    return result;
}
