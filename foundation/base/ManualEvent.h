// A manual-reset event, with a wait that leaves a lock while it waits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class CCritSec;

// Safe from any thread. Created non-signalled.
class CManualEvent {
public:
    // A wait of this many milliseconds lasts until the event comes.
    static constexpr uint32_t kInfinite = UINT32_MAX;

    CManualEvent() = default;
    CManualEvent(const CManualEvent&) = delete;
    CManualEvent& operator=(const CManualEvent&) = delete;

    void Set();
    void Reset();

    // Waits at most ms for the event; true when it was signalled. Does not reset it.
    bool Wait(uint32_t ms);

    // Leaves the lock, waits at most ms for the event, enters the lock again, resets the event
    // and returns true only when the event was signalled. On the UI thread the wait keeps
    // serving sent messages (WaitPump.h).
    bool WaitUnlocked(CCritSec& lock, uint32_t ms);

private:
    bool WaitSlices(uint32_t ms);

    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_signalled = false;
};
