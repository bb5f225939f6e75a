// The connection pool behind IConnectPool, and the library's entry points.
#include "ConnectPoolImpl.h"

#include "ConnectImpl.h"
#include "ConnectPoolSink.h"
#include "foundation/base/CritSec.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

constexpr int32_t kBufferSize = 4096;
constexpr uint32_t kDrainMs = 1000;
constexpr uint32_t kDispatcherStopMs = 500;

// The library's one process-wide lock.
CCritSec& ProcessLock()
{
    static CCritSec* lock = new CCritSec();
    return *lock;
}
std::atomic<uint32_t> g_connectTimeoutMs{20000};

}  // namespace

CConnectPool::CConnectPool() : m_manager(&m_dispatcher) {}

CConnectPool::~CConnectPool()
{
    Stop();
}

void CConnectPool::SetCallback(IConnectPoolSink* sink)
{
    CAutoLock lock(ProcessLock());
    if (m_state != kNew || !sink)
        return;
    m_sink = sink;
    m_state = kSinkSet;
}

bool CConnectPool::Start(int32_t listenPort, int32_t acceptCount, int32_t outgoingLimit, const char* listenAddress)
{
    CAutoLock lock(ProcessLock());
    if (m_state != kSinkSet)
        return false;
    if (!m_dispatcher.IsRunning())
        m_dispatcher.StartFor(this);
    m_manager.SetLimits(acceptCount, outgoingLimit);
    if (listenPort >= 1 && !m_manager.Listen(listenAddress, listenPort, kBufferSize, kBufferSize))
        return false;
    m_state = kStarted;
    return true;
}

void CConnectPool::AddDeniedAddress(const char* text)
{
    m_dispatcher.AddDenied(text);
}

void CConnectPool::RemoveDeniedAddress(const char* text)
{
    m_dispatcher.RemoveDenied(text);
}

// Delivers the closes already queued (for at most a second), stops the dispatcher, then ends
// every socket; the process-wide lock is not held while it waits.
void CConnectPool::Stop()
{
    {
        CAutoLock lock(ProcessLock());
        if (m_state == kSinkSet && m_dispatcher.IsRunning()) {
            // A failed Start left the dispatcher running.
            m_dispatcher.StopThread(kDispatcherStopMs);
            return;
        }
        if (m_state != kStarted)
            return;
        m_state = kStopping;
    }
    m_manager.BeginStop(kDrainMs);
    m_dispatcher.StopThread(kDispatcherStopMs);
    m_manager.ReleaseAll();
    CAutoLock lock(ProcessLock());
    m_state = m_sink ? kSinkSet : kNew;
}

IConnect* CConnectPool::Connect(const char* host, int32_t port)
{
    {
        CAutoLock lock(ProcessLock());
        if (m_state != kStarted)
            return nullptr;
    }
    return m_manager.Connect(host, port, kBufferSize, kBufferSize, g_connectTimeoutMs.load());
}

int32_t CConnectPool::GetListenPort()
{
    return m_manager.GetListenPort();
}

void CConnectPool::WakeDispatcher()
{
    m_dispatcher.WakeFromIdle();
}

bool CConnectPool::IsPaused()
{
    return m_sink && m_sink->IsPaused();
}

void CConnectPool::OnTick()
{
    if (m_sink)
        m_sink->OnTick();
}

uint32_t CConnectPool::QuietTicks()
{
    return m_sink ? m_sink->QuietTicks() : 0;
}

void CConnectPool::OnIdle()
{
    if (m_sink)
        m_sink->OnIdle();
    else
        m_dispatcher.IdleWait();
}

void CConnectPool::OnAccept(IConnect* connect)
{
    m_manager.OnAccepted();
    if (m_sink)
        m_sink->OnAccept(connect);
}

void CConnectPool::OnClose(IConnect* connect, bool active, bool notify)
{
    if (notify && m_sink) {
        try {
            m_sink->OnClose(connect, active);
        } catch (...) {}
    }
    try {
        m_manager.Close(static_cast<CConnect*>(connect));
    } catch (...) {}
}

IConnectPool* CreateConnectPool()
{
    CAutoLock lock(ProcessLock());
    std::signal(SIGPIPE, SIG_IGN);  // a peer gone while we write is a failed send, not the end
    return new CConnectPool();
}

void ReleaseConnectPool(IConnectPool* pool)
{
    if (!pool)
        return;
    // Stopped outside the process-wide lock: call-backs delivered meanwhile may use other pools.
    pool->Stop();
    CAutoLock lock(ProcessLock());
    delete pool;
}

void SetConnectTimeout(uint32_t ms)
{
    g_connectTimeoutMs = ms;
}
