// The sleep of one thread on its own work queue, woken by whoever adds work.
#include "EventCount.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The futex calls directly: a condition variable would add a mutex that the woken thread must
// take again, and with it a further wake-up of a thread in every hand-off.
void FutexWait(std::atomic<uint32_t>* word, uint32_t expected, uint32_t ms)
{
    const timespec timeout{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, &timeout, nullptr, 0);
}

void FutexWakeOne(std::atomic<uint32_t>* word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex word is the atomic itself");

}  // namespace

uint32_t CEventCount::Prepare()
{
    // Sequentially consistent with Notify's look at m_waiting: either Notify sees this thread
    // waiting, or this thread's look at the queue afterwards sees the work.
    m_waiting.store(true);
    return m_epoch.load();
}

void CEventCount::Wait(uint32_t ticket, uint32_t ms)
{
    FutexWait(&m_epoch, ticket, ms);
    m_waiting.store(false, std::memory_order_relaxed);
}

void CEventCount::Cancel()
{
    m_waiting.store(false, std::memory_order_relaxed);
}

void CEventCount::Notify()
{
    if (m_waiting.load())
        NotifyAlways();
}

void CEventCount::NotifyAlways()
{
    m_epoch.fetch_add(1);
    FutexWakeOne(&m_epoch);
}
