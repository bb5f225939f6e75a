// One encrypted connection: the handshake, frames in and out, the policy answer and closing.
#pragma once

#include "StreamCipher.h"
#include "foundation/base/CritSec.h"
#include "foundation/base/FreeList.h"
#include "foundation/net/ConnectSink.h"

#include <atomic>
#include <cstdint>
#include <string>

class CIndirPool;
class IConnect;
class IIndirCallback;

// Thread contract: the IConnectSink calls come on the pool's dispatcher thread only; SendMsg,
// Close, Attach and the peer and reconnect operations may come from any thread. Lock A guards
// the connection pointer, the reconnect and closing flags and every use of the cipher (sending,
// decrypting and key changes alike); lock B is held while a received chunk is parsed.
// Lock order: pool map -> pool queue -> lock A; lock B -> pool queue -> lock A.
class CIndirClient : public IConnectSink, public CPooled<CIndirClient, 5> {
public:
    static constexpr int kMaxBody = 4084;
    static constexpr int kKeyBudget = 180;
    // An accepted connection (anyone on the machine may open one) that has not finished its key
    // exchange within five seconds is closed, so idle ones never hold the places of real clients.
    static constexpr int kAcceptedKeyBudget = 4;
    // Version and key requests a server-side connection answers; one more closes it (a peer
    // asks once of each; a flood of them would only fill the log and the send queue).
    static constexpr int kMaxHandshakeRequests = 8;

    CIndirClient(CIndirPool* pool, IConnect* connection, bool serverSide, bool reconnect, const char* address,
                 int32_t port);
    ~CIndirClient() override;

    // Application side.
    // Touches nothing of the client after leaving lock A: a client lost before it was attached
    // may be released by the dispatcher from then on.
    void Attach(IIndirCallback* callback);
    bool SendMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4);
    void Close();
    std::string GetPeerAddressText();
    uint32_t GetPeerAddress();
    void SetReconnect(bool reconnect);
    bool KeyDone() const { return m_keyDone.load(); }

    // IConnectSink.
    void OnAttach() override;
    void OnClosing(bool active) override;
    int32_t OnReceive(const uint8_t* bytes, int32_t length) override;

    // Pool side.
    // The connection closed; viaPool: it was reported to the pool because the client never
    // became its sink.
    void OnConnectionLost(bool active, bool viaPool);
    // Under the map lock, for the pool's search of a closed connection.
    bool HasConnection(IConnect* connection);
    // A reconnect pass's new connection; under the pool's queue lock. False (nothing taken)
    // when the application closed the client meanwhile.
    bool TakeConnection(IConnect* connection);
    // Stop: the connection is about to be released by the network pool.
    void DropConnection();
    bool IsServerSide() const { return m_serverSide; }
    // Marks the client closing when it has no connection; true when the application is to be
    // told and the client released (also for one lost before its call-back was set).
    bool MarkClosingWithoutConnection();
    // On the dispatcher: a client-side client that lost its connection before the application
    // set its call-back is told now that the call-back exists; true when it was (and released).
    bool ReportLostIfAttached();
    // Lost before the application set its call-back, and waiting for it.
    bool IsLostUnattached();
    // Closed by the application while it had no connection, and not told yet.
    bool IsCloseUndelivered();
    // On the dispatcher: tells the application of its close without a connection and releases
    // the client; false when there was none to tell.
    bool DeliverCloseIfDue();
    const std::string& Address() const { return m_address; }
    int32_t Port() const { return m_port; }
    std::atomic<int32_t>& KeyBudget() { return m_keyBudget; }
    // Server side: takes and clears the alive flag of the current heartbeat window.
    bool TakeAlive() { return m_alive.exchange(false); }

private:
    void OnRecvVersion(const uint8_t* body, int length);
    void OnRecvReqKey(const uint8_t* body, int length);
    void OnRecvRespKey(const uint8_t* body, int length);
    void OnRecvCheckAct(const uint8_t* body, int length);
    bool AnswerPolicy(const uint8_t* bytes, int32_t length);
    // Decrypts one received body under lock A; false when the cipher failed.
    bool DecryptBody(const uint8_t* input, uint8_t* output, int length);
    void Deliver(int id, const uint8_t* body, int length, const int32_t* header, bool* stop);
    // Tells the application its link ended for good (OnClose with reconnect false) and releases
    // the client and its handle.
    void TellClosedAndRelease(bool active);

    IConnect* m_connection;  // lock A
    std::atomic<IIndirCallback*> m_callback{nullptr};
    CIndirPool* const m_pool;
    const bool m_serverSide;
    std::atomic<bool> m_keyDone{false};
    std::atomic<bool> m_closeRequested{false};  // Close was called on the current connection
    CCritSec m_lockA;
    CCritSec m_lockB;
    CStreamCipher* m_protocol = nullptr;  // lock A; made when the application sets its call-back
    std::atomic<bool> m_alive{true};
    bool m_reconnect;  // lock A
    bool m_closing = false;  // lock A: the client is being released; nothing may attach to it
    bool m_lostUnattached = false;  // lock A: lost before Attach; kept so its handle stays valid
    // Lock A: closed by the application while waiting for reconnection; the dispatcher tells it,
    // so that its calls never run beside the dispatcher's own (a loss being told as it closed).
    bool m_closeUndelivered = false;
    const std::string m_address;  // kept whole: host names of 20 characters and more reconnect too
    const int32_t m_port;
    std::atomic<int32_t> m_keyBudget;
    bool m_policyPending = true;  // lock B
    int m_handshakeRequests = 0;  // lock B
    // Lock B, server side: counts one version or key request; false (and the connection closing)
    // past the limit.
    bool CountHandshakeRequest();
};
