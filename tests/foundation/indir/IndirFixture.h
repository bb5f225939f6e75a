// The fixture of the encrypted layer's tests: deployment keys, a fast clock, pools and sinks.
#pragma once

#include "RecordingCallback.h"
#include "foundation/config/DeploymentSettings.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/indir/IndirPoolSink.h"
#include "tools/testkit/EventDeadline.h"
#include "tests/support/TestClock.h"
#include "tools/hallsim/HallSim.h"

#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Takes accepted connections; optionally sets a recording call-back on each at once.
// Called on the pool's dispatcher thread; the test thread reads under m_lock and sets paused.
class AcceptingSink : public IIndirPoolSink {
public:
    explicit AcceptingSink(bool attach = true) : m_attach(attach) {}

    bool IsPaused() override { return paused.load(); }
    void OnTick() override { ++ticks; }
    bool HasTickWork() override { return tickWork.load(); }
    void OnAccept(IIndirConnect* connect) override
    {
        auto callback = std::make_unique<RecordingCallback>();
        if (m_attach)
            connect->SetCallback(callback.get());
        std::lock_guard<std::mutex> lock(m_lock);
        m_handles.push_back(connect);
        m_callbacks.push_back(std::move(callback));
        m_changed.notify_all();
    }
    // The index-th accepted connection's call-back, waiting for it.
    RecordingCallback* WaitAccepted(int index, int ms = kEventDeadlineMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!WaitOn(m_changed, lock, ms, [&] { return static_cast<int>(m_handles.size()) > index; }))
            return nullptr;
        return m_callbacks[static_cast<size_t>(index)].get();
    }
    IIndirConnect* Handle(int index)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_handles[static_cast<size_t>(index)];
    }

    std::atomic<int> ticks{0};
    // Cleared: the pool may sleep through ticks it has no work in (as the programs' sinks let it).
    std::atomic<bool> tickWork{true};
    // While set the pool's dispatcher delivers nothing: closes wait in its queue.
    std::atomic<bool> paused{false};

private:
    const bool m_attach;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<IIndirConnect*> m_handles;
    std::vector<std::unique_ptr<RecordingCallback>> m_callbacks;
};

class IndirTest : public ::testing::Test {
protected:
    // One tick second lasts 10 ms: the 30-second heartbeat and the 180-second limits run in seconds.
    // Under the thread sanitizer a handshake outlasts the four tick seconds an accepted link has
    // for it at that pace: there one lasts 40 ms.
#if defined(__SANITIZE_THREAD__)
    static constexpr uint64_t kScale = 25;
#else
    static constexpr uint64_t kScale = 100;
#endif
    static constexpr int kWaitMs = kEventDeadlineMs;
    // Accepted connections a listening pool holds at once.
    static constexpr int kAcceptCount = 10;

    IndirTest() : clock(1700000000, kScale)
    {
        RAND_bytes(keys.key, sizeof(keys.key));
        RAND_bytes(keys.iv, sizeof(keys.iv));
        DeploymentSettings settings{};
        std::memcpy(settings.key, keys.key, sizeof(settings.key));
        std::memcpy(settings.iv, keys.iv, sizeof(settings.iv));
        settings.digestSuffix = "@abcdefghij";
        SetDeploymentSettings(&settings);
    }
    ~IndirTest() override
    {
        SetDeploymentSettings(nullptr);
    }

    // A started pool: no listener unless asked, reconnect passes every 3 tick seconds.
    std::unique_ptr<IIndirPool> MakePool(IIndirPoolSink* sink, bool listen = false)
    {
        std::unique_ptr<IIndirPool> pool(CreateIndirPool());
        if (!pool)
            return nullptr;
        pool->SetSink(sink, 3);
        if (!pool->Start(listen ? IIndirPool::kAnyPort : 0, kAcceptCount, 10))
            return nullptr;
        return pool;
    }

    // Seconds of the (sped-up) tick clock.
    static double TickSeconds()
    {
        return static_cast<double>(GetTickMs()) / 1000.0;
    }

    TestClock clock;
    hallsim::SimKeys keys;
};
