// The dispatcher thread of a connection pool: every call-back of the pool, one packet at a time.
#pragma once

#include "PacketList.h"
#include "foundation/base/CritSec.h"
#include "foundation/base/NamedThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

class CConnectPool;

// Thread contract: Enqueue/EnqueueList come from any thread (I/O threads and callers of
// IConnect, under a connection's lock) and take the queue lock, which is innermost. The denied
// set is safe from any thread under its own lock. StartFor, StopThread, IsQueueEmpty and
// DropQueue come from the pool's owner threads. Run, IdleWait and everything Run calls are the
// dispatcher thread's.
class CDispatcher : public CNamedThread {
public:
    CDispatcher();
    ~CDispatcher() override;

    // Remembers the owner and the current tick, then starts the thread (a running thread is
    // kept: its start only writes "thread start failed").
    void StartFor(CConnectPool* owner);
    // Stops the thread (the pool waits for it) and forgets the owner.
    void StopThread(uint32_t ms);

    void Enqueue(CPacket* packet);
    void EnqueueList(CPacketList& packets);
    bool IsQueueEmpty();
    // Deletes every queued packet (stop, once no connection can queue any more).
    void DropQueue();

    // Waits at most ms for a packet to be queued; returns at once when one is waiting. For a
    // moment after a packet was handled it polls instead of sleeping.
    void IdleWait(uint32_t ms);
    // The dispatcher whose thread is calling, or null.
    static CDispatcher* Current();

    void AddDenied(const char* text);
    void RemoveDenied(const char* text);
    bool IsDenied(const std::string& text);

protected:
    void Run() override;

private:
    void GiveTick();
    void Step();
    void OnPacket(CPacket* packet);
    void OnClosePacket(CPacket* packet);

    // How long an idle dispatcher polls after its last packet before it sleeps.
    static constexpr std::chrono::microseconds kSpin{200};

    CConnectPool* m_owner = nullptr;
    uint32_t m_lastTick = 0;
    std::chrono::steady_clock::time_point m_lastPacket;  // the dispatcher thread's

    std::mutex m_queueLock;
    std::condition_variable m_queued;
    CPacketList m_queue;
    std::atomic<bool> m_hasPackets{false};  // mirrors !m_queue.IsEmpty() for polling without the lock

    CCritSec m_deniedLock;
    std::set<std::string> m_denied;
};
