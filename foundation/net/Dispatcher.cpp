// The dispatcher thread of a connection pool: every call-back of the pool, one packet at a time.
#include "Dispatcher.h"

#include "ConnectImpl.h"
#include "ConnectPoolImpl.h"
#include "foundation/base/Diagnostics.h"
#include "foundation/base/SystemUtil.h"

#include <asio/post.hpp>

#include <algorithm>
#include <chrono>

namespace {
thread_local CDispatcher* t_current = nullptr;
}

CDispatcher::CDispatcher() : CNamedThread("dispatcher") {}

CDispatcher::~CDispatcher()
{
    Stop(500);
    DropQueue();
}

void CDispatcher::StartFor(CConnectPool* owner)
{
    m_owner = owner;
    m_lastTick = GetTickSeconds();
    Start();
}

void CDispatcher::StopThread(uint32_t ms)
{
    Stop(ms);
    m_owner = nullptr;
}

void CDispatcher::Enqueue(CPacket* packet)
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queue.Append(packet);
    }
    Wake();
}

void CDispatcher::EnqueueList(CPacketList& packets)
{
    if (packets.IsEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queue.Splice(packets);
    }
    Wake();
}

void CDispatcher::Wake()
{
    if (t_current != this)
        asio::post(m_context, [] {});
}

bool CDispatcher::IsQueueEmpty()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_queue.IsEmpty();
}

void CDispatcher::DropQueue()
{
    CPacketList dropped;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        dropped.Splice(m_queue);
    }
}

// The wait ends at the next tick the owner has work in: the ticks before it only count, and are
// given when the thread wakes (an idle thread does not wake each second for them).
void CDispatcher::IdleWait()
{
    uint32_t quiet = 0;
    if (m_owner && t_current == this) {
        try {
            quiet = m_owner->QuietTicks();
        } catch (...) {}
    }
    m_quiet = quiet;
    const uint32_t before = GetTickSeconds();
    // Counted from the tick last given: the owner's quiet ticks follow it.
    const uint32_t behind = before - m_lastTick;
    const uint32_t ms = quiet + 1 > behind ? MsToTickSecondsAhead(quiet + 1 - behind) : 1;
    // A packet another thread queues after this look comes with a wake-up in the context.
    if (!IsQueueEmpty() || !IsRunning())
        return;
    // The deadline is a timer of the context: run_one_for would wake every second on its own.
    m_idleTimer.expires_after(std::chrono::milliseconds(ms));
    m_idleTimer.async_wait([](const asio::error_code&) {});
    m_context.run_one();
    // Woken before it: the timer's cancelled wait is run off now, with what else is ready.
    m_idleTimer.cancel();
    m_context.poll();
    if (t_current == this)
        m_idleSeconds += GetTickSeconds() - before;
}

void CDispatcher::RunLeftHandlers()
{
    m_context.poll();
}

void CDispatcher::WakeForStop()
{
    asio::post(m_context, [] {});
}

CDispatcher* CDispatcher::Current()
{
    return t_current;
}

void CDispatcher::AddDenied(const char* text)
{
    if (!text)
        return;
    CAutoLock lock(m_deniedLock);
    m_denied.insert(text);
}

void CDispatcher::RemoveDenied(const char* text)
{
    CAutoLock lock(m_deniedLock);
    if (text)
        m_denied.erase(text);
    else
        m_denied.clear();
}

bool CDispatcher::IsDenied(const std::string& text)
{
    CAutoLock lock(m_deniedLock);
    return m_denied.count(text) != 0;
}

void CDispatcher::Run()
{
    t_current = this;
    while (IsRunning()) {
        bool paused = false;
        try {
            paused = m_owner->IsPaused();
        } catch (...) {}
        if (paused) {
            // A paused owner gets no packet, but its sockets are served and the loop must not spin.
            m_context.poll();
            SleepMs(1);
            continue;
        }
        GiveTick();
        Step();
    }
    t_current = nullptr;
    Diagnose("Info: dispatcher thread exit\n");
}

// One call per change of the seconds value seen while idle (at least one for any change: seconds
// spent on a packet count as one); after an exception the tick is given again.
void CDispatcher::GiveTick()
{
    uint32_t now = GetTickSeconds();
    if (now == m_lastTick)
        return;
    uint32_t owed = std::clamp<uint32_t>(m_idleSeconds, 1, std::min(now - m_lastTick, m_quiet + 1));
    try {
        for (; owed > 0; --owed)
            m_owner->OnTick();
        m_lastTick = now;
        m_idleSeconds = 0;
    } catch (...) {
        m_idleSeconds = owed;  // the one that failed is given again, then the rest
    }
}

void CDispatcher::Step()
{
    CPacket* packet;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        packet = m_queue.PopFront();
    }
    try {
        if (packet)
            OnPacket(packet);
        else
            m_owner->OnIdle();
    } catch (...) {}
    delete packet;
}

void CDispatcher::OnPacket(CPacket* packet)
{
    CConnect* connection = packet->connection;
    if (!connection)
        return;
    switch (packet->type) {
    case PT_DATA:
        connection->OnMsg(packet);
        connection->OnPacketHandled(packet->length);
        break;
    case PT_ACCEPT:
        DiagnoseFormat("Info: CPacket::PT_ACCEPT, %p\n", static_cast<void*>(connection));
        m_owner->OnAccept(connection);
        break;
    case PT_SETCALLBACK:
        connection->ApplyCallback(packet->callback);
        break;
    case PT_CLOSE_ACTIVE:
    case PT_CLOSE_PASSIVE:
        OnClosePacket(packet);
        break;
    default:
        break;
    }
}

// The connection's sink hears the close if it has one, otherwise the owner does; then the
// manager resets the connection.
void CDispatcher::OnClosePacket(CPacket* packet)
{
    CConnect* connection = packet->connection;
    bool active = packet->type == PT_CLOSE_ACTIVE;
    bool notify = false;
    try {
        notify = !connection->NotifyClosing(active);
    } catch (...) {}
    m_owner->OnClose(connection, active, notify);
    DiagnoseFormat(active ? "Info: CDispatcher::OnPacket delete socket active %p\n"
                          : "Info: CDispatcher::OnPacket delete socket passtive %p\n",
                   static_cast<void*>(connection));
}
