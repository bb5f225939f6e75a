// A pool owner for tests that records accepts, closes and ticks, and may attach recorders.
#pragma once

#include "ConnectRecorder.h"
#include "foundation/net/ConnectPoolSink.h"
#include "tools/testkit/EventDeadline.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class IConnect;

// Call-backs come from the dispatcher; the test thread reads and waits under m_mutex.
class PoolRecorder : public IConnectPoolSink {
public:
    // attach: each accepted connection gets a ConnectRecorder(frameSize) at once.
    explicit PoolRecorder(bool attach = true, int32_t frameSize = 0) : m_attach(attach), m_frameSize(frameSize) {}

    bool IsPaused() override { return m_paused.load(); }
    void OnTick() override;
    void OnAccept(IConnect* connect) override;
    void OnClose(IConnect* connect, bool active) override;

    bool WaitAccepts(size_t count, int timeoutMs = kEventDeadlineMs);
    bool WaitCloses(size_t count, int timeoutMs = kEventDeadlineMs);
    bool WaitTicks(int count, int timeoutMs = kEventDeadlineMs);
    std::vector<IConnect*> Accepts();
    std::vector<std::pair<IConnect*, bool>> Closes();
    // The recorder attached to the nth accepted connection.
    ConnectRecorder* Recorder(size_t index);
    // Faults of the owner and of every attached recorder.
    int WrongThreadCalls();
    void Forbid();
    int ForbiddenCalls();

    std::atomic<bool> m_paused{false};

private:
    void Note();

    const bool m_attach;
    const int32_t m_frameSize;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<IConnect*> m_accepts;
    std::vector<std::pair<IConnect*, bool>> m_closes;
    std::vector<std::unique_ptr<ConnectRecorder>> m_recorders;
    int m_ticks = 0;
    std::atomic<int> m_wrongThread{0};
    std::atomic<bool> m_forbidden{false};
    std::atomic<int> m_forbiddenCalls{0};
};
