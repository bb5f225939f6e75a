// The application's handle on one encrypted client.
#pragma once

#include "IndirConnect.h"
#include "foundation/base/CritSec.h"
#include "foundation/base/FreeList.h"

class CIndirClient;

// Safe from any thread; the call-back is set once under the handle's lock. Made and destroyed
// by the pool together with its client. Lifetime: the pool releases a handle at its close once
// the close was reported through the call-back or the application closed it itself. Without a
// call-back only a server-side handle is released at its close (its application sets the
// call-back in IIndirPoolSink::OnAccept, on the dispatcher); a client-side handle lost before its
// call-back was set is kept until SetCallback has attached it (the dispatcher's next tick then
// tells and releases it) or until Close; SetCallback touches nothing of it after attaching.
class CIndirConnect : public IIndirConnect, public CPooled<CIndirConnect, 5> {
public:
    explicit CIndirConnect(CIndirClient* client) : m_client(client) {}

    void Close() override;
    bool SendMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4) override;
    bool SetCallback(IIndirCallback* callback) override;
    std::string GetPeerAddressText() override;
    uint32_t GetPeerAddress() override;
    void SetReconnect(bool reconnect) override;

private:
    CIndirClient* const m_client;
    IIndirCallback* m_callback = nullptr;
    CCritSec m_lock;
    bool m_callbackSet = false;
};
