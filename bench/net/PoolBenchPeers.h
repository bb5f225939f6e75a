// What the pool benchmarks share: a total to wait for and a sink that counts what arrives.
#pragma once

#include "foundation/net/Connect.h"
#include "foundation/net/ConnectPoolSink.h"
#include "foundation/net/ConnectSink.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

// Counts what arrives and lets one benchmark thread wait for a total. Add comes from any
// thread and takes the lock only when it reaches the total waited for.
class Counter {
public:
    void Add(uint64_t n)
    {
        if (m_total.fetch_add(n) + n >= m_target.load()) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_changed.notify_one();
        }
    }
    void WaitFor(uint64_t total)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_target = total;
        m_changed.wait(lock, [&] { return m_total.load() >= total; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::atomic<uint64_t> m_total{0};
    std::atomic<uint64_t> m_target{~0ull};
};

// A pool's owner and the sink of its connections, outgoing or accepted: counts the bytes of
// all of them. Called on the pool's dispatcher thread; the benchmark thread waits on bytes.
class CountingSink : public IConnectPoolSink, public IConnectSink {
public:
    void OnAccept(IConnect* connect) override { connect->SetCallback(this); }
    void OnClose(IConnect*, bool) override {}
    void OnAttach() override {}
    void OnClosing(bool) override {}
    int32_t OnReceive(const uint8_t*, int32_t length) override
    {
        bytes.Add(static_cast<uint64_t>(length));
        return length;
    }

    Counter bytes;
};

// Keeps the calling thread on one processor (cpu < 0: leaves it where the scheduler puts it).
inline void PinCallingThread(int cpu)
{
    if (cpu < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

// The first two processors the process may run on (the second is the first when it has one).
inline std::pair<int, int> FirstTwoCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    int found[2] = {-1, -1};
    for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < 2; ++cpu)
        if (CPU_ISSET(cpu, &set))
            found[n++] = cpu;
    return {found[0], found[1] < 0 ? found[0] : found[1]};
}
