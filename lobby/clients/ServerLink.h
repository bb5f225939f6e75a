// What every client of a hall server shares: the connected flag and the relay setting.
#pragma once

#include <atomic>
#include <cstdint>

#include "LinkClient.h"
#include "common/protocol/RelayTarget.h"

// Thread contract: the connected flag is set on the pool's dispatcher thread and read from any
// thread. The relay setting is made on the UI thread before the client becomes its connection's
// call-back.
class CServerLink : public CLinkClient {
public:
    void SetRelay(int32_t mode, const RelayTarget& target);
    int32_t GetRelayMode() const { return m_relayMode; }
    const RelayTarget& GetRelayTarget() const { return m_relayTarget; }
    bool IsConnected() const { return m_connected.load(); }

protected:
    void SetConnected(bool connected) { m_connected = connected; }
    // What the typed senders send on: the guarded handle while connected; null otherwise.
    IIndirConnect* ConnectedLink();

private:
    std::atomic<bool> m_connected{false};
    int32_t m_relayMode = kLinkDirect;
    RelayTarget m_relayTarget = {};
};
