// What every client of a hall server shares: the connected flag and the relay setting.
#include "ServerLink.h"

void CServerLink::SetRelay(int32_t mode, const RelayTarget& target)
{
    m_relayMode = mode;
    m_relayTarget = target;
}

IIndirConnect* CServerLink::ConnectedLink()
{
    return m_connected.load() && m_link.IsAttached() ? &m_link : nullptr;
}
