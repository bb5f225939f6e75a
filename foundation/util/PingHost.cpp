// One echo to a host with the system's ping program, and the round-trip time read from its output.
#include "PingHost.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr uint32_t kTimeLimitMs = 10000;
// Seconds the echo waits for its reply: the other system's default. It must stay well below the
// time limit, or a timed-out echo would be killed and read as a failure.
constexpr const char* kEchoWaitSeconds = "4";
constexpr size_t kMaxOutput = 1024;
// The other system's command line "ping.exe -n 1 <host>" had to fit in 80 characters.
constexpr size_t kMaxHostLength = 80 - (sizeof("ping.exe -n 1 ") - 1) - 1;

// The environment of the program: ours with LC_ALL=C, so its output is in the form read below.
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0)
            entries.emplace_back(*entry);
    }
    entries.emplace_back("LC_ALL=C");
    return entries;
}

// Reads what the child writes until it ends or the deadline passes; false on the deadline.
bool CollectOutput(pid_t child, int fd, uint32_t timeLimitMs, std::string* output)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    bool open = true;
    for (;;) {
        int status;
        if (!open) {
            pid_t done = waitpid(child, &status, WNOHANG);
            if (done == child || (done < 0 && errno != EINTR))
                return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (open) {
            pollfd waiting{fd, POLLIN, 0};
            if (poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count(), 100))) > 0) {
                char buffer[512];
                ssize_t n = read(fd, buffer, sizeof(buffer));
                if (n > 0 && output->size() < kMaxOutput)
                    output->append(buffer, std::min(static_cast<size_t>(n), kMaxOutput - output->size()));
                else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                    open = false;
            }
        } else {
            usleep(10000);
        }
    }
}

void Resolve(const char* host, char* ipOut, size_t ipSize)
{
    if (!ipOut || ipSize == 0)
        return;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return;
    char text[INET_ADDRSTRLEN];
    auto* address = reinterpret_cast<sockaddr_in*>(found->ai_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)))
        std::snprintf(ipOut, ipSize, "%s", text);
    freeaddrinfo(found);
}

// Linux forms: "rtt min/avg/max/mdev = 0.1/0.2/0.3/0.0 ms" (or "round-trip min/avg/max = ...").
int32_t ParseLinuxOutput(const char* output, int32_t* average)
{
    if (const char* stats = std::strstr(output, "min/avg/max")) {
        const char* values = std::strstr(stats, "= ");
        double minimum, mean;
        if (values && std::sscanf(values, "= %lf/%lf", &minimum, &mean) == 2) {
            *average = static_cast<int32_t>(mean);
            return 1;
        }
        return 0;
    }
    if (std::strstr(output, " 0 received") || std::strstr(output, "100% packet loss"))
        return 1;
    return 0;
}

// The other system's forms, in one language: a timed-out echo, or the statistics line from its
// first word on. False when the output has neither, so another form may be tried.
bool ParseWindowsOutput(const char* output, const char* timedOut, const char* statsWord, const char* statsForm,
                        int32_t* average, int32_t* result)
{
    if (std::strstr(output, timedOut)) {
        *result = 1;
        return true;
    }
    const char* at = std::strstr(output, statsWord);
    if (!at)
        return false;
    int minimum, maximum, mean;
    *result = 0;
    if (std::sscanf(at, statsForm, &minimum, &maximum, &mean) == 3) {
        *average = mean;
        *result = 1;
    }
    return true;
}

}  // namespace

bool IsPlainHost(const char* host)
{
    if (!host || !*host || host[0] == '-' || std::strlen(host) > kMaxHostLength)
        return false;
    for (const char* c = host; *c; ++c) {
        bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
        bool digit = *c >= '0' && *c <= '9';
        if (!letter && !digit && *c != '.' && *c != '-')
            return false;
    }
    return true;
}

int32_t ParsePingOutput(const char* output, int32_t* average)
{
    *average = -1;
    if (!output)
        return 0;
    int32_t result = 0;
    if (ParseWindowsOutput(output, "Request timed out", "Minimum", "Minimum = %dms, Maximum = %dms, Average = %dms",
                           average, &result) ||
        ParseWindowsOutput(output, "请求超时", "最短", "最短 = %dms， 最长 = %dms， 平均 = %dms", average, &result))
        return result;
    return ParseLinuxOutput(output, average);
}

bool RunPingProgram(const char* host, uint32_t timeLimitMs, std::string* output)
{
    output->clear();
    int pipes[2];
    if (pipe2(pipes, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 2);
    // The program starts with 0-2 only, whatever the process holds open (sockets, the log).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that a late program is killed with everything it started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::string hostText = host;
    std::vector<std::string> arguments = {"ping", "-c", "1", "-W", kEchoWaitSeconds, "--", hostText};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t child;
    int spawned = posix_spawnp(&child, "ping", &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipes[1]);
    if (spawned != 0) {
        close(pipes[0]);
        return false;
    }
    bool ended = CollectOutput(child, pipes[0], timeLimitMs, output);
    if (!ended) {
        kill(-child, SIGKILL);
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    close(pipes[0]);
    return ended;
}

int32_t PingHost(const char* host, int32_t* average, char* ipOut, size_t ipSize)
{
    *average = -1;
    if (!IsPlainHost(host))
        return 0;
    std::string output;
    if (!RunPingProgram(host, kTimeLimitMs, &output))
        return 0;
    Resolve(host, ipOut, ipSize);
    return ParsePingOutput(output.c_str(), average);
}
