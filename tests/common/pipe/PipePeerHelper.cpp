// A second process for the pipe tests: serves or opens the pipe, answers and reports what it saw.
//
// pipe_peer_helper server|client
//   On the peer's hello it sends "hello-seen:<pid>:<ui>"; it answers each data body with
//   "echo:<ui>:<body>", where <ui> is 1 when the event was handled on its UI thread; "quit" makes
//   it close its end and exit 0. A server prints "ready" once it serves the pipe. Exit codes:
//   0 quit, 2 the pipe could not be started, 3 the peer closed the link, 4 nothing happened
//   for 30 s, 5 an event arrived off the UI thread.
#include "PipeTestEndpoint.h"

#include "common/pipe/PipePort.h"
#include "platform/win/WinApp.h"
#include "tools/testkit/EventDeadline.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const bool server = std::strcmp(argv[1], "server") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives as long as the process, as in the programs: the window layer keeps objects on it.
    auto& app = *new QApplication(argc, argv);
    WinLayerInit();
    if (!PipePortStart(server ? "Quarn.LiveUpdate.Server" : "Quarn.Update.Client"))
        return 2;

    int exitCode = 4;
    {
        CPipeTestEndpoint endpoint;
        endpoint.onEvent = [&](const CPipeTestEndpoint::Event& event) {
            if (!event.onUiThread) {
                exitCode = 5;
                app.quit();
                return;
            }
            const std::string ui = event.onUiThread ? "1" : "0";
            if (event.message == WM_PIPE_HELLO) {
                endpoint.Send("hello-seen:" + std::to_string(event.value) + ":" + ui);
            } else if (event.message == WM_PIPE_MESSAGE && event.body == "quit") {
                endpoint.CloseChannel();
                exitCode = 0;
                app.quit();
            } else if (event.message == WM_PIPE_MESSAGE) {
                endpoint.Send("echo:" + ui + ":" + event.body);
            } else if (event.message == WM_PIPE_CLOSED) {
                std::printf("closed\n");
                exitCode = 3;
                app.quit();
            }
        };
        if (!endpoint.Open(server ? PIPE_MODE_SERVER : PIPE_MODE_CLIENT)) {
            std::printf("start-failed\n");
            std::fflush(stdout);
            PipePortShutdown();
            return 2;
        }
        if (server)
            std::printf("ready\n");
        std::fflush(stdout);
        // A test that has gone leaves no helper behind: its span, as a loaded machine counts it.
        EventDeadline life(30000);
        QTimer lifeCheck;
        QObject::connect(&lifeCheck, &QTimer::timeout, &app, [&] {
            if (life.Passed())
                app.quit();
        });
        lifeCheck.start(500);
        app.exec();
        std::fflush(stdout);
    }
    PipePortShutdown();
    return exitCode;
}
