// A plain blocking POSIX socket on loopback, the independent peer of the pool in tests.
#include "RawSocket.h"

#include "foundation/base/WholeTransfer.h"
#include "tools/testkit/EventDeadline.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// True once the socket has something to read (or has closed); false when the deadline passes first.
bool WaitReadable(int fd, EventDeadline& deadline)
{
    // Polls in slices of 50 ms and looks at the deadline only after a poll, so a socket that is
    // already readable succeeds even with no time left. An interrupted poll also goes through the
    // deadline check before it is tried again.
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, 50);
        if (ready == 1)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
        if (deadline.Passed())
            return false;
    }
}

}  // namespace

RawSocket& RawSocket::operator=(RawSocket&& other) noexcept
{
    // Without this test a self-move would close the descriptor and lose it.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        // The source gives up the descriptor, or its destructor would close the one now owned
        // here.
        other.m_fd = -1;
    }
    return *this;
}

RawSocket RawSocket::Listen(int backlog)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 makes the system choose a free port, which Port reads back through getsockname.
    sockaddr_in address = Loopback(0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, backlog) != 0) {
        close(fd);
        return RawSocket();
    }
    return RawSocket(fd);
}

RawSocket RawSocket::Connect(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return RawSocket();
    }
    int on = 1;
    // Turns off Nagle's algorithm, so small writes are not held back until earlier ones are
    // acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return RawSocket(fd);
}

int RawSocket::Port() const
{
    sockaddr_in address{};
    socklen_t size = sizeof(address);
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

RawSocket RawSocket::Accept(int timeoutMs)
{
    EventDeadline deadline(timeoutMs);
    if (!WaitReadable(m_fd, deadline))
        return RawSocket();
    return RawSocket(accept(m_fd, nullptr, nullptr));
}

bool RawSocket::SendAll(const void* bytes, size_t length)
{
    return ::SendAll(m_fd, bytes, length);
}

size_t RawSocket::SendUntilStalled(const void* bytes, size_t length, int stallMs)
{
    const char* at = static_cast<const char*>(bytes);
    size_t taken = 0;
    while (taken < length) {
        pollfd pfd{m_fd, POLLOUT, 0};
        // The wait starts afresh each round, so stallMs limits the time without progress and not
        // the whole call.
        int ready = poll(&pfd, 1, stallMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        // MSG_DONTWAIT makes send take what fits instead of blocking until all is queued.
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // test process.
        ssize_t sent = send(m_fd, at + taken, length - taken, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            break;
        taken += static_cast<size_t>(sent);
    }
    return taken;
}

std::vector<uint8_t> RawSocket::Receive(size_t length, int timeoutMs)
{
    EventDeadline deadline(timeoutMs);
    std::vector<uint8_t> bytes(length);
    size_t have = 0;
    while (have < length) {
        if (!WaitReadable(m_fd, deadline))
            break;
        ssize_t got = recv(m_fd, bytes.data() + have, length - have, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        have += static_cast<size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

std::vector<uint8_t> RawSocket::ReceiveToEnd(int timeoutMs, bool* closed)
{
    EventDeadline deadline(timeoutMs);
    std::vector<uint8_t> bytes;
    *closed = false;
    uint8_t chunk[65536];
    for (;;) {
        if (!WaitReadable(m_fd, deadline))
            return bytes;
        ssize_t got = recv(m_fd, chunk, sizeof(chunk), 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Both 0, the peer's orderly end, and an error such as a reset count as closed. Running
        // out of time returns above with *closed still false.
        if (got <= 0) {
            *closed = true;
            return bytes;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

bool RawSocket::WaitPeerClosed(int timeoutMs)
{
    bool closed = false;
    ReceiveToEnd(timeoutMs, &closed);
    return closed;
}

void RawSocket::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    // Makes a second Close harmless, such as the destructor's after an explicit call; the number
    // may by then belong to another descriptor.
    m_fd = -1;
}
