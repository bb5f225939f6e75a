// A connection sink for tests that records every call-back and consumes bytes in frames.
#include "ConnectRecorder.h"

#include "tools/testkit/EventDeadline.h"

#include <pthread.h>

#include <chrono>
#include <cstring>

// Keeps a log of a connection's call-backs that a test thread can wait on. Each call-back takes
// m_mutex, goes through Note for the thread and forbidden checks, stores its data and notifies
// m_changed, on which WaitBytes and WaitClosed test their conditions again. The readers hand out
// copies made under the same lock.
bool OnDispatcherThread()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return std::strcmp(name, "dispatcher") == 0;
}

void ConnectRecorder::Note(const std::string& event)
{
    // Callers hold m_mutex, which guards m_events. The counters are atomic because their getters
    // read them without the lock.
    if (!OnDispatcherThread())
        ++m_wrongThread;
    if (m_forbidden)
        ++m_forbiddenCalls;
    // Three receives and a closing leave "data", "close", so a test need not know how the stream
    // was cut up.
    if (event != "data" || m_events.empty() || m_events.back() != "data")
        m_events.push_back(event);
}

void ConnectRecorder::OnAttach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note("attach");
    m_changed.notify_all();
}

void ConnectRecorder::OnClosing(bool active)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note("close");
    m_closings.push_back(active);
    m_changed.notify_all();
}

int32_t ConnectRecorder::OnReceive(const uint8_t* bytes, int32_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note("data");
    int32_t used = length;
    // With frame size 4, an offer of 10 bytes uses 4 and an offer of 3 uses none; the result tells
    // the caller how many were taken.
    if (m_frameSize < 0)
        used = 0;
    else if (m_frameSize > 0)
        used = length >= m_frameSize ? m_frameSize : 0;
    m_bytes.insert(m_bytes.end(), bytes, bytes + used);
    m_changed.notify_all();
    return used;
}

bool ConnectRecorder::WaitBytes(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return WaitOn(m_changed, lock, timeoutMs, [&] { return m_bytes.size() >= count; });
}

bool ConnectRecorder::WaitClosed(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return WaitOn(m_changed, lock, timeoutMs, [&] { return !m_closings.empty(); });
}

std::vector<uint8_t> ConnectRecorder::Bytes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

std::vector<bool> ConnectRecorder::Closings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closings;
}

std::vector<std::string> ConnectRecorder::Events()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}
