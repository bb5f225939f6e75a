// A plain blocking POSIX socket on loopback, the independent peer of the pool in tests.
#pragma once

#include "tools/testkit/EventDeadline.h"

#include <cstdint>
#include <string>
#include <vector>

// One thread at a time; every wait is bounded.
class RawSocket {
public:
    RawSocket() = default;
    explicit RawSocket(int fd) : m_fd(fd) {}
    ~RawSocket() { Close(); }
    RawSocket(RawSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    RawSocket& operator=(RawSocket&& other) noexcept;

    // A listener on 127.0.0.1 with a port the system picks.
    static RawSocket Listen(int backlog = 16);
    static RawSocket Connect(int port);

    bool IsValid() const { return m_fd >= 0; }
    int Port() const;
    // The next connection, or an invalid socket after timeoutMs.
    RawSocket Accept(int timeoutMs = kEventDeadlineMs);
    bool SendAll(const void* bytes, size_t length);
    bool SendAll(const std::vector<uint8_t>& bytes) { return SendAll(bytes.data(), bytes.size()); }
    // Sends as much of the bytes as the connection takes until it has taken nothing for stallMs;
    // returns how many it took.
    size_t SendUntilStalled(const void* bytes, size_t length, int stallMs);
    // Exactly length bytes, or fewer when the peer closed or timeoutMs passed.
    std::vector<uint8_t> Receive(size_t length, int timeoutMs = kEventDeadlineMs);
    // Everything until the peer closes (or timeoutMs passes); *closed tells which.
    std::vector<uint8_t> ReceiveToEnd(int timeoutMs, bool* closed);
    // True when the peer closed within timeoutMs (received bytes are discarded).
    bool WaitPeerClosed(int timeoutMs);
    void Close();

private:
    int m_fd = -1;
};
