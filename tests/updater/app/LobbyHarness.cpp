// A lobby for the end-to-end test: the real live-update controller in a program of its own.
// First run: asks for the lobby's own update and exits, as the lobby closes for it. Run again
// (by the updater): notes the installed lobby version it finds, and exits.
//
// Settings from the environment:
//   HALL_HARNESS_FOLDER  the program folder (the updater's files, "Update.xml", config/)
//   HALL_HARNESS_SERVER  the update server's address
//   HALL_HARNESS_MARKER  file that gets "asked" for the first run, then "installed <version>"
#include "foundation/base/SystemUtil.h"
#include "lobby/liveupdate/LiveUpdate.h"
#include "platform/win/WinApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    WinLayerInit();
    SetModulePath(Env("HALL_HARNESS_FOLDER"));
    const std::string marker = Env("HALL_HARNESS_MARKER");
    std::stringstream before;
    before << std::ifstream(marker).rdbuf();
    ILiveUpdate* live = CreateLiveUpdate();
    if (!before.str().empty()) {
        std::string version, checksum;
        live->GetInstalledVersion("Lobby", &version, &checksum);
        std::ofstream(marker, std::ios::app) << "installed " << version << " " << checksum << "\n";
        live->Release();
        return 0;
    }
    if (!live->OpenPipeServer())
        return 2;
    live->AddUpdateServer(Env("HALL_HARNESS_SERVER"), 0, 0);
    live->UpdateLobbyDefault(0, "1.0", 3, 0);
    // The request goes out at the updater's hello; then the lobby closes, as it does for an update.
    Pump(3000);
    std::ofstream(marker, std::ios::app) << "asked\n";
    live->ClosePipe();
    live->Release();
    return 0;
}
