// A connection sink for tests that records every call-back and consumes bytes in frames.
#pragma once

#include "foundation/net/ConnectSink.h"
#include "tools/testkit/EventDeadline.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Call-backs come from the dispatcher; the test thread reads and waits under m_mutex.
class ConnectRecorder : public IConnectSink {
public:
    // frameSize 0 consumes everything offered; N > 0 consumes only whole N-byte frames; -1 nothing.
    explicit ConnectRecorder(int32_t frameSize = 0) : m_frameSize(frameSize) {}

    void OnAttach() override;
    void OnClosing(bool active) override;
    int32_t OnReceive(const uint8_t* bytes, int32_t length) override;

    bool WaitBytes(size_t count, int timeoutMs = kEventDeadlineMs);
    bool WaitClosed(int timeoutMs = kEventDeadlineMs);
    std::vector<uint8_t> Bytes();
    std::vector<bool> Closings();
    // "attach", "data" and "close" in the order they came (runs of data folded into one).
    std::vector<std::string> Events();
    int WrongThreadCalls() const { return m_wrongThread.load(); }
    // From now on every call-back is a fault (after the pool's Stop returned).
    void Forbid() { m_forbidden = true; }
    int ForbiddenCalls() const { return m_forbiddenCalls.load(); }

private:
    void Note(const std::string& event);

    const int32_t m_frameSize;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<uint8_t> m_bytes;
    std::vector<bool> m_closings;
    std::vector<std::string> m_events;
    std::atomic<int> m_wrongThread{0};
    std::atomic<bool> m_forbidden{false};
    std::atomic<int> m_forbiddenCalls{0};
};

// True on a thread named "dispatcher".
bool OnDispatcherThread();
