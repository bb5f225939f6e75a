// A clock for tests: a wall time they set, and a tick counter they may speed up.
#pragma once

#include "foundation/base/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

// Installed for the life of the object. The wall time stands still until Set or Advance;
// the tick counter runs `scale` times faster than real time, plus any advance. A test may change
// the pace (SetScale) between phases: a handshake at real pace, the long limits after it sped up.
class TestClock : public IClock {
public:
    explicit TestClock(int64_t unixSeconds = 1700000000, uint64_t scale = 1)
        : m_seconds(unixSeconds), m_scale(scale), m_origin(std::chrono::steady_clock::now())
    {
        SetClock(this);
    }
    ~TestClock() override { SetClock(nullptr); }

    void Set(int64_t unixSeconds) { m_seconds.store(unixSeconds); }
    void Advance(int64_t seconds)
    {
        m_seconds.fetch_add(seconds);
        m_extraMs.fetch_add(static_cast<uint64_t>(seconds) * 1000);
    }
    // From now on the tick counter runs `scale` times faster than real time; the ticks so far stay.
    // A thread already waiting for the next tick wakes at the old pace once more.
    void SetScale(uint64_t scale)
    {
        std::lock_guard<std::mutex> lock(m_paceLock);
        const auto now = std::chrono::steady_clock::now();
        m_baseMs += RealMs(now) * m_scale;
        m_origin = now;
        m_scale = scale;
    }

    int64_t UnixSeconds() override { return m_seconds.load(); }
    uint64_t TickMs() override
    {
        std::lock_guard<std::mutex> lock(m_paceLock);
        return 1000000 + m_baseMs + RealMs(std::chrono::steady_clock::now()) * m_scale + m_extraMs.load();
    }
    uint64_t RealMsFor(uint64_t tickMs) override
    {
        std::lock_guard<std::mutex> lock(m_paceLock);
        return (tickMs + m_scale - 1) / m_scale;
    }

private:
    uint64_t RealMs(std::chrono::steady_clock::time_point now) const
    {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - m_origin).count());
    }

    std::atomic<int64_t> m_seconds;
    std::atomic<uint64_t> m_extraMs{0};
    std::mutex m_paceLock;
    uint64_t m_scale;
    uint64_t m_baseMs = 0;  // ticks counted at earlier paces
    std::chrono::steady_clock::time_point m_origin;
};

// Installed for the life of the object: a tick counter a hundred times slower than real time, for
// tests of threads that sleep until the next tick (one that missed its wake-up would sleep on for
// the better part of 100 s). The wall time stands still.
class SlowClock : public IClock {
public:
    SlowClock() { SetClock(this); }
    ~SlowClock() override { SetClock(nullptr); }

    int64_t UnixSeconds() override { return 1700000000; }
    uint64_t TickMs() override
    {
        auto real = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(real).count()) / 100;
    }
    uint64_t RealMsFor(uint64_t tickMs) override { return tickMs * 100; }
};

// Sets the process time zone for the life of the object (TZ, then tzset).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();

private:
    std::string m_old;
    bool m_had;
};
