// The connection manager of a pool: the listener, its accept places and the outgoing connections.
#include "ConnectManager.h"

#include "ConnectImpl.h"
#include "Dispatcher.h"
#include "Packet.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/base/WaitPump.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr int32_t kMaxAcceptCount = 20000;
// The accept places made with the listener; the rest follow the accepts (connections beyond the
// waiting places wait in the listen backlog meanwhile), so a large count costs nothing at start.
constexpr int32_t kFirstAcceptPlaces = 8;
}  // namespace

CConnectManager::CConnectManager(CDispatcher* dispatcher) : m_dispatcher(dispatcher) {}

CConnectManager::~CConnectManager()
{
    ReleaseAll();
}

void CConnectManager::SetLimits(int32_t acceptCount, int32_t outgoingLimit)
{
    CAutoLock lock(m_lock);
    m_acceptCount = std::clamp(acceptCount, 0, kMaxAcceptCount);
    m_outgoingLimit = outgoingLimit < 0 ? 0 : (outgoingLimit > 10000 ? 20000 : outgoingLimit);
    m_cancelConnects = false;
}

bool CConnectManager::Listen(const char* address, int32_t port, int32_t recvSize, int32_t sendSize)
{
    CAutoLock lock(m_lock);
    if (m_listener)
        return false;
    bool anyPort = port == 0x10000;
    if ((port & 0xFFFF) == 0 && !anyPort)
        return true;
    if (m_acceptCount < 0 || !m_accepted.empty())
        return false;
    CConnect* listener = new CConnect(m_dispatcher->Context());
    if (!listener->Listen(m_dispatcher, address, anyPort ? 0 : static_cast<uint16_t>(port), recvSize, sendSize)) {
        delete listener;
        return false;
    }
    m_listener = listener;
    for (int32_t i = 0; i < std::min(m_acceptCount, kFirstAcceptPlaces); ++i)
        AddAcceptPlace();
    return true;
}

void CConnectManager::AddAcceptPlace()
{
    CConnect* connection = new CConnect(m_dispatcher->Context());
    if (connection->WaitForAccepted(m_dispatcher, m_listener))
        m_accepted.push_back(connection);
    else
        delete connection;
}

void CConnectManager::OnAccepted()
{
    CAutoLock lock(m_lock);
    if (m_listener && m_listener->IsListening() && static_cast<int32_t>(m_accepted.size()) < m_acceptCount)
        AddAcceptPlace();
}

bool CConnectManager::ReserveOutgoing()
{
    CAutoLock lock(m_lock);
    if (m_outgoingLimit <= 0 || m_outgoingCount >= m_outgoingLimit)
        return false;
    ++m_outgoingCount;
    ++m_connecting;
    return true;
}

// The place is reserved under the lock; the connect itself holds no lock, so the dispatcher
// keeps delivering while it runs.
CConnect* CConnectManager::Connect(const char* host, int32_t port, int32_t sendSize, int32_t recvSize,
                                   uint32_t timeoutMs)
{
    if (!host || (port & 0xFFFF) == 0)
        return nullptr;
    if (!ReserveOutgoing())
        return nullptr;
    CConnect* connection = new CConnect(m_dispatcher->Context());
    bool connected = connection->Connect(m_dispatcher, host, port & 0xFFFF, sendSize, recvSize, m_cancelConnects,
                                         timeoutMs);
    CAutoLock lock(m_lock);
    --m_connecting;
    if (!connected || m_cancelConnects) {
        --m_outgoingCount;
        delete connection;
        return nullptr;
    }
    m_outgoing.push_back(connection);
    connection->Attach();
    return connection;
}

void CConnectManager::Close(CConnect* connection)
{
    CAutoLock lock(m_lock);
    int32_t kind = connection->GetKind();
    connection->ResetAndClose();
    if (kind == CConnect::kOutgoing) {
        auto found = std::find(m_outgoing.begin(), m_outgoing.end(), connection);
        if (found != m_outgoing.end()) {
            m_outgoing.erase(found);
            --m_outgoingCount;
            delete connection;
        }
    } else if (kind == CConnect::kAccepted && m_listener && m_listener->IsListening()) {
        connection->WaitForAccepted(m_dispatcher, m_listener);
    }
}

void CConnectManager::BeginStop(uint32_t drainMs)
{
    {
        CAutoLock lock(m_lock);
        if (m_listener)
            m_listener->Shutdown();
        m_acceptCount = 0;
        m_outgoingLimit = 0;
        m_cancelConnects = true;
    }
    // Closes already queued still reach their owners, for a moment.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(drainMs);
    while (!m_dispatcher->IsQueueEmpty() && std::chrono::steady_clock::now() < deadline) {
        RunWaitPump();  // the dispatcher may be waiting for the UI thread that stops us
        SleepMs(1);
    }
    for (;;) {
        {
            CAutoLock lock(m_lock);
            if (m_connecting == 0)
                return;
        }
        RunWaitPump();
        SleepMs(5);
    }
}

void CConnectManager::ReleaseAll()
{
    CAutoLock lock(m_lock);
    std::deque<CConnect*> all(m_accepted.begin(), m_accepted.end());
    all.insert(all.end(), m_outgoing.begin(), m_outgoing.end());
    if (m_listener)
        all.push_back(m_listener);
    for (CConnect* connection : all)
        connection->Shutdown();
    // What the closed sockets had outstanding completes here, the dispatcher having ended; then
    // nothing can reach the objects any more.
    for (CConnect* connection : all) {
        while (!connection->IsIdle()) {
            m_dispatcher->RunLeftHandlers();
            if (!connection->IsIdle())
                SleepMs(1);
        }
    }
    m_dispatcher->DropQueue();
    for (CConnect* connection : all) {
        connection->ResetAndClose();
        delete connection;
    }
    m_accepted.clear();
    m_outgoing.clear();
    m_listener = nullptr;
    m_outgoingCount = 0;
    CConnect::FreeList().FreeAll();
    CPacket::FreeList().FreeAll();
}

int32_t CConnectManager::GetListenPort()
{
    CAutoLock lock(m_lock);
    return m_listener ? m_listener->GetListenPort() : 0;
}
