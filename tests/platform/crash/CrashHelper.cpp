// Installs the crash reporter with a log file attached, starts an idle thread, then faults.
// Usage: crash_helper <report folder> <log file> segv|abort|deaf|mute|exit [another attached file]
// "deaf" writes a 3 MB log and starts twelve threads that block every signal before it faults;
// "mute" starts twelve threads that take the trace signal but cannot run its handler;
// "inheap" faults while it holds the heap's lock;
// "exit" ends in order instead. The sender comes from the environment: CRASH_HELPER_SENDER (the
// program), CRASH_HELPER_UPLOAD (the address) and CRASH_HELPER_RESTART=1.
#include "platform/crash/CrashReporter.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::atomic<bool> g_idleStarted{false};

__attribute__((noinline)) void WaitInIdleWorker()
{
    g_idleStarted.store(true);
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A thread that never answers a signal, as a software renderer's workers do.
void SleepDeaf()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;)
        pause();
}

// A thread that cannot answer although it does not block the signal: it waits for a vforked child,
// and handlers do not run until the child lets it go. The child ends with the process, or after a
// minute.
std::atomic<int> g_muteWaiting{0};

void WaitMute()
{
    g_muteWaiting.fetch_add(1);
    if (vfork() == 0) {
        syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
        timespec minute{60, 0};
        syscall(SYS_nanosleep, &minute, nullptr);
        syscall(SYS_exit, 0);
    }
}

// The store through a null pointer is the crash under test: the undefined-behaviour checker, which
// halts on the first report, must let it reach the signal.
__attribute__((noinline, no_sanitize("undefined"))) void CrashInHelperFunction(const char* mode)
{
    if (std::strcmp(mode, "abort") == 0)
        std::abort();
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

// Standard error's output, where the heap's statistics go while the heap's lock is held.
ssize_t FaultOnWrite(void*, const char*, size_t size)
{
    CrashInHelperFunction("segv");
    return static_cast<ssize_t>(size);
}

// The heap's statistics, written while its lock is held, fault on their first line; a second
// thread runs, so the heap takes its lock.
void FaultInsideTheHeap()
{
    cookie_io_functions_t faulting{nullptr, FaultOnWrite, nullptr, nullptr};
    FILE* stream = fopencookie(nullptr, "w", faulting);
    setvbuf(stream, nullptr, _IONBF, 0);
    stderr = stream;
    malloc_stats();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    const bool deaf = std::strcmp(argv[3], "deaf") == 0;
    const bool mute = std::strcmp(argv[3], "mute") == 0;
    {
        // Written with pwrite, which the tests' file faults leave alone: a fault on the log's name
        // strikes the report's copy of it only.
        std::string lines;
        for (int i = 1; i <= (deaf ? 100000 : 500); ++i)
            lines += "line " + std::to_string(i) + " of the helper's log\n";
        const int log = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log < 0 || pwrite(log, lines.data(), lines.size(), 0) != static_cast<ssize_t>(lines.size()))
            return 2;
        close(log);
    }
    CrashInstallInfo info;
    info.appName = "crash helper";
    info.appVersion = "1.0.0";
    info.subject = "test report";
    info.reportFolder = argv[1];
    const char* sender = std::getenv("CRASH_HELPER_SENDER");
    const char* upload = std::getenv("CRASH_HELPER_UPLOAD");
    const char* restart = std::getenv("CRASH_HELPER_RESTART");
    info.senderPath = sender ? sender : "";
    info.uploadAddress = upload ? upload : "";
    info.restart = restart && std::strcmp(restart, "1") == 0;
    if (CrashInstall(info) != 0 || CrashAddFile(argv[2], "Log File") != 0 ||
        CrashAddFile("/nonexistent/stringtable.dat", "StringTable File") != 0 ||
        (argc == 5 && CrashAddFile(argv[4], "Other") != 0))
        return 3;
    std::thread idle(WaitInIdleWorker);
    pthread_setname_np(idle.native_handle(), "idleworker");
    while (!g_idleStarted.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; deaf && i < 12; ++i)
        std::thread(SleepDeaf).detach();
    for (int i = 0; mute && i < 12; ++i)
        std::thread(WaitMute).detach();
    while (g_muteWaiting.load() < (mute ? 12 : 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (mute)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // each is inside its vfork
    if (std::strcmp(argv[3], "exit") == 0) {
        idle.detach();
        return CrashUninstall() == 0 ? 0 : 4;
    }
    if (std::strcmp(argv[3], "inheap") == 0)
        FaultInsideTheHeap();
    CrashInHelperFunction(mute ? "segv" : argv[3]);
    idle.join();
    return 0;
}
