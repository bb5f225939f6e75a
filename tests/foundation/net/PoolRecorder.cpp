// A pool owner for tests that records accepts, closes and ticks, and may attach recorders.
#include "PoolRecorder.h"

#include "foundation/net/Connect.h"
#include "tools/testkit/EventDeadline.h"

#include <chrono>

// Records what a connection pool reports to its owner and lets a test thread wait for a number of
// accepts, closes or ticks. Each of those call-backs runs under m_mutex, checks its thread and the
// forbidden flag here, stores its event and notifies m_changed. The fault totals add the owner's
// own counts to those of the recorders it made.
void PoolRecorder::Note()
{
    if (!OnDispatcherThread())
        ++m_wrongThread;
    if (m_forbidden)
        ++m_forbiddenCalls;
}

void PoolRecorder::OnTick()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note();
    ++m_ticks;
    m_changed.notify_all();
}

void PoolRecorder::OnAccept(IConnect* connect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note();
    m_accepts.push_back(connect);
    // A recorder is made even when it is not attached, so index n means the same connection in
    // m_accepts and m_recorders.
    m_recorders.push_back(std::make_unique<ConnectRecorder>(m_frameSize));
    // Attached before the mutex is released, so a test that WaitAccepts wakes finds the recorder
    // already in place.
    if (m_attach)
        connect->SetCallback(m_recorders.back().get());
    m_changed.notify_all();
}

void PoolRecorder::OnClose(IConnect* connect, bool active)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Note();
    m_closes.emplace_back(connect, active);
    m_changed.notify_all();
}

bool PoolRecorder::WaitAccepts(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return WaitOn(m_changed, lock, timeoutMs, [&] { return m_accepts.size() >= count; });
}

bool PoolRecorder::WaitCloses(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return WaitOn(m_changed, lock, timeoutMs, [&] { return m_closes.size() >= count; });
}

bool PoolRecorder::WaitTicks(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return WaitOn(m_changed, lock, timeoutMs, [&] { return m_ticks >= count; });
}

std::vector<IConnect*> PoolRecorder::Accepts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepts;
}

std::vector<std::pair<IConnect*, bool>> PoolRecorder::Closes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closes;
}

ConnectRecorder* PoolRecorder::Recorder(size_t index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The pointer stays good while later accepts grow the vector, because the vector moves only
    // the owning pointers.
    return index < m_recorders.size() ? m_recorders[index].get() : nullptr;
}

int PoolRecorder::WrongThreadCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = m_wrongThread.load();
    for (auto& recorder : m_recorders)
        count += recorder->WrongThreadCalls();
    return count;
}

void PoolRecorder::Forbid()
{
    m_forbidden = true;
    // The lock keeps OnAccept from growing m_recorders during the loop. Only recorders that exist
    // by now are marked.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& recorder : m_recorders)
        recorder->Forbid();
}

int PoolRecorder::ForbiddenCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = m_forbiddenCalls.load();
    for (auto& recorder : m_recorders)
        count += recorder->ForbiddenCalls();
    return count;
}
