// devhall: runs the development hall until it is interrupted.
#include "DevHall.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Turns the command line into DevHallOptions, starts one DevHall and keeps it up until a stop
// signal arrives. Control runs straight through main: defaults, options, range check, signal mask,
// Start, the ready line, sigwait, Stop. The exit status is 2 for a bad command line, 1 when Start
// fails and 0 after a requested stop.
constexpr int kDefaultPortBase = 17010;

void Usage()
{
    std::fprintf(stderr,
                 "usage: devhall [--program-folder DIR] [--data DIR] [--port-base N] [--bank-password TEXT]\n"
                 "  --program-folder  the lobby's program folder (default: ../hall beside this program);\n"
                 "                    its deploy.ini is made there when missing\n"
                 "  --data            the hall's own folder with accounts.txt (default: ../devhall)\n"
                 "  --port-base       lobby, coin, match and game servers on N..N+3 (default %d;\n"
                 "                    0: ports the system picks)\n"
                 "  --bank-password   every account's bank password until its player changes it\n"
                 "                    (default: the one the lobby's bank names, %s)\n",
                 kDefaultPortBase, devhall::kInitialBankPassword);
}

std::string ProgramDir()
{
    // The /proc link names the running executable whatever the working directory is:
    // /opt/bin/devhall gives /opt/bin. If it cannot be read, the default folders are relative to
    // the working directory.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv)
{
    devhall::DevHallOptions options;
    options.programFolder = ProgramDir() + "/../hall";
    options.dataFolder = ProgramDir() + "/../devhall";
    options.portBase = kDefaultPortBase;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // With an option as the last argument, i + 1 equals argc, so it matches no branch and ends
        // in the usage text.
        if (i + 1 < argc && arg == "--program-folder")
            options.programFolder = argv[++i];
        else if (i + 1 < argc && arg == "--data")
            options.dataFolder = argv[++i];
        else if (i + 1 < argc && arg == "--port-base")
            options.portBase = std::atoi(argv[++i]);
        else if (i + 1 < argc && arg == "--bank-password")
            options.initialBankPassword = argv[++i];
        else {
            Usage();
            return 2;
        }
    }
    // The fourth server listens on N+3, so 65532 is the last base that fits: 65532 + 3 = 65535.
    if (options.portBase < 0 || options.portBase > 65532 || options.initialBankPassword.empty()) {
        Usage();
        return 2;
    }

    // The signals are taken by sigwait below, on this thread only.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    // New threads inherit this mask, so it is set before Start. A signal that comes during Start
    // stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);

    devhall::DevHall hall;
    std::string error;
    if (!hall.Start(options, &error)) {
        std::fprintf(stderr, "devhall: %s\n", error.c_str());
        return 1;
    }
    if (hall.DeploymentCreated())
        std::printf("devhall: wrote new deployment settings to %s/deploy.ini\n", options.programFolder.c_str());
    std::printf("devhall: ready lobby=127.0.0.1:%d coin=127.0.0.1:%d match=127.0.0.1:%d game=127.0.0.1:%d\n",
                hall.LobbyPort(), hall.CoinPort(), hall.MatchPort(), hall.GamePort());
    // A piped stdout is block-buffered, so without the flush the ready line could stay unseen
    // while sigwait blocks.
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    std::printf("devhall: stopping\n");
    hall.Stop();
    return 0;
}
