// A manual-reset event, with a wait that leaves a lock while it waits.
#include "ManualEvent.h"

#include "CritSec.h"
#include "WaitPump.h"

#include <chrono>

void CManualEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    m_cond.notify_all();
}

void CManualEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

bool CManualEvent::Wait(uint32_t ms)
{
    if (ms == 0) {  // a look, not a wait: no time-out to arm
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_signalled;
    }
    return WaitSlices(ms);
}

bool CManualEvent::WaitUnlocked(CCritSec& lock, uint32_t ms)
{
    lock.Unlock();
    bool signalled = WaitSlices(ms);
    lock.Lock();
    Reset();
    return signalled;
}

bool CManualEvent::WaitSlices(uint32_t ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    // The UI thread waits in slices of 10 ms and serves sent messages between them.
    const bool pump = IsWaitPumpThread();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        auto until = deadline;
        if (pump)
            until = std::min(deadline, Clock::now() + std::chrono::milliseconds(10));
        if (m_cond.wait_until(lock, until, [this] { return m_signalled; }))
            return true;
        if (Clock::now() >= deadline)
            return false;
        lock.unlock();
        RunWaitPump();
        lock.lock();
    }
}
