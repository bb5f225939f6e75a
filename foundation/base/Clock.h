// The wall clock and the tick counter of the process, which tests may replace.
#pragma once

#include <cstdint>

// A source of time. The system one is used unless a test installs its own.
class IClock {
public:
    virtual ~IClock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t UnixSeconds() = 0;
    // Milliseconds of a monotonic counter (Windows' tick count widened to 64 bits).
    virtual uint64_t TickMs() = 0;
    // Real milliseconds the tick counter takes to advance by tickMs (a test clock may run faster).
    virtual uint64_t RealMsFor(uint64_t tickMs) { return tickMs; }
};

// Installs a clock for the whole process; null restores the system clock. The clock must
// outlive every use. Safe from any thread.
void SetClock(IClock* clock);

int64_t GetUnixSeconds();
uint64_t GetTickMs();
// How long, in real milliseconds, a thread waits for the tick counter to advance by tickMs.
uint64_t TickWaitMs(uint64_t tickMs);
