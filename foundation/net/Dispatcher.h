// The dispatcher thread of a connection pool: every call-back of the pool, one packet at a time.
#pragma once

#include "PacketList.h"
#include "foundation/base/CritSec.h"
#include "foundation/base/EventCount.h"
#include "foundation/base/NamedThread.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

class CConnectPool;

// Thread contract: Enqueue/EnqueueList come from any thread (I/O threads and callers of
// IConnect, under a connection's lock) and take the queue lock, which is innermost; a packet
// queued while the thread sleeps wakes it. The denied set is safe from any thread under its own
// lock. StartFor, StopThread, IsQueueEmpty and DropQueue come from the pool's owner threads.
// Run, IdleWait and everything Run calls are the dispatcher thread's.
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

    // Sleeps until a packet is queued, the next tick is due or the thread is asked to stop;
    // returns at once when a packet is waiting.
    void IdleWait();
    // The dispatcher whose thread is calling, or null.
    static CDispatcher* Current();

    void AddDenied(const char* text);
    void RemoveDenied(const char* text);
    bool IsDenied(const std::string& text);

protected:
    void Run() override;
    void WakeForStop() override;

private:
    void GiveTick();
    void Step();
    void OnPacket(CPacket* packet);
    void OnClosePacket(CPacket* packet);

    CConnectPool* m_owner = nullptr;
    uint32_t m_lastTick = 0;

    std::mutex m_queueLock;
    CPacketList m_queue;
    CEventCount m_wake;  // the thread's sleep on m_queue

    CCritSec m_deniedLock;
    std::set<std::string> m_denied;
};
