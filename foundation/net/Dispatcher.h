// The dispatcher thread of a connection pool: every call-back of the pool, one packet at a time,
// and every socket completion of the pool's connections.
#pragma once

#include "PacketList.h"
#include "foundation/base/CritSec.h"
#include "foundation/base/NamedThread.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

class CConnectPool;

// The pool's sockets belong to the dispatcher's own asio context, which the thread runs while
// its queue is empty: a completion only queues packets, and the thread that queued them hands
// them on itself, so a message costs one thread wake-up, not two. While a call-back runs no
// completion does; the peer's bytes wait in the network and a send the socket does not take at
// once goes on when the call-back returns (call-backs are short: DESIGN's threads).
// Thread contract: Enqueue/EnqueueList come from any thread (completion handlers, callers of
// IConnect under a connection's lock) and take the queue lock, which is innermost; a packet
// queued by another thread while the dispatcher sleeps wakes it. The denied set is safe from any
// thread under its own lock. StartFor, StopThread, IsQueueEmpty, DropQueue and RunLeftHandlers
// come from the pool's owner threads. Run, IdleWait and everything Run calls are the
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

    // The context of the pool's sockets.
    asio::io_context& Context() { return m_context; }
    // Once the thread has stopped: runs the completions the closed sockets left (the stopping
    // thread takes the dispatcher's place).
    void RunLeftHandlers();

    // Runs socket completions until one has run, the next tick the owner has work in is due
    // (QuietTicks), or the thread is asked to stop; returns at once when a packet is waiting.
    void IdleWait();
    // Ends an idle wait (from any thread; nothing when the dispatcher itself calls).
    void WakeFromIdle() { Wake(); }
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
    // Changes of the seconds seen while waiting idle since the last tick: each is a tick the
    // owner is owed (seconds spent busy on a packet count as one tick, however many).
    uint32_t m_idleSeconds = 0;
    // The quiet ticks the owner gave before the last wait: at most these and the tick after them
    // are owed for it (a jump of the clock beyond them counts as one tick).
    uint32_t m_quiet = 0;

    // Wakes the thread when it sleeps in the context; nothing when it is the caller.
    void Wake();

    asio::io_context m_context{1};
    asio::executor_work_guard<asio::io_context::executor_type> m_work{asio::make_work_guard(m_context)};
    // Ends an idle wait at its deadline (a timed run of the context wakes once a second).
    asio::steady_timer m_idleTimer{m_context};

    std::mutex m_queueLock;
    CPacketList m_queue;

    CCritSec m_deniedLock;
    std::set<std::string> m_denied;
};
