// SIGTERM and SIGINT end a program in its own order, on its UI thread.
#include "EndSignals.h"

#include "Messaging.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe carries a signal from its handler to the UI thread: OnEndSignal writes the signal's
// number at one end, and the notifier reads it at the other from the event loop, where end() may
// run ordinary code.
int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int number)
{
    const char byte = static_cast<char>(number);
    ssize_t ignored = write(g_signalPipe[1], &byte, 1);
    (void)ignored;
}

}  // namespace

void EndOnSignals(std::function<bool()> end)
{
    // An open pipe turns a second call away. Non-blocking ends let the read loop stop once the
    // pipe is drained.
    if (g_signalPipe[0] >= 0 || pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [end = std::move(end)] {
        char bytes[16];
        int number = SIGTERM;
        for (ssize_t got; (got = read(g_signalPipe[0], bytes, sizeof(bytes))) > 0;)
            number = bytes[got - 1];
        if (end()) {
            PostQuitMessage(0);  // the loops above the main window's end as well
            return;
        }
        // With the handler still installed, raise would only write to the pipe again.
        signal(number, SIG_DFL);
        raise(number);
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
