// The application's handle on one encrypted client.
#include "IndirConnectImpl.h"

#include "IndirClient.h"

void CIndirConnect::Close()
{
    if (m_client)
        m_client->Close();
}

bool CIndirConnect::SendMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    if (length > kMaxBody || !m_client || !m_client->KeyDone())
        return false;
    return m_client->SendMsg(id, body, length, h1, h2, h3, h4);
}

bool CIndirConnect::SetCallback(IIndirCallback* callback)
{
    {
        CAutoLock lock(m_lock);
        if (m_callbackSet)
            return false;
        m_callback = callback;
        m_callbackSet = true;
    }
    // Outside the lock: once attached, a client lost before this call may be released by the
    // dispatcher together with this handle. Nothing of the handle is touched after Attach.
    m_client->Attach(callback);
    return true;
}

std::string CIndirConnect::GetPeerAddressText()
{
    return m_client ? m_client->GetPeerAddressText() : std::string();
}

uint32_t CIndirConnect::GetPeerAddress()
{
    return m_client ? m_client->GetPeerAddress() : 0;
}

void CIndirConnect::SetReconnect(bool reconnect)
{
    if (m_client)
        m_client->SetReconnect(reconnect);
}
