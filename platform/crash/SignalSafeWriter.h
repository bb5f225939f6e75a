// Text output that a signal handler may use: fixed buffers and plain write(2), no allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// Buffers what is appended and writes it to its descriptor when full and when flushed (and on
// destruction). Safe inside a signal handler; one writer belongs to one thread.
class CSignalSafeWriter {
public:
    explicit CSignalSafeWriter(int fd) : m_fd(fd) {}
    ~CSignalSafeWriter() { Flush(); }
    CSignalSafeWriter(const CSignalSafeWriter&) = delete;
    CSignalSafeWriter& operator=(const CSignalSafeWriter&) = delete;

    CSignalSafeWriter& Text(const char* text);
    CSignalSafeWriter& Bytes(const char* bytes, size_t length);
    CSignalSafeWriter& Dec(int64_t value);
    CSignalSafeWriter& Hex(uint64_t value);  // "0x" and lower-case digits
    CSignalSafeWriter& Pad2(unsigned value);  // two digits with a leading zero
    void Flush();

    // Whether a write of any writer failed or fell short since the last call (a full disk, say),
    // cleared by the call. Safe inside a signal handler.
    static bool TakeWriteFailure();

private:
    int m_fd;
    size_t m_used = 0;
    char m_buffer[1024];
};

// Copies a zero-terminated text into a fixed buffer, cut to fit; always terminated.
void CopyText(char* to, size_t size, const char* from);
