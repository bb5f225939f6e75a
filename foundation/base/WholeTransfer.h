// The loop that moves a whole buffer through read, write or send, going on after interrupted calls.
#pragma once

// Free functions without state: safe from any thread, and from a signal handler when the call
// they repeat is (read, write and send are).

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

// Calls step(done, left) until size bytes have moved; step moves at most left bytes from offset
// done and answers as read(2) does. A call interrupted by a signal is made again; an error or an
// end (0) stops the loop. How many bytes moved.
template <typename Step> size_t TransferWhole(size_t size, Step&& step)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// Exactly size bytes from the descriptor; false on an error or an early end.
inline bool ReadAll(int fd, void* to, size_t size)
{
    auto* bytes = static_cast<uint8_t*>(to);
    return TransferWhole(size, [&](size_t done, size_t left) { return read(fd, bytes + done, left); }) == size;
}

// How many of the bytes reached the descriptor (all of them unless a write failed).
inline size_t WriteWhole(int fd, const void* from, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(from);
    return TransferWhole(size, [&](size_t done, size_t left) { return write(fd, bytes + done, left); });
}

// Every byte to the descriptor; false on a write error.
inline bool WriteAll(int fd, const void* from, size_t size)
{
    return WriteWhole(fd, from, size) == size;
}

// Every byte to the socket without raising SIGPIPE when the peer has gone; false on an error.
inline bool SendAll(int socket, const void* from, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(from);
    return TransferWhole(
               size, [&](size_t done, size_t left) { return send(socket, bytes + done, left, MSG_NOSIGNAL); }) == size;
}
