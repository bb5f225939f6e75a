// One echo to a host with the system's ping program, and the round-trip time read from its output;
// or the same echo sent from this process, where the system lets it send one.
#include "PingHost.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr uint32_t kTimeLimitMs = 10000;
// Seconds the echo waits for its reply: the other system's default. It must stay well below the
// time limit, or a timed-out echo would be killed and read as a failure.
constexpr const char* kEchoWaitSeconds = "4";
constexpr uint32_t kEchoWaitMs = 4000;
// The echo's data after its 8-byte header: the ping program's default size.
constexpr size_t kEchoDataBytes = 56;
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

// The Internet checksum of the bytes (the one's complement of their one's-complement sum).
uint16_t Checksum(const unsigned char* bytes, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (size % 2)
        sum += static_cast<uint32_t>(bytes[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// A socket for echoes: a datagram one (the kernel then sets the identifier and the checksum and
// hands back only the replies to it), else a raw one; -1 when neither may be had. *raw tells which.
int OpenEchoSocket(bool* raw)
{
    for (const bool tryRaw : {false, true}) {
        const int fd = socket(AF_INET, (tryRaw ? SOCK_RAW : SOCK_DGRAM) | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd >= 0) {
            *raw = tryRaw;
            return fd;
        }
    }
    return -1;
}

// True when the packet (with the IP header in front on a raw socket) is the reply to our echo.
bool IsOurReply(const unsigned char* packet, size_t size, bool raw, uint16_t identifier, uint16_t sequence)
{
    if (raw) {
        if (size < 20)
            return false;
        const size_t header = static_cast<size_t>(packet[0] & 0x0F) * 4;
        if (header < 20 || size < header)
            return false;
        packet += header;
        size -= header;
    }
    if (size < 8 || packet[0] != ICMP_ECHOREPLY || packet[1] != 0)
        return false;
    const uint16_t id = static_cast<uint16_t>(packet[4] << 8 | packet[5]);
    const uint16_t seq = static_cast<uint16_t>(packet[6] << 8 | packet[7]);
    return seq == sequence && (!raw || id == identifier);  // a datagram socket sees only its own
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

int32_t EchoHost(const char* host, uint32_t waitMs, int32_t* average)
{
    *average = -1;
    if (!IsPlainHost(host))
        return 0;
    bool raw = false;
    const int fd = OpenEchoSocket(&raw);
    if (fd < 0)
        return kEchoUnavailable;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        close(fd);
        return 0;
    }
    sockaddr_in to = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    // Identifier and sequence tell our reply from others a raw socket sees.
    static std::atomic<uint16_t> sequences{1};
    const uint16_t sequence = sequences++;
    const uint16_t identifier = static_cast<uint16_t>(getpid() ^ (sequence << 8));
    unsigned char echo[8 + kEchoDataBytes] = {ICMP_ECHO, 0};
    echo[4] = static_cast<unsigned char>(identifier >> 8);
    echo[5] = static_cast<unsigned char>(identifier);
    echo[6] = static_cast<unsigned char>(sequence >> 8);
    echo[7] = static_cast<unsigned char>(sequence);
    for (size_t i = 8; i < sizeof(echo); ++i)
        echo[i] = static_cast<unsigned char>(i);
    const uint16_t sum = Checksum(echo, sizeof(echo));
    echo[2] = static_cast<unsigned char>(sum >> 8);
    echo[3] = static_cast<unsigned char>(sum);
    const auto sent = std::chrono::steady_clock::now();
    if (sendto(fd, echo, sizeof(echo), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != sizeof(echo)) {
        close(fd);
        return 0;
    }
    const auto deadline = sent + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        unsigned char packet[1500];
        sockaddr_in from{};
        socklen_t fromSize = sizeof(from);
        const ssize_t n = recvfrom(fd, packet, sizeof(packet), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            break;
        if (n > 0 && from.sin_addr.s_addr == to.sin_addr.s_addr &&
            IsOurReply(packet, static_cast<size_t>(n), raw, identifier, sequence)) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
            *average = static_cast<int32_t>(ms);
            break;
        }
    }
    close(fd);
    return 1;
}

int32_t MeasureRoundTrip(const char* host, int32_t* average, EchoFunction echo)
{
    const int32_t echoed = echo(host, kEchoWaitMs, average);
    if (echoed != kEchoUnavailable)
        return echoed;
    char ip[32] = "";
    return PingHost(host, average, ip, sizeof ip);
}
