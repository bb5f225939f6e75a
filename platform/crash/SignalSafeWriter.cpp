// Text output that a signal handler may use: fixed buffers and plain write(2), no allocation.
#include "platform/crash/SignalSafeWriter.h"

#include "foundation/base/WholeTransfer.h"

#include <atomic>
#include <unistd.h>

namespace {
std::atomic<bool> g_writeFailed{false};  // lock-free, so a handler may touch it
}

CSignalSafeWriter& CSignalSafeWriter::Text(const char* text)
{
    size_t length = 0;
    // A null text counts as length 0 and appends nothing.
    while (text && text[length])
        ++length;
    return Bytes(text, length);
}

CSignalSafeWriter& CSignalSafeWriter::Bytes(const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // Flushes before storing, so a full buffer waits for the next byte or Flush.
        if (m_used == sizeof(m_buffer))
            Flush();
        m_buffer[m_used++] = bytes[i];
    }
    return *this;
}

CSignalSafeWriter& CSignalSafeWriter::Dec(int64_t value)
{
    char digits[24];
    size_t n = 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart in that type.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Runs at least once, so 0 prints as "0". Digits come out lowest first and are appended in
    // reverse.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        digits[n++] = '-';
    while (n)
        Bytes(&digits[--n], 1);
    return *this;
}

CSignalSafeWriter& CSignalSafeWriter::Hex(uint64_t value)
{
    char digits[16];
    size_t n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value);
    Text("0x");
    while (n)
        Bytes(&digits[--n], 1);
    return *this;
}

CSignalSafeWriter& CSignalSafeWriter::Pad2(unsigned value)
{
    // Keeps the last two digits: 7 gives "07", 123 gives "23".
    char two[2] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
    return Bytes(two, 2);
}

void CSignalSafeWriter::Flush()
{
    // A negative descriptor drops the text without recording a failure. The buffer is emptied even
    // when the write fails, so Bytes has room again.
    if (m_fd >= 0 && WriteWhole(m_fd, m_buffer, m_used) != m_used)
        g_writeFailed.store(true);
    m_used = 0;
}

bool CSignalSafeWriter::TakeWriteFailure()
{
    // Reads and clears in one step, so a failure stored by another writer in between is not lost.
    return g_writeFailed.exchange(false);
}

void CopyText(char* to, size_t size, const char* from)
{
    // The terminator counts towards size: with size 4, "abcdef" becomes "abc".
    size_t i = 0;
    for (; from && from[i] && i + 1 < size; ++i)
        to[i] = from[i];
    to[i] = '\0';
}
