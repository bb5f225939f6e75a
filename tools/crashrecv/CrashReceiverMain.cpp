// crashrecv: runs the development crash-report server until it is interrupted.
#include "CrashReceiver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs one crash-report receiver for the life of the process. The main thread reads the options,
// blocks the stop signals, starts the receiver and then sleeps in sigwait until a signal leads it
// to Stop. The exit status is 2 for a wrong command line, 1 when the receiver does not start and 0
// after a stop.
constexpr int kDefaultPort = 17081;

void Usage()
{
    std::fprintf(stderr,
                 "usage: crashrecv [--data DIR] [--port N]\n"
                 "  --data  where each received report becomes a folder (default: ../crashrecv beside\n"
                 "          this program)\n"
                 "  --port  the port on 127.0.0.1 (default %d; 0: a port the system picks)\n",
                 kDefaultPort);
}

std::string ProgramDir()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv)
{
    crashrecv::CrashReceiverOptions options;
    options.dataFolder = ProgramDir() + "/../crashrecv";
    options.port = kDefaultPort;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, falls through to the usage text.
        if (i + 1 < argc && arg == "--data") {
            options.dataFolder = argv[++i];
        } else if (i + 1 < argc && arg == "--port") {
            options.port = std::atoi(argv[++i]);
        } else {
            Usage();
            return 2;
        }
    }
    if (options.port < 0 || options.port > 65535) {
        Usage();
        return 2;
    }
    // The signals are taken by sigwait below, on this thread only.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    // This must come before Start: a new thread inherits the mask, and a thread without it could
    // take the signal and end the process before Stop runs.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // Writing to a connection the sender has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    options.onReport = [](const std::string& folder) {
        std::printf("crashrecv: received %s\n", folder.c_str());
        std::fflush(stdout);
    };
    crashrecv::CrashReceiver receiver;
    std::string error;
    if (!receiver.Start(options, &error)) {
        std::fprintf(stderr, "crashrecv: %s\n", error.c_str());
        return 1;
    }
    // The address is asked of the receiver because with port 0 the options do not hold the port
    // picked.
    std::printf("crashrecv: ready on %s, reports in %s\n", receiver.Address().c_str(), options.dataFolder.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    receiver.Stop();
    return 0;
}
