// The crash reporter: a fatal signal writes a report folder, then the program ends with that signal.
#include "platform/crash/CrashReporter.h"

#include "platform/crash/BackTrace.h"
#include "platform/crash/ReportMessage.h"
#include "platform/crash/SignalSafeWriter.h"
#include "foundation/base/WholeTransfer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
constexpr size_t kMaxFiles = 16;
// The report's whole time, after which what is still being written is cut. A sanitizer build checks
// every access of the handler's own code (the symbol tables read for each frame above all), which
// makes it several times slower: its report has as many times longer.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr unsigned kReportSeconds = 10 * 10;
#else
constexpr unsigned kReportSeconds = 10;
#endif
constexpr int kThreadAnswerMs = 1000;
// What the other threads' traces may take together, so that a busy machine or a thread that never
// answers leaves room for the attachments and the hand-off inside the report's time.
constexpr int kOtherThreadsMs = 5000;
constexpr size_t kLogTailBytes = 8192;
// Of an attached file only its last megabyte is copied (a log may have grown without bound).
constexpr off_t kAttachmentTailBytes = 1 << 20;

struct Attachment {
    char path[1024];
    char description[128];
    char name[256];  // the file name the copy gets
    std::atomic<bool> copied;  // its copy is in the report folder
};

// Everything the handlers read is fixed-size and filled before they can run.
struct ReporterState {
    char appName[256];
    char appVersion[64];
    char subject[256];
    char folder[1024];
    Attachment files[kMaxFiles];
    size_t fileCount;
    struct sigaction previous[kSignalCount];
    struct sigaction previousTrace;
    char altStack[64 * 1024];
    stack_t previousAltStack;
    int senderFd;  // our end of the socket to the sender, -1 without one (set on install)
    pid_t installPid;  // a forked child that crashes tells the sender nothing
    char reportPath[1400];  // the report being written, empty until its folder is made
    char reportName[64];  // its folder's name, inside folder
    std::atomic<bool> reportMade;  // report.txt is in it
    std::atomic<bool> traceMade;  // backtrace.txt is in it
};

ReporterState g_state;
std::atomic<bool> g_installed{false};
std::atomic<bool> g_senderTold{false};
std::atomic<pid_t> g_reportingThread{0};  // the thread writing a report, 0 while none does
std::atomic<int> g_fatalSignal{0};
std::atomic<int> g_traceFd{-1};  // where the asked thread writes its trace
std::atomic<bool> g_traceDone{false};

// Other threads are asked for their traces with this signal.
int TraceSignal()
{
    return SIGRTMIN + 7;
}

pid_t ThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// Ends the process with the signal's own status, without running our handler again.
[[noreturn]] void EndWithSignal(int signal)
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    syscall(SYS_tgkill, getpid(), ThreadId(), signal);
    _exit(128 + signal);  // only when the signal could not end the process
}

// Milliseconds of the monotonic clock (clock_gettime is async-signal-safe).
int64_t NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void SleepMs(int ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

struct UtcTime {
    int64_t year;
    unsigned month, day, hour, minute, second;
};

// The UTC calendar time without the time-zone functions, which are not safe in a handler
// (civil date from days since 1970-01-01 after H. Hinnant).
UtcTime ToUtc(time_t now)
{
    int64_t days = now / 86400 + 719468;
    int64_t seconds = now % 86400;
    int64_t era = days / 146097;
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t mp = (5 * dayOfYear + 2) / 153;
    UtcTime t;
    t.day = static_cast<unsigned>(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
    t.hour = static_cast<unsigned>(seconds / 3600);
    t.minute = static_cast<unsigned>(seconds / 60 % 60);
    t.second = static_cast<unsigned>(seconds % 60);
    return t;
}

// A path or short text built from pieces in a fixed buffer, cut when full.
struct PathBuffer {
    char text[1400];
    size_t used = 0;
    PathBuffer() { text[0] = '\0'; }
    PathBuffer& Add(const char* piece)
    {
        for (size_t i = 0; piece && piece[i] && used + 1 < sizeof(text); ++i)
            text[used++] = piece[i];
        text[used] = '\0';
        return *this;
    }
    PathBuffer& AddDec(uint64_t value, int minDigits = 1)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value || n < minDigits);
        char piece[24];
        int k = 0;
        while (n)
            piece[k++] = digits[--n];
        piece[k] = '\0';
        return Add(piece);
    }
};

int OpenForWriting(const char* folder, const char* name)
{
    PathBuffer path;
    path.Add(folder).Add("/").Add(name);
    return open(path.text, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// The parts of the report that did not come out whole, for the sender. Noted by the reporting
// thread (and by the time-out's handler once it has given up on it); the names and texts are
// static or live in g_state.
struct Damage {
    std::atomic<const char*> part;
    std::atomic<const char*> how;
};
constexpr size_t kMaxDamage = kMaxFiles + 2;
Damage g_damage[kMaxDamage];
std::atomic<size_t> g_damageCount{0};
std::atomic<const char*> g_writingPart{nullptr};  // the part being written, for a report out of time

void AddDamage(const char* part, const char* how)
{
    const size_t at = g_damageCount.fetch_add(1);
    if (at >= kMaxDamage)
        return;
    g_damage[at].how.store(how);
    g_damage[at].part.store(part);
}

// Starts writing a part: earlier write failures are not its own.
void BeginPart(const char* part)
{
    CSignalSafeWriter::TakeWriteFailure();
    g_writingPart.store(part);
}

// Notes how the part, its file open as fd (-1: it could not be made), came out: every write of it
// whole, some of it written, or none of it, when the file goes again.
bool EndPart(const char* part, int fd, const char* folder)
{
    const bool failed = CSignalSafeWriter::TakeWriteFailure();
    g_writingPart.store(nullptr);
    if (fd < 0) {
        AddDamage(part, "missing (its file could not be made)");
        return false;
    }
    struct stat st {};
    if (failed && fstat(fd, &st) == 0 && st.st_size == 0) {
        PathBuffer path;
        path.Add(folder).Add("/").Add(part);
        unlink(path.text);
        AddDamage(part, "missing (the disk took none of it)");
        return false;
    }
    if (failed)
        AddDamage(part, "cut (the disk did not take all of it)");
    return true;
}

// Copies the last kAttachmentTailBytes of an attached regular file into the report folder;
// nothing is made for a missing file or one of another kind (a pipe would never end). How the
// copy came out goes to the damage notes.
void CopyAttachment(Attachment& file, const char* folder)
{
    int in = open(file.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return;
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return;
    }
    BeginPart(file.name);
    const char* name = file.name;
    off_t at = st.st_size > kAttachmentTailBytes ? st.st_size - kAttachmentTailBytes : 0;
    const off_t end = at + kAttachmentTailBytes;
    int to = OpenForWriting(folder, name);
    file.copied.store(to >= 0);
    if (to >= 0) {
        char buffer[4096];
        CSignalSafeWriter out(to);
        while (at < end) {
            const size_t want = static_cast<size_t>(end - at) < sizeof(buffer) ? static_cast<size_t>(end - at)
                                                                               : sizeof(buffer);
            ssize_t n = pread(in, buffer, want, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            out.Bytes(buffer, static_cast<size_t>(n));
            at += n;
        }
        out.Flush();
    }
    close(in);
    file.copied.store(EndPart(name, to, folder));
    if (to >= 0)
        close(to);
}

bool EndsWith(const char* text, const char* tail)
{
    size_t a = strlen(text), b = strlen(tail);
    return a >= b && memcmp(text + a - b, tail, b) == 0;
}

// The last whole lines within the last kLogTailBytes of a file.
void WriteFileTail(CSignalSafeWriter& out, const char* path)
{
    int in = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return;
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return;
    }
    static char tail[kLogTailBytes];
    off_t size = lseek(in, 0, SEEK_END);
    off_t from = size > static_cast<off_t>(kLogTailBytes) ? size - static_cast<off_t>(kLogTailBytes) : 0;
    ssize_t n = pread(in, tail, kLogTailBytes, from);
    close(in);
    if (n <= 0)
        return;
    size_t start = 0;
    if (from > 0) {  // skip the first, partial line
        while (start < static_cast<size_t>(n) && tail[start] != '\n')
            ++start;
        ++start;
    }
    if (start < static_cast<size_t>(n))
        out.Bytes(tail + start, static_cast<size_t>(n) - start);
    if (tail[n - 1] != '\n')
        out.Text("\n");
}

void WriteReportText(int fd, int signal, const siginfo_t* info, time_t now)
{
    CSignalSafeWriter out(fd);
    UtcTime t = ToUtc(now);
    out.Text("time: ").Dec(t.year).Text("-").Pad2(t.month).Text("-").Pad2(t.day).Text(" ");
    out.Pad2(t.hour).Text(":").Pad2(t.minute).Text(":").Pad2(t.second).Text(" UTC");
    out.Text("\nprogram: ").Text(g_state.appName);
    out.Text("\nversion: ").Text(g_state.appVersion);
    out.Text("\nsubject: ").Text(g_state.subject);
    out.Text("\nprocess: ").Dec(getpid()).Text("  thread: ").Dec(ThreadId());
    out.Text("\nsignal: ").Dec(signal).Text(" (").Text(SignalName(signal)).Text(")");
    if (info && signal != SIGABRT)
        out.Text("  address: ").Hex(reinterpret_cast<uintptr_t>(info->si_addr));
    out.Text("\n\nattached files:\n");
    for (size_t i = 0; i < g_state.fileCount; ++i) {
        const Attachment& file = g_state.files[i];
        bool present = access(file.path, R_OK) == 0;
        out.Text("  ").Text(file.description).Text(": ").Text(file.name).Text(present ? "\n" : " (missing)\n");
    }
    for (size_t i = 0; i < g_state.fileCount; ++i) {
        if (!EndsWith(g_state.files[i].path, ".log"))
            continue;
        out.Text("\nlast lines of ").Text(g_state.files[i].name).Text(":\n");
        WriteFileTail(out, g_state.files[i].path);
    }
}

void WriteThreadName(CSignalSafeWriter& out, pid_t tid)
{
    PathBuffer path;
    path.Add("/proc/self/task/").AddDec(static_cast<uint64_t>(tid)).Add("/comm");
    int in = open(path.text, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char name[32];
    ssize_t n = read(in, name, sizeof(name));
    close(in);
    while (n > 0 && (name[n - 1] == '\n' || name[n - 1] == '\0'))
        --n;
    if (n > 0)
        out.Text(" \"").Bytes(name, static_cast<size_t>(n)).Text("\"");
}

// Runs on a thread asked for its trace: writes it and says it is done.
void OnTraceSignal(int, siginfo_t*, void*)
{
    int saved = errno;
    int fd = g_traceFd.load();
    if (fd >= 0) {
        CSignalSafeWriter out(fd);
        WriteBackTrace(out, nullptr);
        out.Flush();
        g_traceDone.store(true);
    }
    errno = saved;
}

// Whether the thread blocks the trace signal, as its status file's "SigBlk:" mask says: such a
// thread (a renderer's worker, say) would never answer.
bool BlocksTraceSignal(pid_t tid)
{
    PathBuffer path;
    path.Add("/proc/self/task/").AddDec(static_cast<uint64_t>(tid)).Add("/status");
    int in = open(path.text, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    static char status[4096];
    ssize_t n = read(in, status, sizeof(status) - 1);
    close(in);
    if (n <= 0)
        return false;
    status[n] = '\0';
    const char* mask = strstr(status, "SigBlk:");
    if (!mask)
        return false;
    mask += 7;
    while (*mask == ' ' || *mask == '\t')
        ++mask;
    uint64_t blocked = 0;
    for (; (*mask >= '0' && *mask <= '9') || (*mask >= 'a' && *mask <= 'f'); ++mask)
        blocked = blocked << 4 | static_cast<uint64_t>(*mask <= '9' ? *mask - '0' : *mask - 'a' + 10);
    return (blocked >> (TraceSignal() - 1)) & 1;
}

// Every other thread of the process, one at a time, each given a bounded time to answer.
void WriteOtherThreads(int fd)
{
    int dir = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    pid_t self = ThreadId();
    const int64_t giveUp = NowMs() + kOtherThreadsMs;
    alignas(8) char entries[8192];
    for (;;) {
        long n = syscall(SYS_getdents64, dir, entries, sizeof(entries));
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            auto* entry = reinterpret_cast<struct dirent64*>(entries + at);
            at += entry->d_reclen;
            pid_t tid = 0;
            for (const char* c = entry->d_name; *c >= '0' && *c <= '9'; ++c)
                tid = tid * 10 + (*c - '0');
            if (tid <= 0 || tid == self)
                continue;
            {
                CSignalSafeWriter out(fd);
                out.Text("\nthread ").Dec(tid);
                WriteThreadName(out, tid);
                out.Text("\n");
            }
            if (BlocksTraceSignal(tid)) {
                CSignalSafeWriter out(fd);
                out.Text("  (blocks the trace signal)\n");
                continue;
            }
            const int64_t now = NowMs();
            if (now >= giveUp) {
                CSignalSafeWriter out(fd);
                out.Text("  (not traced: no time left)\n");
                continue;
            }
            g_traceDone.store(false);
            g_traceFd.store(fd);
            bool answered = false;
            if (syscall(SYS_tgkill, getpid(), tid, TraceSignal()) == 0) {
                // Waited by the clock: on a loaded machine a 1 ms sleep can take far longer.
                const int64_t until = std::min(now + kThreadAnswerMs, giveUp);
                while (!answered && NowMs() < until) {
                    SleepMs(1);
                    answered = g_traceDone.load();
                }
            }
            g_traceFd.store(-1);
            if (!answered) {
                CSignalSafeWriter out(fd);
                out.Text("  (no answer)\n");
            }
        }
    }
    close(dir);
}

void WriteReport(int signal, siginfo_t* info, ucontext_t* context)
{
    time_t now = time(nullptr);
    mkdir(g_state.folder, 0700);
    UtcTime t = ToUtc(now);
    PathBuffer folder;
    folder.Add(g_state.folder).Add("/").AddDec(static_cast<uint64_t>(t.year)).AddDec(t.month, 2).AddDec(t.day, 2);
    folder.Add("-")
        .AddDec(t.hour, 2)
        .AddDec(t.minute, 2)
        .AddDec(t.second, 2)
        .Add("-")
        .AddDec(static_cast<uint64_t>(getpid()));
    if (mkdir(folder.text, 0700) != 0)
        return;
    CopyText(g_state.reportPath, sizeof(g_state.reportPath), folder.text);
    CopyText(g_state.reportName, sizeof(g_state.reportName), folder.text + strlen(g_state.folder) + 1);

    // The report and the traces first: on a nearly full disk they are what matters, and the
    // attachments take what room is left.
    BeginPart("report.txt");
    int report = OpenForWriting(folder.text, "report.txt");
    g_state.reportMade.store(report >= 0);
    if (report >= 0)
        WriteReportText(report, signal, info, now);
    g_state.reportMade.store(EndPart("report.txt", report, folder.text));
    if (report >= 0)
        close(report);
    BeginPart("backtrace.txt");
    int trace = OpenForWriting(folder.text, "backtrace.txt");
    g_state.traceMade.store(trace >= 0);
    if (trace >= 0) {
        {
            CSignalSafeWriter out(trace);
            out.Text("names as in the symbol tables (c++filt reads them)\n\n");
            out.Text("thread ").Dec(ThreadId());
            WriteThreadName(out, ThreadId());
            out.Text(" (faulted: ").Text(SignalName(signal)).Text(")\n");
            WriteBackTrace(out, context);
        }
        WriteOtherThreads(trace);
    }
    g_state.traceMade.store(EndPart("backtrace.txt", trace, folder.text));
    if (trace >= 0)
        close(trace);
    for (size_t i = 0; i < g_state.fileCount; ++i)
        CopyAttachment(g_state.files[i], folder.text);
}

CReportMessageWriter g_message;

// Hands the report to the sender, once: its folder (none when it could not be made), the files
// made in it and what did not come out whole.
void TellSender()
{
    const int fd = g_state.senderFd;
    if (fd < 0 || getpid() != g_state.installPid || g_senderTold.exchange(true))
        return;
    g_message.Clear();
    if (g_state.reportName[0]) {
        g_message.Folder(g_state.reportName);
        if (g_state.reportMade.load())
            g_message.File("report.txt");
        if (g_state.traceMade.load())
            g_message.File("backtrace.txt");
        for (size_t i = 0; i < g_state.fileCount; ++i)
            if (g_state.files[i].copied.load())
                g_message.File(g_state.files[i].name);
    }
    const size_t damaged = std::min(g_damageCount.load(), kMaxDamage);
    for (size_t i = 0; i < damaged; ++i) {
        const char* part = g_damage[i].part.load();
        if (part)
            g_message.Damage(part, g_damage[i].how.load());
    }
    g_message.Finish();
    SendAll(fd, g_message.Text(), g_message.Size());
}

void OnReportTimeout(int)
{
    if (const char* part = g_writingPart.exchange(nullptr))
        AddDamage(part, "cut (the report ran out of time)");
    TellSender();
    EndWithSignal(g_fatalSignal.load());
}

void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    pid_t self = ThreadId();
    pid_t none = 0;
    if (!g_reportingThread.compare_exchange_strong(none, self)) {
        if (none == self)
            EndWithSignal(signal);  // a fault while reporting
        for (;;)
            pause();  // another thread reports; it ends the process
    }
    g_fatalSignal.store(signal);
    struct sigaction timeout {};
    timeout.sa_handler = OnReportTimeout;
    sigemptyset(&timeout.sa_mask);
    sigaction(SIGALRM, &timeout, nullptr);
    alarm(kReportSeconds);
    WriteReport(signal, info, static_cast<ucontext_t*>(context));
    TellSender();
    EndWithSignal(signal);
}

// The command line this process was started with, for starting it again: the program file and
// the arguments as the system keeps them.
std::vector<std::string> OwnCommandLine()
{
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
    if (length <= 0)
        return {};
    std::vector<std::string> command{std::string(program, static_cast<size_t>(length))};
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at < line.size();) {
        const size_t end = line.find('\0', at);
        command.emplace_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end + 1;
    }
    return command.size() > 1 ? command : std::vector<std::string>{};
}

// Starts the sender with the other end of a socket pair as its descriptor 3, its signals as a
// new program has them; our end of the pair, or -1.
int StartSender(const CrashInstallInfo& info)
{
    if (info.senderPath.empty() || (info.uploadAddress.empty() && !info.restart) ||
        access(info.senderPath.c_str(), X_OK) != 0)
        return -1;
    std::vector<std::string> args{info.senderPath, "--report-fd", "3", "--program-pid", std::to_string(getpid())};
    args.insert(args.end(), {"--report-root", info.reportFolder});
    if (!info.uploadAddress.empty())
        args.insert(args.end(), {"--upload", info.uploadAddress});
    if (info.restart) {
        std::vector<std::string> command = OwnCommandLine();
        if (command.empty())
            return -1;
        args.insert(args.end(), {"--restart", "--"});
        args.insert(args.end(), command.begin(), command.end());
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    // Moved away from 3 first: a descriptor duplicated onto itself would keep its close-on-exec.
    int theirs = pair[1];
    if (theirs == 3) {
        theirs = fcntl(pair[1], F_DUPFD_CLOEXEC, 4);
        close(pair[1]);
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t sender = 0;
    const bool started = theirs >= 0 &&
        posix_spawn(&sender, args[0].c_str(), &actions, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (theirs >= 0)
        close(theirs);
    if (!started) {
        close(pair[0]);
        return -1;
    }
    return pair[0];
}

}  // namespace

int CrashInstall(const CrashInstallInfo& info)
{
    if (g_installed.load() || info.reportFolder.empty() || info.reportFolder.size() >= sizeof(g_state.folder))
        return -1;
    std::error_code error;
    std::filesystem::create_directories(info.reportFolder, error);
    if (!std::filesystem::is_directory(info.reportFolder, error))
        return -1;
    CopyText(g_state.appName, sizeof(g_state.appName), info.appName.c_str());
    CopyText(g_state.appVersion, sizeof(g_state.appVersion), info.appVersion.c_str());
    CopyText(g_state.subject, sizeof(g_state.subject), info.subject.c_str());
    CopyText(g_state.folder, sizeof(g_state.folder), info.reportFolder.c_str());
    g_state.fileCount = 0;
    g_state.reportPath[0] = '\0';
    g_state.reportName[0] = '\0';
    g_state.installPid = getpid();
    g_senderTold.store(false);
    g_state.senderFd = StartSender(info);

    // A stack of its own, so an overflow of the UI thread's stack is reported too.
    stack_t alt{};
    alt.ss_sp = g_state.altStack;
    alt.ss_size = sizeof(g_state.altStack);
    sigaltstack(&alt, &g_state.previousAltStack);

    struct sigaction fatal {};
    fatal.sa_sigaction = OnFatalSignal;
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;  // a fault inside the handler comes back to it
    sigemptyset(&fatal.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &fatal, &g_state.previous[i]);

    struct sigaction trace {};
    trace.sa_sigaction = OnTraceSignal;
    trace.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&trace.sa_mask);
    sigaction(TraceSignal(), &trace, &g_state.previousTrace);
    g_installed.store(true);
    return 0;
}

int CrashAddFile(const char* path, const char* description)
{
    if (!g_installed.load() || !path || !*path || g_state.fileCount == kMaxFiles)
        return -1;
    Attachment& file = g_state.files[g_state.fileCount];
    CopyText(file.path, sizeof(file.path), path);
    CopyText(file.description, sizeof(file.description), description ? description : "");
    std::string name = std::filesystem::path(path).filename().string();
    CopyText(file.name, sizeof(file.name), name.empty() ? "attachment" : name.c_str());
    file.copied.store(false);
    ++g_state.fileCount;
    return 0;
}

int CrashUninstall()
{
    if (!g_installed.exchange(false))
        return -1;
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &g_state.previous[i], nullptr);
    sigaction(TraceSignal(), &g_state.previousTrace, nullptr);
    sigaltstack(&g_state.previousAltStack, nullptr);
    g_state.fileCount = 0;
    if (g_state.senderFd >= 0)
        close(g_state.senderFd);  // the sender reads the end and ends
    g_state.senderFd = -1;
    return 0;
}

bool CrashSenderRunning()
{
    return g_installed.load() && g_state.senderFd >= 0;
}
