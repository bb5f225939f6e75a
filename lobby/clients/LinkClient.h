// The base of every client of one encrypted connection: its handle, its log line and its release.
#pragma once

#include <cstdint>

#include "LinkProxy.h"
#include "foundation/indir/IndirCallback.h"

// Thread contract: the call-backs run on the pool's dispatcher thread; SetConnection runs on the
// thread that made the connection, before the client becomes its call-back; Release and
// GetConnection are safe from any thread (m_link's lock guards the handle and the release state).
class CLinkClient : public IIndirCallback {
public:
    void SetConnection(IIndirConnect* connect);
    // The client's guarded handle while it holds a connection; null otherwise.
    IIndirConnect* GetConnection();
    bool HasConnection() const { return m_link.IsAttached(); }

    // Frees the client. While a call-back may still come, the connection is closed and the client
    // is deleted once its final close has been delivered; while the final close is being
    // delivered, when its OnClose ends; otherwise at once. Plain delete is for clients that can
    // get no call-back any more (the pool stopped, or the final close came).
    void Release();

protected:
    // The first step of every OnClose. A close without reconnection is final: the pool frees the
    // handle, so the client forgets it. True when the client was released and is gone now.
    bool OnLinkClosed(bool reconnect);
    // The last step of every OnClose whose first step returned false: the client is gone
    // afterwards when a Release came while the final close was being delivered.
    void FinishLinkClose();

    // "<name>, pid = <id> len = <length> rfield1 = <h1,h2> rfield2 = <h3,h4>" at debug level, each
    // pair as one 64-bit number with the first value low.
    static void LogMsgHeader(const char* name, int id, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4);

    CLinkProxy m_link;

private:
    bool m_closing = false;  // the final close is being delivered; guarded by m_link's lock
    bool m_closed = false;  // the final close was delivered; guarded by m_link's lock
    bool m_released = false;  // Release waits for the final close
    bool m_inRelease = false;  // the final close arrived inside Release's own Close
};
