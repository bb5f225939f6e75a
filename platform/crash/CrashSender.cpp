// The crash sender: after its program crashed, starts it again when asked and posts its report.
#include "platform/crash/CrashSender.h"

#include "platform/crash/CrashUpload.h"

#include "foundation/base/Log.h"
#include "foundation/util/ReplacingFile.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {

// Seconds on a clock that counts the same in every process since the machine started.
long long BootSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec;
}

// The report line, or false when the socket ended (or failed) without one.
bool ReadReportLine(int fd, std::string* line)
{
    char buffer[512];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        line->append(buffer, static_cast<size_t>(n));
        const size_t end = line->find('\n');
        if (end != std::string::npos) {
            line->resize(end);
            return true;
        }
        if (line->size() > 8192)
            return false;
    }
}

// The report line is the folder, then a tab before each part that did not come out whole. The
// folder is left in *line; the parts are returned a line each.
std::string DamagedParts(std::string* line)
{
    const size_t tab = line->find('\t');
    if (tab == std::string::npos)
        return {};
    std::string parts = line->substr(tab + 1);
    line->resize(tab);
    std::replace(parts.begin(), parts.end(), '\t', '\n');
    return parts + "\n";
}

// True once the crashed program has gone: the other end of the socket is closed, and this process
// no longer has it as its parent (it has let go of everything it held, its lock files too).
bool WaitForEnd(int fd, pid_t program, int seconds)
{
    const long long deadline = BootSeconds() + seconds;
    char buffer[256];
    bool closed = false;
    for (long long now = BootSeconds(); !closed && now < deadline; now = BootSeconds()) {
        pollfd watch{fd, POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>((deadline - now) * 1000));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        closed = n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN);
    }
    while (closed && getppid() == program && BootSeconds() < deadline)
        usleep(10000);
    return closed && getppid() != program;
}

// Whether the crashed program was itself started again after a crash, a short while ago.
bool RestartedLately()
{
    const char* when = std::getenv(kRestartVariable);
    if (!when || !*when)
        return false;
    char* end = nullptr;
    const long long at = std::strtoll(when, &end, 10);
    return *end == '\0' && BootSeconds() - at < kQuietSeconds;
}

// Starts the command with this process's environment, the restart's time put in; its process id.
pid_t StartAgain(const std::vector<std::string>& command)
{
    const std::string marker = std::string(kRestartVariable) + "=" + std::to_string(BootSeconds());
    const std::string prefix = std::string(kRestartVariable) + "=";
    std::vector<char*> env;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0)
            env.push_back(*entry);
    env.push_back(const_cast<char*>(marker.c_str()));
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (size_t i = 1; i < command.size(); ++i)
        argv.push_back(const_cast<char*>(command[i].c_str()));
    argv.push_back(nullptr);
    pid_t started = 0;
    return posix_spawn(&started, command[0].c_str(), nullptr, nullptr, argv.data(), env.data()) == 0 ? started : 0;
}

std::string Restart(const CrashSenderOptions& options, bool ended)
{
    if (!ended)
        return "not started again: the crashed program did not end";
    if (RestartedLately())
        return "not started again: it had been started again after a crash less than " + std::to_string(kQuietSeconds) +
            " s before";
    const pid_t started = StartAgain(options.command);
    return started > 0 ? "started again as process " + std::to_string(started)
                       : "not started again: " + std::string(std::strerror(errno));
}

// The note is written whole under another name, flushed to the disk and renamed, so a reader never
// sees half of it; a failed write keeps what was there and is logged.
void WriteDeliveryNote(const std::string& folder, const std::string& text)
{
    ReplaceFileBytes(folder + "/delivery.txt", text, 0644, "CrashSender delivery note");
}

}  // namespace

bool ParseCrashSenderArgs(int argc, char** argv, CrashSenderOptions* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--report-fd" && i + 1 < argc) {
            char* end = nullptr;
            const long fd = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || fd < 0 || fd > 1024)
                return false;
            options->reportFd = static_cast<int>(fd);
        } else if (arg == "--program-pid" && i + 1 < argc) {
            char* end = nullptr;
            const long pid = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || pid <= 0)
                return false;
            options->programPid = static_cast<pid_t>(pid);
        } else if (arg == "--upload" && i + 1 < argc) {
            options->uploadAddress = argv[++i];
        } else if (arg == "--restart" && i + 1 < argc && std::string(argv[i + 1]) == "--") {
            options->restart = true;
            options->command.assign(argv + i + 2, argv + argc);
            break;
        } else {
            return false;
        }
    }
    return options->reportFd >= 0 && options->programPid > 0 && (!options->restart || options->command.size() >= 2);
}

int RunCrashSender(const CrashSenderOptions& options)
{
    // Nothing started from here keeps the crashed program's socket.
    fcntl(options.reportFd, F_SETFD, FD_CLOEXEC);
    std::string folder;
    if (!ReadReportLine(options.reportFd, &folder))
        return 0;  // the program ended in order
    const std::string damaged = DamagedParts(&folder);
    const bool ended = WaitForEnd(options.reportFd, options.programPid, kProgramEndSeconds);
    close(options.reportFd);
    std::string note;
    if (!damaged.empty())
        note += "damaged parts:\n" + damaged;
    if (options.restart)
        note += "restart: " + Restart(options, ended) + "\n";
    if (!options.uploadAddress.empty() && !folder.empty()) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::string outcome;
        PostCrashReport(options.uploadAddress, folder, damaged, &outcome);
        note += "upload: " + outcome + "\n";
        curl_global_cleanup();
    }
    if (!folder.empty()) {
        // A note that cannot be written is told in the sender's own daily log (in the program
        // folder's log folder), started only now that there is something to tell.
        LogInit("CrashSender", 1, LOG_INFO, nullptr);
        WriteDeliveryNote(folder, note);
        LogWaitIdle(2000);
        LogClose();
    }
    return 0;
}
