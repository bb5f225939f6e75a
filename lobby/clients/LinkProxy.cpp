// The handle a client keeps on its connection, valid until the connection's final close.
#include "LinkProxy.h"

// Puts one lock around every use of the pool's connection handle, so that a send or query cannot
// run while another thread forgets the handle. Attach stores the handle and Detach clears it; in
// between, calls are forwarded while the lock is held, and without a handle they return false,
// zero or an empty string.
void CLinkProxy::Attach(IIndirConnect* connect)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_connect = connect;
}

void CLinkProxy::Detach()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_connect = nullptr;
}

bool CLinkProxy::IsAttached() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_connect != nullptr;
}

IIndirConnect* CLinkProxy::Handle() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_connect;
}

void CLinkProxy::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The pool's Close may deliver the final close on this same thread, which re-enters the
    // recursive lock and clears m_connect through Detach, so nothing here uses the handle
    // afterwards.
    if (m_connect)
        m_connect->Close();
}

bool CLinkProxy::SendMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_connect)
        return false;
    // Noted before it goes: its answer may arrive before the send returns.
    if (m_watch)
        m_watch(id, body, length);
    return m_connect->SendMsg(id, body, length, h1, h2, h3, h4);
}

bool CLinkProxy::SetCallback(IIndirCallback* callback)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_connect && m_connect->SetCallback(callback);
}

std::string CLinkProxy::GetPeerAddressText()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_connect ? m_connect->GetPeerAddressText() : std::string();
}

uint32_t CLinkProxy::GetPeerAddress()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_connect ? m_connect->GetPeerAddress() : 0;
}

void CLinkProxy::SetReconnect(bool reconnect)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_connect)
        m_connect->SetReconnect(reconnect);
}
