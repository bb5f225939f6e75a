// The sleep of one thread on its own work queue, woken by whoever adds work.
#pragma once

#include <atomic>
#include <cstdint>

// The waiting thread calls Prepare, then looks at its queue, and sleeps in Wait only when the
// queue was empty; whoever adds work makes it visible first (under the queue's lock) and then
// calls Notify, which costs one atomic load unless the thread sleeps or is about to. A Notify
// that falls between Prepare and Wait makes Wait return at once, so no work is slept through.
// Prepare and Wait belong to one thread; Notify and NotifyAlways are safe from any thread.
class CEventCount {
public:
    // The ticket Wait takes.
    uint32_t Prepare();
    // Sleeps until a Notify after Prepare, or at most ms; returns early now and then for nothing.
    void Wait(uint32_t ticket, uint32_t ms);
    // Looking at the queue found work: no Wait follows.
    void Cancel();
    void Notify();
    // Wakes the thread even when it is not about to sleep (a stop it must see).
    void NotifyAlways();

private:
    std::atomic<uint32_t> m_epoch{0};  // advanced by every Notify that found the thread sleeping
    std::atomic<bool> m_waiting{false};
};
