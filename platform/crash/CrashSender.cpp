// The crash sender: after its program crashed, starts it again when asked and posts its report.
#include "platform/crash/CrashSender.h"

#include "platform/crash/CrashUpload.h"
#include "platform/crash/ReportMessage.h"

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
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

// More than the reporter ever sends (its message is built in 16 KB).
constexpr size_t kMaxMessageBytes = 64 * 1024;

// Seconds on a clock that counts the same in every process since the machine started.
long long BootSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec;
}

// The reporter's message (ReportMessage.h), whole or as far as it came; false when the socket
// ended (or failed) before any byte of it: the program ended in order.
bool ReadReportMessage(int fd, std::string* text)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return !text->empty();
        text->append(buffer, static_cast<size_t>(n));
        // A field never holds a line end, so "end" on a line of its own is the message's end.
        if (*text == "end\n" || (text->size() > 5 && text->compare(text->size() - 5, 5, "\nend\n") == 0))
            return true;
        if (text->size() > kMaxMessageBytes)
            return true;
    }
}

// A name the reporter gives a report folder: its date, time and process id, digits and dashes.
bool IsReportFolderName(const std::string& name)
{
    return !name.empty() && name.size() < 64 && name.find_first_not_of("0123456789-") == std::string::npos;
}

// The report folder the message names, open: a folder of this user directly inside the report
// root, never reached through a link; -1 (with *why) for anything else.
int OpenReportFolder(const std::string& root, const std::string& name, std::string* why)
{
    if (!IsReportFolderName(name)) {
        *why = "the crashed program named no report folder of its own (" + EscapeReportField(name) + ")";
        return -1;
    }
    const int rootFd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int folder = rootFd >= 0 ? openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    const int error = errno;
    if (rootFd >= 0)
        close(rootFd);
    struct stat st {};
    if (folder < 0 || fstat(folder, &st) != 0 || st.st_uid != geteuid()) {
        *why = "the report folder " + name + " cannot be opened: " +
            (folder < 0 ? std::string(std::strerror(error)) : std::string("it is not this user's"));
        if (folder >= 0)
            close(folder);
        return -1;
    }
    return folder;
}

// The damage of a report as lines "<part>: <how>", each field kept to its line.
std::string DamageLines(const std::vector<ReportDamage>& damage)
{
    std::string lines;
    for (const ReportDamage& entry : damage)
        lines += EscapeReportField(entry.part) + ": " + EscapeReportField(entry.how) + "\n";
    return lines;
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
        } else if (arg == "--report-root" && i + 1 < argc) {
            options->reportRoot = argv[++i];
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
    return options->reportFd >= 0 && options->programPid > 0 && !options->reportRoot.empty() &&
        (!options->restart || options->command.size() >= 2);
}

int RunCrashSender(const CrashSenderOptions& options)
{
    // Nothing started from here keeps the crashed program's socket.
    fcntl(options.reportFd, F_SETFD, FD_CLOEXEC);
    std::string text;
    if (!ReadReportMessage(options.reportFd, &text))
        return 0;  // the program ended in order
    ReportMessage message;
    const bool whole = ParseReportMessage(text, &message);
    const bool ended = WaitForEnd(options.reportFd, options.programPid, kProgramEndSeconds);
    close(options.reportFd);
    std::string why;
    const int folder = whole && !message.folder.empty() ? OpenReportFolder(options.reportRoot, message.folder, &why)
                                                        : -1;
    std::string note;
    if (!message.damage.empty())
        note += "damaged parts:\n" + DamageLines(message.damage);
    if (options.restart)
        note += "restart: " + Restart(options, ended) + "\n";
    if (!options.uploadAddress.empty() && folder >= 0) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::string outcome;
        PostCrashReport(options.uploadAddress, folder, message.folder, message.files, DamageLines(message.damage),
                        &outcome);
        note += "upload: " + EscapeReportField(outcome) + "\n";
        curl_global_cleanup();
    }
    // The sender's own daily log (in the program folder's log folder), started only now that
    // there is something to tell: a message that was not whole, a folder it does not take, a note
    // that cannot be written.
    const bool logged = !whole || !why.empty() || folder >= 0;
    if (logged)
        LogInit("CrashSender", 1, LOG_INFO, nullptr);
    if (!whole)
        Log(LOG_ERROR, "CrashSender: the crashed program's message was not whole; nothing is posted");
    if (!why.empty())
        LogFormat(LOG_ERROR, "CrashSender: %s; nothing is posted", why.c_str());
    if (folder >= 0) {
        WriteDeliveryNote(options.reportRoot + "/" + message.folder, note);
        close(folder);
    }
    if (logged) {
        LogWaitIdle(2000);
        LogClose();
    }
    return 0;
}
