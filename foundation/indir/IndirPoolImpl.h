// The encrypted pool's core: its clients, the once-a-second timer and the reconnect thread.
#pragma once

#include "StreamCipher.h"
#include "foundation/base/CritSec.h"
#include "foundation/base/NamedThread.h"
#include "foundation/net/ConnectPoolSink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>

class CIndirClient;
class CIndirConnect;
class IConnectPool;
class IIndirConnect;
class IIndirPoolSink;

// Thread contract: the IConnectPoolSink calls (timer, accepts, closes) come on the network
// pool's dispatcher thread; Run is the reconnect thread; the application operations come from
// the application's threads (never the dispatcher). The map lock guards the client map, the
// orphaned connections and the count of connects in flight; the queue lock guards the reconnect
// queue, the client a pass is connecting and the time of the last pass. The reconnect thread
// sleeps until a client is queued and the next pass is due. Lock order: map -> queue -> a
// client's lock A.
// Neither lock is held during a blocking connect; Stop cancels a pass's connect by stopping the
// network pool before it joins the reconnect thread.
class CIndirPool : public IConnectPoolSink, public CNamedThread {
public:
    // key: the 32-byte default key; iv: the 16-byte vector. Both are copied.
    CIndirPool(const uint8_t* key, const uint8_t* iv);
    ~CIndirPool() override;

    // Makes the network pool and becomes its owner; false when it cannot be made.
    bool Create();

    // Application side.
    void SetSink(IIndirPoolSink* sink, int32_t reconnectSeconds);
    bool Start(int32_t listenPort, int32_t acceptCount, int32_t outgoingLimit, const char* listenAddress);
    void AddDeniedAddress(const char* text);
    void RemoveDeniedAddress(const char* text);
    void Stop();
    IIndirConnect* Connect(const char* address, int32_t port, bool reconnect);
    int32_t GetListenPort();

    // Client side.
    const uint8_t* DefaultKey() const { return m_key; }
    const uint8_t* Iv() const { return m_iv; }
    bool IsStopping() const { return m_stopping.load(); }
    CCritSec& QueueLock() { return m_queueLock; }
    // Under the queue lock.
    void QueueReconnectLocked(CIndirClient* client);
    // A client closed by the application while it had no connection, already marked closing:
    // drops its reconnect entry and tells whether the caller releases it (false: the reconnect
    // pass connecting it right now releases it when its connect returns).
    bool ForgetReconnect(CIndirClient* client);
    // Destroys the client and its handle.
    void Release(CIndirClient* client);

    // IConnectPoolSink.
    bool IsPaused() override;
    void OnTick() override;
    uint32_t QuietTicks() override;
    void OnAccept(IConnect* connect) override;
    void OnClose(IConnect* connect, bool active) override;

protected:
    void Run() override;
    void WakeForStop() override;

private:
    // The reconnect thread: true when a pass is due now, false when asked to stop.
    bool WaitForPass();
    // Under the queue lock: the passes that fell while nothing waited.
    void SkipEmptyPasses();
    // Under the queue lock: real milliseconds until the next pass is due (0: now).
    uint64_t MsToNextPass();
    void OnTimer();
    void ForEachClient(const std::function<void(CIndirClient*)>& visit);
    void CheckKeyBudgets(bool serverSide, int32_t ticks);
    void SendHeartbeats();
    void CheckAlive();
    void ReportLostClients();
    void DoReConnectPacket();
    void ReconnectOne(CIndirClient* client);
    bool IsQueuedLocked(CIndirClient* client) const;
    // Under the map lock: false when the connection closed before its client was registered.
    bool ClaimConnection(IConnect* connection);
    void EndConnect();
    void ReleaseAll();

    uint8_t m_key[CStreamCipher::kMaxKeyLength];
    uint8_t m_iv[CStreamCipher::kIvLength];
    uint32_t m_lastReconnect;  // queue lock: tick seconds of the last pass
    std::chrono::steady_clock::time_point m_lastPassAt;  // queue lock
    IConnectPool* m_netPool = nullptr;
    std::atomic<IIndirPoolSink*> m_sink{nullptr};
    std::atomic<int32_t> m_reconnectInterval{30};
    std::map<CIndirClient*, CIndirConnect*> m_connections;
    std::deque<CIndirClient*> m_reconnectQueue;
    CCritSec m_mapLock;
    CCritSec m_queueLock;
    std::condition_variable_any m_queued;  // a client was queued, or the thread is to stop
    int32_t m_ticks30 = 0;  // the dispatcher's
    int32_t m_ticks180 = 0;
    int32_t m_ticks6 = 0;
    CIndirClient* m_connecting = nullptr;  // queue lock: the client a reconnect pass connects now
    bool m_connectingClosed = false;  // queue lock: the application closed it meanwhile
    int32_t m_connectsInFlight = 0;  // map lock
    std::set<IConnect*> m_orphans;  // map lock: closed before their client was registered
    std::atomic<bool> m_stopping{false};  // set by Stop under the map lock; a pass reads it there
};
