// The connection manager of a pool: the listener, its accept places and the outgoing connections.
#pragma once

#include "foundation/base/CritSec.h"

#include <atomic>
#include <cstdint>
#include <deque>

class CConnect;
class CDispatcher;

// Thread contract: Listen, Connect, SetLimits, BeginStop and ReleaseAll come from owner threads
// (the pool serialises them under the process-wide lock, except Connect's blocking part, which
// holds no lock); Close comes from the dispatcher thread. m_lock guards every member; it is
// taken before any connection's lock.
class CConnectManager {
public:
    explicit CConnectManager(CDispatcher* dispatcher);
    ~CConnectManager();
    CConnectManager(const CConnectManager&) = delete;
    CConnectManager& operator=(const CConnectManager&) = delete;

    // Accept count clamped to 0..20000; outgoing limit below 0 taken as 0, above 10000 as 20000.
    void SetLimits(int32_t acceptCount, int32_t outgoingLimit);
    bool Listen(const char* address, int32_t port, int32_t recvSize, int32_t sendSize);
    CConnect* Connect(const char* host, int32_t port, int32_t sendSize, int32_t recvSize, uint32_t timeoutMs);
    // A close was delivered: outgoing objects are released, accepted ones accept again.
    void Close(CConnect* connection);
    // An accept was delivered (dispatcher thread): one more place waits, up to the accept count.
    void OnAccepted();
    // Closes the listener, ends the limits and cancels running connects; waits at most drainMs
    // while the dispatcher still has packets to deliver, and until no connect runs.
    void BeginStop(uint32_t drainMs);
    // After the dispatcher has stopped: ends every socket, waits for their last completions and
    // releases every object.
    void ReleaseAll();
    int32_t GetListenPort();

private:
    bool ReserveOutgoing();
    void AddAcceptPlace();  // under m_lock

    CDispatcher* m_dispatcher;
    CCritSec m_lock;
    int32_t m_acceptCount = 0;
    int32_t m_outgoingLimit = 0;
    CConnect* m_listener = nullptr;
    // Objects waiting for an accept and the connections they became: a few at first, one more
    // with each accept, at most the accept count.
    std::deque<CConnect*> m_accepted;
    int32_t m_outgoingCount = 0;  // connected and still connecting
    std::deque<CConnect*> m_outgoing;
    int32_t m_connecting = 0;
    std::atomic<bool> m_cancelConnects{false};
};
