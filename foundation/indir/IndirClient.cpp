// One encrypted connection: the handshake, frames in and out, the policy answer and closing.
#include "IndirClient.h"

#include "IndirCallback.h"
#include "IndirFrameHeader.h"
#include "IndirMsgId.h"
#include "IndirPoolImpl.h"
#include "foundation/base/Diagnostics.h"
#include "foundation/base/Log.h"
#include "foundation/net/Connect.h"

#include <cstring>

namespace {

constexpr char kPolicyRequest[] = "<policy-file-request/>";
constexpr int kPolicyRequestLength = 22;
constexpr char kPolicyAnswer[] =
    "<?xml version=\"1.0\"?>\n<cross-domain-policy>\n<allow-access-from domain=\"*\" to-ports=\"*\"/>\n"
    "</cross-domain-policy>";
constexpr int kHeaderSize = static_cast<int>(sizeof(IndirFrameHeader));
// A received body may be as long as the 16-bit length can state.
constexpr int kMaxReceivedBody = 32767;

}  // namespace

CIndirClient::CIndirClient(CIndirPool* pool, IConnect* connection, bool serverSide, bool reconnect, const char* address,
                           int32_t port)
    : m_connection(connection), m_pool(pool), m_serverSide(serverSide), m_reconnect(reconnect),
      m_address(address ? address : ""), m_port(port), m_keyBudget(serverSide ? kAcceptedKeyBudget : kKeyBudget)
{}

CIndirClient::~CIndirClient()
{
    delete m_protocol;
}

void CIndirClient::Attach(IIndirCallback* callback)
{
    m_callback.store(callback);
    CAutoLock a(m_lockA);
    if (!m_protocol)
        m_protocol = new CStreamCipher(m_pool->DefaultKey());
    if (m_connection)
        m_connection->SetCallback(this);
}

bool CIndirClient::SendMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    if (length < 0 || length > kMaxBody || (length > 0 && !body)) {
        Diagnose("ERROR: CIndirClient::SendMsg encrypt failed\n");
        return false;
    }
    uint8_t frame[kHeaderSize + kMaxBody];
    IndirFrameHeader header{static_cast<int16_t>(length), static_cast<int16_t>(id), h1, h2, h3, h4};
    std::memcpy(frame, &header, sizeof(header));
    // Encrypting and handing over under lock A: a key change can never fall between the two.
    CAutoLock a(m_lockA);
    if (!m_protocol || !m_connection || m_pool->IsStopping())
        return false;
    if (!m_protocol->Encrypt(body, frame + kHeaderSize, length, m_pool->Iv(), 0)) {
        Diagnose("ERROR: CIndirClient::SendMsg encrypt failed\n");
        return false;
    }
    return m_connection->Send(frame, length + kHeaderSize);
}

void CIndirClient::Close()
{
    {
        CAutoLock a(m_lockA);
        if (m_connection) {
            m_closeRequested = true;
            m_connection->Close();  // the rest follows in OnClosing
            return;
        }
    }
    // Waiting for reconnection (or left without a connection by Stop).
    if (!MarkClosingWithoutConnection())
        return;
    if (!m_pool->IsStopping()) {
        // The dispatcher may be telling the application of the loss right now (a blocking
        // hand-off to the caller's thread, say): a tick after the client has left the reconnect
        // queue tells of the close and releases the client, one call after the other. Nothing of
        // the client is touched once it is out of the queue.
        {
            CAutoLock a(m_lockA);
            m_closeUndelivered = true;
        }
        m_pool->ForgetReconnect(this);
        return;
    }
    if (IIndirCallback* callback = m_callback.load()) {
        try {
            callback->OnClose(true, false);
        } catch (...) {}
    }
    if (m_pool->ForgetReconnect(this))
        m_pool->Release(this);
}

bool CIndirClient::IsCloseUndelivered()
{
    CAutoLock a(m_lockA);
    return m_closeUndelivered;
}

bool CIndirClient::DeliverCloseIfDue()
{
    {
        CAutoLock a(m_lockA);
        if (!m_closeUndelivered)
            return false;
        m_closeUndelivered = false;
    }
    TellClosedAndRelease(true);
    return true;
}

void CIndirClient::TellClosedAndRelease(bool active)
{
    if (IIndirCallback* callback = m_callback.load()) {
        try {
            callback->OnClose(active, false);
        } catch (...) {}
    }
    m_pool->Release(this);
}

bool CIndirClient::MarkClosingWithoutConnection()
{
    CAutoLock q(m_pool->QueueLock());
    CAutoLock a(m_lockA);
    if (m_connection) {
        m_closeRequested = true;
        m_connection->Close();
        return false;
    }
    if (m_closing) {
        // Lost before its call-back was set and not reported yet: this close is the handle's
        // last use, so the client ends here.
        if (!m_lostUnattached)
            return false;
        m_lostUnattached = false;
        return true;
    }
    m_closing = true;
    return true;
}

bool CIndirClient::ReportLostIfAttached()
{
    {
        CAutoLock a(m_lockA);
        if (!m_lostUnattached || !m_protocol)
            return false;
        m_lostUnattached = false;
    }
    TellClosedAndRelease(false);
    return true;
}

bool CIndirClient::IsLostUnattached()
{
    CAutoLock a(m_lockA);
    return m_lostUnattached;
}

std::string CIndirClient::GetPeerAddressText()
{
    CAutoLock a(m_lockA);
    return m_connection ? m_connection->GetPeerAddressText() : std::string();
}

uint32_t CIndirClient::GetPeerAddress()
{
    CAutoLock a(m_lockA);
    return m_connection ? m_connection->GetPeerAddress() : 0;
}

void CIndirClient::SetReconnect(bool reconnect)
{
    CAutoLock a(m_lockA);
    m_reconnect = reconnect;
}

bool CIndirClient::HasConnection(IConnect* connection)
{
    CAutoLock a(m_lockA);
    return m_connection == connection;
}

bool CIndirClient::TakeConnection(IConnect* connection)
{
    CAutoLock a(m_lockA);
    if (m_closing)
        return false;
    m_connection = connection;
    m_keyBudget = kKeyBudget;
    // Without a cipher the application has not set its call-back yet; doing so installs the sink.
    if (m_protocol)
        m_connection->SetCallback(this);
    return true;
}

void CIndirClient::DropConnection()
{
    CAutoLock a(m_lockA);
    m_connection = nullptr;
    m_keyDone = false;
}

void CIndirClient::OnAttach()
{
    if (m_serverSide || m_pool->IsStopping())
        return;
    int32_t version = 1;
    if (!SendMsg(IndirMsgVersion, reinterpret_cast<const uint8_t*>(&version), 4, 0, 0, 0, 0)) {
        Log(LOG_ERROR, "发送加密版本不成功, Close连接");
        Close();
    }
}

void CIndirClient::OnClosing(bool active)
{
    OnConnectionLost(active, false);
}

void CIndirClient::OnConnectionLost(bool active, bool viaPool)
{
    if (m_pool->IsStopping()) {
        DropConnection();
        return;
    }
    bool reconnect;
    bool unattached = false;
    IIndirCallback* callback;
    {
        CAutoLock q(m_pool->QueueLock());
        CAutoLock a(m_lockA);
        m_connection = nullptr;
        m_keyDone = false;
        // The pool began to stop since the look above (it sets the flag under the queue lock):
        // the client is left as the stop leaves it, with no cipher call and no word to the
        // application.
        if (m_pool->IsStopping())
            return;
        // A close the application asked for ends the client even when the peer's close came
        // first: it must not be connected again behind the application's back.
        reconnect = m_reconnect && !m_serverSide && !active && !m_closing && !m_closeRequested;
        if (reconnect) {
            if (m_protocol)
                m_protocol->ResetToDefault();
            m_pool->QueueReconnectLocked(this);
        } else {
            m_closing = true;
            // The application may be about to set its call-back on the handle Connect just
            // returned: keep the client until then instead of releasing the handle under it.
            unattached = !m_serverSide && !m_protocol;
            m_lostUnattached = unattached;
        }
        // Once queued, the client may be closed and released by the application at any moment:
        // nothing of it is touched after this block on that path.
        callback = m_callback.load();
    }
    if (!callback && viaPool)
        Diagnose(reconnect ? "INFO: CIndirPool::OnClose reconnect encryclient->m_callback == NULL\n"
                           : "INFO: CIndirPool::OnClose no reconnect encryclient->m_callback == NULL\n");
    if (unattached)
        return;
    if (callback) {
        try {
            callback->OnClose(reconnect ? false : active, reconnect);
        } catch (...) {}
    }
    if (!reconnect)
        m_pool->Release(this);
}

int32_t CIndirClient::OnReceive(const uint8_t* bytes, int32_t length)
{
    // Bytes still buffered after a close was asked for reach nobody, as the network layer's own.
    if (m_pool->IsStopping() || m_closeRequested)
        return length;
    CAutoLock b(m_lockB);
    if (m_policyPending) {
        m_policyPending = false;
        if (AnswerPolicy(bytes, length))
            return kPolicyRequestLength + 1;
    }
    int32_t consumed = 0;
    uint8_t plain[kMaxReceivedBody];
    while (length - consumed >= kHeaderSize) {
        IndirFrameHeader header;
        std::memcpy(&header, bytes + consumed, sizeof(header));
        if (header.length < 0) {
            // Never complete: resynchronising on what follows would read garbage.
            DiagnoseFormat("ERROR: CIndirClient::OnMsg negative body length %d, closing\n", header.length);
            Close();
            return length;
        }
        if (length - consumed < kHeaderSize + header.length)
            break;
        if (!DecryptBody(bytes + consumed + kHeaderSize, plain, header.length)) {
            if (m_pool->IsStopping())
                return length;  // the stop came first: nothing was decrypted
            // What follows is no better: the frame is dropped and the connection ended.
            Diagnose("ERROR: CIndirClient::OnMsg decrypt failed, closing\n");
            Close();
            return length;
        }
        consumed += kHeaderSize + header.length;
        const int32_t values[4] = {header.h1, header.h2, header.h3, header.h4};
        bool stop = false;
        Deliver(header.id, plain, header.length, values, &stop);
        if (stop || m_closeRequested)
            break;
    }
    return consumed;
}

bool CIndirClient::AnswerPolicy(const uint8_t* bytes, int32_t length)
{
    if (length < kPolicyRequestLength || std::memcmp(bytes, kPolicyRequest, kPolicyRequestLength) != 0)
        return false;
    CAutoLock a(m_lockA);
    if (!m_connection)
        return false;
    m_connection->Send(reinterpret_cast<const uint8_t*>(kPolicyAnswer), sizeof(kPolicyAnswer));
    return true;
}

bool CIndirClient::DecryptBody(const uint8_t* input, uint8_t* output, int length)
{
    CAutoLock a(m_lockA);
    if (m_pool->IsStopping())
        return false;
    if (m_protocol)
        return m_protocol->Decrypt(input, output, length, m_pool->Iv(), 0);
    std::memcpy(output, input, static_cast<size_t>(length));
    return true;
}

void CIndirClient::Deliver(int id, const uint8_t* body, int length, const int32_t* header, bool* stop)
{
    struct Handler {
        void (CIndirClient::*run)(const uint8_t*, int);
        const char* failure;
    };
    static const Handler kHandlers[4] = {
        {&CIndirClient::OnRecvVersion, "CIndirClient::OnMsg OnRecvVersion catch"},
        {&CIndirClient::OnRecvReqKey, "CIndirClient::OnMsg OnRecvReqKey catch"},
        {&CIndirClient::OnRecvRespKey, "CIndirClient::OnMsg OnRecvRespKey catch"},
        {&CIndirClient::OnRecvCheckAct, "CIndirClient::OnMsg OnRecvCheckAct catch"},
    };
    if (id >= IndirMsgVersion && id <= IndirMsgCheckAct) {
        const Handler& handler = kHandlers[id - IndirMsgVersion];
        try {
            (this->*handler.run)(body, length);
        } catch (...) {
            Log(LOG_DEBUG, handler.failure);
        }
        return;
    }
    IIndirCallback* callback = m_callback.load();
    if (!callback || !m_keyDone)
        return;
    bool keep = true;
    try {
        keep = callback->OnMsg(id, body, length, header[0], header[1], header[2], header[3]);
    } catch (...) {
        LogFormat(LOG_DEBUG, "CIndirClient::OnMsg m_callback->OnMsg catch, pid=%d", id);
    }
    if (!keep) {
        Log(LOG_ERROR, "m_callback->OnMsg return false, Close连接");
        Close();
        *stop = true;
    }
}

void CIndirClient::OnRecvVersion(const uint8_t* body, int length)
{
    if (length < 4) {
        Diagnose("ERROR: CIndirClient::OnRecvVersion catch\n");
        return;
    }
    int32_t version;
    std::memcpy(&version, body, 4);
    if (m_serverSide) {
        if (!CountHandshakeRequest())
            return;
        Diagnose("INFO: Server SendVersion\n");
        int32_t one = 1;
        if (!SendMsg(IndirMsgVersion, reinterpret_cast<const uint8_t*>(&one), 4, 0, 0, 0, 0))
            Log(LOG_ERROR, "CIndirClient::OnRecvVersion send version packet");
        return;
    }
    if (version != 1) {
        Log(LOG_ERROR, "CIndirClient::OnRecvVersion client receive different version, Close连接");
        Close();
        return;
    }
    Diagnose("INFO: Client GetReqKey\n");
    if (!SendMsg(IndirMsgReqKey, nullptr, 0, 0, 0, 0, 0))
        Diagnose("ERROR: CIndirClient::OnRecvVersion get reqkey packet\n");
}

void CIndirClient::OnRecvReqKey(const uint8_t*, int)
{
    if (!m_serverSide) {
        Diagnose("ERROR: CIndirClient::OnRecvReqKey client receive request key\n");
        return;
    }
    if (!CountHandshakeRequest())
        return;
    Diagnose("INFO: Server Receive Client get reqkey\n");
    {
        CAutoLock a(m_lockA);
        if (m_pool->IsStopping())
            return;
        if (!m_protocol) {
            Diagnose("ERROR: CIndirClient::OnRecvReqKey m_protocol = NULL\n");
            return;
        }
        uint8_t record[1 + CStreamCipher::kMaxKeyLength];
        int length = m_protocol->MakeKey(record + 1);
        record[0] = static_cast<uint8_t>(length);
        // The key travels under the default key; the new key holds from the next frame on.
        m_protocol->ResetToDefault();
        if (!SendMsg(IndirMsgRespKey, record, 1 + length, 0, 0, 0, 0))
            Diagnose("ERROR: CIndirClient::OnRecvReqKey send respkey packet\n");
        m_protocol->SetKey(record + 1, length);
        std::memset(record, 0, sizeof(record));
    }
    if (IIndirCallback* callback = m_callback.load()) {
        m_keyDone = true;
        callback->OnConnect(true);
    }
}

bool CIndirClient::CountHandshakeRequest()
{
    if (++m_handshakeRequests <= kMaxHandshakeRequests)
        return true;
    if (m_handshakeRequests == kMaxHandshakeRequests + 1) {
        LogFormat(LOG_ERROR, "CIndirClient peer %s asked for more than %d handshakes, closing",
                  GetPeerAddressText().c_str(), kMaxHandshakeRequests);
        Close();
    }
    return false;
}

void CIndirClient::OnRecvRespKey(const uint8_t* body, int length)
{
    if (m_serverSide)
        return;
    if (length < 1 || body[0] > CStreamCipher::kMaxKeyLength || length < 1 + body[0]) {
        Diagnose("ERROR: CIndirClient::OnRecvRespKey catch\n");
        return;
    }
    {
        CAutoLock a(m_lockA);
        if (m_pool->IsStopping())
            return;
        if (!m_protocol) {
            Diagnose("ERROR: CIndirClient::OnRecvRespKey m_protocol = NULL\n");
            return;
        }
        Diagnose("INFO: Client Receive reqkey\n");
        m_protocol->SetKey(body + 1, body[0]);  // another length stays on the default key
    }
    if (IIndirCallback* callback = m_callback.load()) {
        m_keyDone = true;
        callback->OnConnect(true);
    }
}

void CIndirClient::OnRecvCheckAct(const uint8_t*, int length)
{
    if (length < 2) {
        Diagnose("ERROR: CIndirClient::OnRecvCheckAct catch\n");
        return;
    }
    if (m_serverSide)
        m_alive = true;
    else
        Diagnose("ERROR: CIndirClient::OnRecvCheckAct client recv heart\n");
}
