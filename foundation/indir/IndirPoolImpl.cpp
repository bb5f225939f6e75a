// The encrypted pool's core: its clients, the once-a-second timer and the reconnect thread.
#include "IndirPoolImpl.h"

#include "IndirClient.h"
#include "IndirConnectImpl.h"
#include "IndirMsgId.h"
#include "IndirPoolSink.h"
#include "foundation/base/Clock.h"
#include "foundation/base/Diagnostics.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/net/Connect.h"
#include "foundation/net/ConnectPool.h"
#include "foundation/util/crypto/CryptoLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int32_t kHeartbeatTicks = 30;
constexpr int32_t kAliveTicks = 180;
constexpr int32_t kBudgetTicks = 6;
// With a reconnect interval of 0 or less, passes follow one another at this pace.
constexpr int64_t kMinPassGapMs = 100;

}  // namespace

CIndirPool::CIndirPool(const uint8_t* key, const uint8_t* iv) : CNamedThread(""), m_lastReconnect(GetTickSeconds())
{
    std::memcpy(m_key, key, sizeof(m_key));
    std::memcpy(m_iv, iv, sizeof(m_iv));
}

CIndirPool::~CIndirPool()
{
    // As the application's stop, which also cuts a running reconnect pass's connect short.
    if (m_netPool)
        Stop();
    CNamedThread::Stop(1000);
    if (m_netPool)
        ReleaseConnectPool(m_netPool);
    m_netPool = nullptr;
    ReleaseAll();
    SecureZero(m_key, sizeof(m_key));
    SecureZero(m_iv, sizeof(m_iv));
}

bool CIndirPool::Create()
{
    m_netPool = CreateConnectPool();
    if (!m_netPool)
        return false;
    m_netPool->SetCallback(this);
    return true;
}

void CIndirPool::SetSink(IIndirPoolSink* sink, int32_t reconnectSeconds)
{
    m_sink = sink;
    CAutoLock q(m_queueLock);
    m_reconnectInterval = reconnectSeconds;
    m_queued.notify_all();
}

bool CIndirPool::Start(int32_t listenPort, int32_t acceptCount, int32_t outgoingLimit, const char* listenAddress)
{
    m_stopping = false;
    if (!m_netPool->Start(listenPort, acceptCount, outgoingLimit, listenAddress))
        return false;
    CNamedThread::Start();
    return true;
}

void CIndirPool::AddDeniedAddress(const char* text)
{
    m_netPool->AddDeniedAddress(text);
}

void CIndirPool::RemoveDeniedAddress(const char* text)
{
    m_netPool->RemoveDeniedAddress(text);
}

void CIndirPool::Stop()
{
    {
        // From here on the network layer's last deliveries reach nobody (no call to the
        // application, no cipher call), and a reconnect pass, which looks at the flag under this
        // lock, gives no client a connection the network pool is about to release. A loss the
        // dispatcher is handling holds the queue lock: it ends before the stop begins, and every
        // later one sees the flag. Dropping a client's connection waits for the cipher call it may
        // be in (under its lock A); later ones see no connection.
        CAutoLock m(m_mapLock);
        {
            CAutoLock q(m_queueLock);
            m_stopping = true;
        }
        for (auto& entry : m_connections)
            entry.first->DropConnection();
    }
    // The network pool first: its stop cancels a pass's blocking connect, which the reconnect
    // thread would otherwise sit out (up to the connect time-out) before it could be joined.
    m_netPool->Stop();
    CNamedThread::Stop(500);
    CAutoLock q(m_queueLock);
    m_reconnectQueue.clear();
}

int32_t CIndirPool::GetListenPort()
{
    return m_netPool->GetListenPort();
}

IIndirConnect* CIndirPool::Connect(const char* address, int32_t port, bool reconnect)
{
    if (!address || !*address)
        return nullptr;
    {
        CAutoLock m(m_mapLock);
        ++m_connectsInFlight;
    }
    IConnect* connection = m_netPool->Connect(address, port);
    CIndirClient* client;
    CIndirConnect* handle;
    {
        CAutoLock m(m_mapLock);
        if (connection && !ClaimConnection(connection))
            connection = nullptr;  // it closed before it was ours: as if the connect had failed
        EndConnect();
        if (!connection && !reconnect)
            return nullptr;
        client = new CIndirClient(this, connection, false, reconnect, address, port);
        handle = new CIndirConnect(client);
        m_connections[client] = handle;
    }
    if (connection)
        return handle;
    // The first pass connects it; the application sets the flag again for later losses.
    client->SetReconnect(false);
    CAutoLock q(m_queueLock);
    QueueReconnectLocked(client);
    return handle;
}

bool CIndirPool::ClaimConnection(IConnect* connection)
{
    return m_orphans.erase(connection) == 0;
}

void CIndirPool::EndConnect()
{
    if (--m_connectsInFlight == 0)
        m_orphans.clear();
}

void CIndirPool::QueueReconnectLocked(CIndirClient* client)
{
    m_reconnectQueue.push_back(client);
    m_queued.notify_all();
}

bool CIndirPool::IsQueuedLocked(CIndirClient* client) const
{
    return client == m_connecting ||
        std::find(m_reconnectQueue.begin(), m_reconnectQueue.end(), client) != m_reconnectQueue.end();
}

bool CIndirPool::ForgetReconnect(CIndirClient* client)
{
    bool notConnecting;
    {
        CAutoLock q(m_queueLock);
        m_reconnectQueue.erase(std::remove(m_reconnectQueue.begin(), m_reconnectQueue.end(), client),
                               m_reconnectQueue.end());
        notConnecting = client != m_connecting;
        if (!notConnecting)
            m_connectingClosed = true;
    }
    // The close is told at a tick: a dispatcher sleeping through quiet ticks looks again.
    if (m_netPool)
        m_netPool->WakeDispatcher();
    return notConnecting;
}

void CIndirPool::Release(CIndirClient* client)
{
    CAutoLock m(m_mapLock);
    auto entry = m_connections.find(client);
    if (entry == m_connections.end())
        return;
    delete entry->second;
    m_connections.erase(entry);
    delete client;
}

void CIndirPool::ReleaseAll()
{
    {
        CAutoLock q(m_queueLock);
        m_reconnectQueue.clear();
    }
    {
        CAutoLock m(m_mapLock);
        for (auto& entry : m_connections) {
            delete entry.second;
            delete entry.first;
        }
        m_connections.clear();
    }
    CIndirClient::FreeList().FreeAll();
    CIndirConnect::FreeList().FreeAll();
}

bool CIndirPool::IsPaused()
{
    IIndirPoolSink* sink = m_sink.load();
    return sink && sink->IsPaused();
}

void CIndirPool::OnTick()
{
    OnTimer();
}

// A tick has work for a client still shaking hands, lost or closing (its checks run every tick or
// every six); for settled clients only the heartbeat (client side) and the alive check (server
// side) fall due, every 30 and 180 ticks. A client waiting for a reconnect pass only counts its
// handshake budget down, which the pass resets. Settled clients leave that state through a packet
// on the dispatcher (a close), and new ones come with one (an accept, a call-back set, a
// reconnection), so the dispatcher asks again before each wait; the application's close of a
// waiting client wakes it (CIndirClient::Close).
uint32_t CIndirPool::QuietTicks()
{
    constexpr uint32_t kMostQuiet = 60;
    IIndirPoolSink* sink = m_sink.load();
    if (m_stopping || (sink && sink->HasTickWork()))
        return 0;
    uint32_t quiet = kMostQuiet;
    CAutoLock m(m_mapLock);
    CAutoLock q(m_queueLock);
    if (m_connectsInFlight != 0 || m_connecting || !m_orphans.empty())
        return 0;
    for (auto& entry : m_connections) {
        CIndirClient* client = entry.first;
        if (IsQueuedLocked(client))
            continue;
        if (!client->KeyDone() || client->IsLostUnattached() || client->IsCloseUndelivered())
            return 0;
        const int32_t due = client->IsServerSide() ? kAliveTicks - m_ticks180 : kHeartbeatTicks - m_ticks30;
        quiet = std::min<uint32_t>(quiet, static_cast<uint32_t>(std::max(due - 1, 0)));
    }
    return quiet;
}

void CIndirPool::OnAccept(IConnect* connect)
{
    if (m_stopping) {
        connect->Close();
        return;
    }
    CIndirClient* client = new CIndirClient(this, connect, true, false, "", 0);
    CIndirConnect* handle = new CIndirConnect(client);
    {
        CAutoLock m(m_mapLock);
        m_connections[client] = handle;
    }
    if (IIndirPoolSink* sink = m_sink.load())
        sink->OnAccept(handle);
}

void CIndirPool::OnClose(IConnect* connect, bool active)
{
    CIndirClient* found = nullptr;
    {
        CAutoLock m(m_mapLock);
        for (auto& entry : m_connections) {
            if (entry.first->HasConnection(connect)) {
                found = entry.first;
                break;
            }
        }
        if (!found) {
            // A connect in flight may not have registered this connection yet.
            if (m_connectsInFlight > 0)
                m_orphans.insert(connect);
            return;
        }
    }
    found->OnConnectionLost(active, true);
}

void CIndirPool::OnTimer()
{
    if (m_stopping)
        return;
    if (IIndirPoolSink* sink = m_sink.load())
        sink->OnTick();
    ++m_ticks30;
    ++m_ticks180;
    ++m_ticks6;
    CheckKeyBudgets(true, 1);
    if (m_ticks6 >= kBudgetTicks) {
        m_ticks6 = 0;
        CheckKeyBudgets(false, kBudgetTicks);
    }
    if (m_ticks30 >= kHeartbeatTicks) {
        m_ticks30 = 0;
        SendHeartbeats();
    }
    if (m_ticks180 >= kAliveTicks) {
        m_ticks180 = 0;
        CheckAlive();
    }
    ReportLostClients();
}

// A visit may release clients (its own or, through call-backs, others): the map is copied
// first and a client released meanwhile is skipped. Other threads wait for the map lock.
void CIndirPool::ForEachClient(const std::function<void(CIndirClient*)>& visit)
{
    CAutoLock m(m_mapLock);
    std::vector<CIndirClient*> clients;
    for (auto& entry : m_connections)
        clients.push_back(entry.first);
    for (CIndirClient* client : clients) {
        if (m_connections.count(client))
            visit(client);
    }
}

void CIndirPool::ReportLostClients()
{
    std::vector<CIndirClient*> due;
    {
        CAutoLock m(m_mapLock);
        CAutoLock q(m_queueLock);
        for (auto& entry : m_connections) {
            CIndirClient* client = entry.first;
            // One still queued, or being connected by a reconnect pass, is told once it is out.
            if (!IsQueuedLocked(client) && (client->IsLostUnattached() || client->IsCloseUndelivered()))
                due.push_back(client);
        }
    }
    // Told outside the locks: the application's OnClose may wait for a thread that takes them
    // (a connect, a release, a stop). While the pool runs only this thread releases clients, so
    // the ones gathered are still there.
    for (CIndirClient* client : due) {
        if (!client->ReportLostIfAttached())
            client->DeliverCloseIfDue();
    }
}

// Accepted connections are checked every tick and the application's own every six.
void CIndirPool::CheckKeyBudgets(bool serverSide, int32_t ticks)
{
    ForEachClient([this, serverSide, ticks](CIndirClient* client) {
        if (client->IsServerSide() != serverSide || client->KeyDone() || client->IsLostUnattached())
            return;
        if (client->KeyBudget() > 0) {
            client->KeyBudget() -= ticks;
            return;
        }
        bool queued;
        {
            CAutoLock q(m_queueLock);
            queued = IsQueuedLocked(client);
        }
        if (queued)
            return;
        Log(LOG_ERROR, "加密沟通超时,Close连接");
        client->Close();
    });
}

void CIndirPool::SendHeartbeats()
{
    static const uint8_t kHeartbeat[2] = {180, 0};
    ForEachClient([](CIndirClient* client) {
        if (client->IsServerSide() || !client->KeyDone())
            return;
        if (!client->SendMsg(IndirMsgCheckAct, kHeartbeat, sizeof(kHeartbeat), 0, 0, 0, 0))
            Diagnose("ERROR: CIndirPool::OnTimer send heartpacket\n");
    });
}

void CIndirPool::CheckAlive()
{
    ForEachClient([](CIndirClient* client) {
        if (!client->IsServerSide() || !client->KeyDone() || client->TakeAlive())
            return;
        Log(LOG_ERROR, "心跳检测超时,Close连接");
        client->Close();
    });
}

void CIndirPool::Run()
{
    while (WaitForPass())
        DoReConnectPacket();
}

bool CIndirPool::WaitForPass()
{
    std::unique_lock<CCritSec> q(m_queueLock);
    for (;;) {
        if (!IsRunning())
            return false;
        if (m_reconnectQueue.empty()) {
            m_queued.wait(q);
            SkipEmptyPasses();
            continue;
        }
        const uint64_t ms = MsToNextPass();
        if (ms == 0) {
            m_lastReconnect = GetTickSeconds();
            m_lastPassAt = std::chrono::steady_clock::now();
            return true;
        }
        m_queued.wait_for(q, std::chrono::milliseconds(ms));
    }
}

// While nothing waited, passes would have found nothing to do; they still fell every interval,
// so a client queued between two of them is tried at the second.
void CIndirPool::SkipEmptyPasses()
{
    const int32_t interval = m_reconnectInterval.load();
    const uint32_t elapsed = GetTickSeconds() - m_lastReconnect;
    if (interval > 0 && elapsed >= static_cast<uint32_t>(interval))
        m_lastReconnect += elapsed - elapsed % static_cast<uint32_t>(interval);
}

uint64_t CIndirPool::MsToNextPass()
{
    const int32_t interval = m_reconnectInterval.load();
    if (interval <= 0) {
        const auto since = std::chrono::steady_clock::now() - m_lastPassAt;
        const auto left = std::chrono::milliseconds(kMinPassGapMs) - since;
        return left.count() > 0 ? static_cast<uint64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count()) : 0;
    }
    const uint64_t nowMs = static_cast<uint32_t>(GetTickMs());
    const uint32_t elapsed = static_cast<uint32_t>(nowMs / 1000) - m_lastReconnect;
    if (elapsed >= static_cast<uint32_t>(interval))
        return 0;
    return TickWaitMs(uint64_t(static_cast<uint32_t>(interval) - elapsed) * 1000 - nowMs % 1000);
}

void CIndirPool::WakeForStop()
{
    CAutoLock q(m_queueLock);
    m_queued.notify_all();
}

void CIndirPool::DoReConnectPacket()
{
    std::vector<CIndirClient*> snapshot;
    {
        CAutoLock q(m_queueLock);
        snapshot.assign(m_reconnectQueue.begin(), m_reconnectQueue.end());
    }
    for (CIndirClient* client : snapshot) {
        if (!IsRunning() || m_stopping)
            return;
        ReconnectOne(client);
    }
}

void CIndirPool::ReconnectOne(CIndirClient* client)
{
    std::string address;
    int32_t port;
    {
        CAutoLock q(m_queueLock);
        // Closed by the application since the snapshot: its entry is gone and so may be the client.
        if (std::find(m_reconnectQueue.begin(), m_reconnectQueue.end(), client) == m_reconnectQueue.end())
            return;
        m_connecting = client;
        m_connectingClosed = false;
        address = client->Address();
        port = client->Port();
    }
    {
        CAutoLock m(m_mapLock);
        ++m_connectsInFlight;
    }
    IConnect* connection = m_netPool->Connect(address.c_str(), port);
    bool release = false;
    {
        CAutoLock m(m_mapLock);
        if (connection && !ClaimConnection(connection))
            connection = nullptr;
        EndConnect();
        CAutoLock q(m_queueLock);
        m_connecting = nullptr;
        if (m_stopping)
            connection = nullptr;  // made just before the stop: the network pool's stop ends it
        if (m_connectingClosed) {
            // The application closed the client during the connect: the dispatcher tells it and
            // releases the client, unless the pool is stopping (no more ticks).
            release = m_stopping;
            if (connection)
                connection->Close();
        } else if (connection) {
            if (client->TakeConnection(connection))
                m_reconnectQueue.erase(std::remove(m_reconnectQueue.begin(), m_reconnectQueue.end(), client),
                                       m_reconnectQueue.end());
            else
                connection->Close();  // being closed right now; its closer releases it
        } else if (!m_stopping) {
            DiagnoseFormat("INFO: CIndirPool::DoReConnectPacket Connect return false ip = %s, port = %d\n",
                           address.c_str(), port);
        }
    }
    if (release)
        Release(client);
}
