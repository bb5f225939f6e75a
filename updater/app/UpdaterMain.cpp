// The updater program: the application object around its main dialog.
#include "UpdateApp.h"

#include "platform/win/WinApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    WinLayerInit();
    CUpdateApp* app = CUpdateApp::Instance();
    app->InitInstance();
    return app->ExitInstance();
}
