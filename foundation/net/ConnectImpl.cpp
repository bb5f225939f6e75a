// The connection object behind IConnect: an outgoing, accepted or listening socket and its I/O.
#include "ConnectImpl.h"

#include "ConnectSink.h"
#include "Dispatcher.h"
#include "foundation/base/Diagnostics.h"
#include "foundation/base/Log.h"
#include "foundation/base/SocketPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// The console reads UTF-8: the Chinese texts of the diagnostics are UTF-8 literals, not GBK ones.
template <typename... Args> void DiagnoseUtf8(const char8_t* format, Args... args)
{
    DiagnoseFormat(reinterpret_cast<const char*>(format), args...);
}

// The IPv4 address of a dotted text or, failing that, the first one a host-name lookup gives.
// Returns 0 or an error number.
int ResolveHost(const char* host, in_addr* out)
{
    if (inet_pton(AF_INET, host, out) == 1)
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
        return EHOSTUNREACH;
    *out = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);
    return 0;
}

// Waits in short slices for a non-blocking connect to finish; 0 or an error number.
int WaitConnected(int fd, const std::atomic<bool>& cancel, uint32_t timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (cancel.load())
            return ECANCELED;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return ETIMEDOUT;
        pollfd pfd{fd, POLLOUT, 0};
        int ready = poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left.count(), 100)));
        if (ready < 0 && errno != EINTR)
            return errno;
        if (ready > 0) {
            int error = 0;
            socklen_t size = sizeof(error);
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                return errno;
            return error;
        }
    }
}

// Opens a TCP socket for asio that is close-on-exec from its making on (asio's own open is not),
// so that no program the process starts inherits it.
template <typename Socket> void OpenCloseOnExec(Socket& socket, asio::error_code& error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        error = asio::error_code(errno, asio::error::get_system_category());
        return;
    }
    socket.assign(asio::ip::tcp::v4(), fd, error);
    if (error)
        ::close(fd);
}

// Sets one option; false when the system refused it.
template <typename Socket, typename Option> bool SetOption(Socket& socket, const Option& option)
{
    asio::error_code error;
    socket.set_option(option, error);
    return !error;
}

// No delay and the two buffer sizes; a refused option is reported under who and not fatal.
template <typename Socket> void SetSocketOptions(Socket& socket, int32_t recvSize, int32_t sendSize, const char* who)
{
    if (!SetOption(socket, asio::ip::tcp::no_delay(true)))
        DiagnoseFormat("Error: %s setnodelay failed\n", who);
    if (!SetOption(socket, asio::socket_base::receive_buffer_size(recvSize)))
        DiagnoseFormat("Error: %s setrecvbuffer failed\n", who);
    if (!SetOption(socket, asio::socket_base::send_buffer_size(sendSize)))
        DiagnoseFormat("Error: %s setsendbuffer failed\n", who);
}

}  // namespace

CConnect::CConnect(asio::io_context& context) : m_socket(context), m_acceptor(context), m_timer(context) {}

bool CConnect::Connect(CDispatcher* dispatcher, const char* host, int32_t port, int32_t sendSize, int32_t recvSize,
                       const std::atomic<bool>& cancel, uint32_t timeoutMs)
{
    CAutoLock lock(m_lock);
    m_dispatcher = dispatcher;
    m_kind = kOutgoing;
    if (m_socket.is_open())
        return false;
    asio::error_code error;
    OpenCloseOnExec(m_socket, error);
    if (error) {
        DiagnoseUtf8(u8"Error: CConnect::Connect socket创建失败 err=%d\n", error.value());
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    int failure = ResolveHost(host, &address.sin_addr);

    SetSocketOptions(m_socket, recvSize, sendSize, "CConnect::Connect");

    if (!failure) {
        int fd = m_socket.native_handle();
        m_socket.native_non_blocking(true, error);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            failure = errno == EINPROGRESS ? WaitConnected(fd, cancel, timeoutMs) : errno;
    }
    if (failure) {
        // A server that is not there is no fault of ours: the caller retries or reports it.
        DiagnoseUtf8(u8"Warning: CConnect::Connect socket连接失败 err=%d\n", failure);
        m_socket.close(error);
        return false;
    }
    return true;
}

void CConnect::Attach()
{
    CAutoLock lock(m_lock);
    asio::error_code ignored;
    m_socket.non_blocking(true, ignored);  // direct writes must never wait under the lock
    m_status = 2;
    m_open = true;
    m_outstanding = 0;
    m_sendPosted = m_recvPosted = false;
    m_unhandledBytes = 0;
    m_recvPaused = false;
    PostReceive();
}

bool CConnect::Listen(CDispatcher* dispatcher, const char* address, uint16_t port, int32_t recvSize, int32_t sendSize)
{
    CAutoLock lock(m_lock);
    m_dispatcher = dispatcher;
    m_kind = kListener;
    if (m_acceptor.is_open())
        return false;
    asio::error_code error;
    OpenCloseOnExec(m_acceptor, error);
    if (error) {
        DiagnoseUtf8(u8"Error: CConnect::Listen socket创建失败 err=%d\n", error.value());
        return false;
    }
    SetSocketOptions(m_acceptor, recvSize, sendSize, "CConnect::Listen");
    // Address reuse goes before the bind here, or it does not apply to the bind.
    if (!SetOption(m_acceptor, asio::socket_base::reuse_address(true)))
        Diagnose("Error: CConnect::Listen setreuseport failed\n");

    asio::ip::address_v4 host = asio::ip::make_address_v4(address ? address : "0.0.0.0", error);
    if (!error)
        m_acceptor.bind(asio::ip::tcp::endpoint(host, port), error);
    if (error) {
        // A port in use is what a caller looking for a free port expects.
        if (error == asio::error::address_in_use)
            DiagnoseUtf8(u8"Info: CConnect::Listen socket绑定失败 err=%d\n", error.value());
        else
            DiagnoseUtf8(u8"Error: CConnect::Listen socket绑定失败 err=%d\n", error.value());
        m_acceptor.close(error);
        return false;
    }
    m_acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        DiagnoseUtf8(u8"Error: CConnect::Listen socket监听失败 err=%d\n", error.value());
        m_acceptor.close(error);
        return false;
    }
    m_listenPort = m_acceptor.local_endpoint(error).port();
    m_status = 3;
    m_outstanding = 0;
    return true;
}

bool CConnect::WaitForAccepted(CDispatcher* dispatcher, CConnect* listener)
{
    CAutoLock lock(m_lock);
    m_dispatcher = dispatcher;
    m_kind = kAccepted;
    m_outstanding = 0;
    m_sendPosted = m_recvPosted = false;
    m_unhandledBytes = 0;
    m_recvPaused = false;
    if (m_socket.is_open() || !listener)
        return false;
    m_listener = listener;
    return PostAccept();
}

// Under m_lock. The listener's lock guards its acceptor against a concurrent stop.
bool CConnect::PostAccept()
{
    if (m_stopped || !m_listener)
        return false;
    CAutoLock listenerLock(m_listener->m_lock);
    if (!m_listener->m_acceptor.is_open())
        return false;
    // The new socket belongs to this object's context (the pool's).
    m_listener->m_acceptor.async_accept(
        m_socket.get_executor(),
        [this](const asio::error_code& error, asio::ip::tcp::socket peer) { OnAccepted(error, std::move(peer)); });
    m_acceptPosted = true;
    return true;
}

void CConnect::OnAccepted(const asio::error_code& error, asio::ip::tcp::socket peer)
{
    CAutoLock lock(m_lock);
    m_acceptPosted = false;
    if (error == asio::error::operation_aborted || m_stopped)
        return;
    if (error) {
        // The place is kept: accept again, after a pause when the process is out of descriptors.
        DiagnoseUtf8(u8"Error: CConnect::WaitForAccepted 出现异常，错误代码 err = %d\n", error.value());
        bool exhausted = error.value() == EMFILE || error.value() == ENFILE || error.value() == ENOBUFS ||
            error.value() == ENOMEM;
        if (!exhausted) {
            PostAccept();
            return;
        }
        m_timer.expires_after(std::chrono::milliseconds(kAcceptBackoffMs));
        m_timer.async_wait([this](const asio::error_code& e) { OnTimer(e); });
        m_timerArmed = true;
        ++m_outstanding;
        return;
    }
    m_socket = std::move(peer);
    // asio accepts with accept(2), without close-on-exec: the flag goes on before anything else.
    // (The programs the process starts close every descriptor above 2 as well.)
    fcntl(m_socket.native_handle(), F_SETFD, FD_CLOEXEC);
    asio::error_code ignored;
    m_socket.non_blocking(true, ignored);  // direct writes must never wait under the lock
    if (!SetOption(m_socket, asio::ip::tcp::no_delay(true)))
        Diagnose("Error: CConnect::WaitForAccepted setnodelay failed\n");
    m_status = 2;
    m_open = true;
    m_outstanding = 0;
    m_sendPosted = m_recvPosted = false;
    m_unhandledBytes = 0;
    m_recvPaused = false;
    asio::ip::tcp::endpoint remote = m_socket.remote_endpoint(ignored);
    m_peerText = ignored ? "0.0.0.0" : remote.address().to_v4().to_string();
    m_peerAddress = ignored ? 0 : htonl(remote.address().to_v4().to_uint());
    if (m_dispatcher->IsDenied(m_peerText)) {
        ModifyClose();  // the owner hears only the close
        CheckClosed();
        return;
    }
    m_dispatcher->Enqueue(new CPacket(this, PT_ACCEPT));
    PostReceive();
}

// Under m_lock: one 4096-byte receive while the connection is live.
void CConnect::PostReceive()
{
    if (m_status == 0 || m_stopped || m_recvPosted)
        return;
    m_socket.async_read_some(asio::buffer(m_recvBuffer, kBufferSize),
                             [this](const asio::error_code& error, size_t bytes) { OnReceived(error, bytes); });
    m_recvPosted = true;
    ++m_outstanding;
}

void CConnect::OnReceived(const asio::error_code& error, size_t bytes)
{
    CAutoLock lock(m_lock);
    --m_outstanding;
    m_recvPosted = false;
    if (!error && bytes > 0) {
        if (m_status != 0) {
            CPacketList packets;
            for (size_t offset = 0; offset < bytes; offset += CPacket::kDataSize) {
                CPacket* packet = new CPacket(this, PT_DATA);
                packet->length = static_cast<int32_t>(std::min<size_t>(CPacket::kDataSize, bytes - offset));
                std::memcpy(packet->data, m_recvBuffer + offset, packet->length);
                packets.Append(packet);
            }
            const auto received = static_cast<int64_t>(bytes);
            const bool readOn = m_unhandledBytes.fetch_add(received) + received < kMaxUnhandledBytes;
            if (!readOn)
                m_recvPaused = true;
            // Queued under the lock, which the next receive's handler needs before it can queue,
            // so packets keep the order of the stream (the dispatcher reads the status without
            // the lock).
            m_dispatcher->EnqueueList(packets);
            if (readOn)
                PostReceive();
        }
    } else if (!(m_activeClose && error == asio::error::eof)) {
        // The peer closed or the link failed. Only an end of stream during our own close
        // leaves the socket open, so that the bytes still being sent reach the peer.
        ModifyClose();
    }
    CheckClosed();
}

// Under m_lock: into the send buffer while it is free and nothing waits, the rest in packets.
void CConnect::QueueSendBytes(const uint8_t* bytes, int32_t length)
{
    if (!m_sendPosted && m_sendPackets.IsEmpty()) {
        int32_t room = std::min(length, kBufferSize - m_sendLength);
        std::memcpy(m_sendBuffer + m_sendLength, bytes, room);
        m_sendLength = static_cast<uint16_t>(m_sendLength + room);
        bytes += room;
        length -= room;
    }
    while (length > 0) {
        CPacket* packet = new CPacket(this, PT_DATA);
        packet->length = std::min(length, CPacket::kDataSize);
        std::memcpy(packet->data, bytes, packet->length);
        m_sendPackets.Append(packet);
        m_queuedBytes += static_cast<size_t>(packet->length);
        bytes += packet->length;
        length -= packet->length;
    }
}

// Under m_lock: whole waiting packets move into the send buffer while they fit.
void CConnect::FillSendBuffer()
{
    while (CPacket* packet = m_sendPackets.First()) {
        if (packet->length > kBufferSize - m_sendLength)
            break;
        std::memcpy(m_sendBuffer + m_sendLength, packet->data, packet->length);
        m_sendLength = static_cast<uint16_t>(m_sendLength + packet->length);
        m_queuedBytes -= static_cast<size_t>(packet->length);
        delete m_sendPackets.PopFront();
    }
}

// Under m_lock: the sent bytes leave the front of the send buffer (a partial send keeps the rest).
void CConnect::DropSent(size_t bytes)
{
    m_sendLength = static_cast<uint16_t>(m_sendLength - bytes);
    std::memmove(m_sendBuffer, m_sendBuffer + bytes, m_sendLength);
}

// Under m_lock, when no send is in flight: writes what the socket takes at once (no completion
// has to wait for the dispatcher then) and posts one send for the rest. False when the
// connection cannot send any more.
bool CConnect::ModifySend()
{
    if (m_status == 0 && !m_activeClose)
        return false;
    if (m_sendPosted)
        return true;
    for (;;) {
        FillSendBuffer();
        if (m_sendLength == 0)
            return true;
        if (!m_socket.is_open())
            return false;
        asio::error_code error;
        size_t sent = m_socket.write_some(asio::buffer(m_sendBuffer, m_sendLength), error);
        if (error == asio::error::would_block || error == asio::error::try_again)
            break;
        if (error) {
            DiagnoseUtf8(u8"Error: CConnect::ModifySend WSASend出现异常2，错误代码 err = %d\n", error.value());
            return false;
        }
        DropSent(sent);
    }
    m_socket.async_write_some(asio::buffer(m_sendBuffer, m_sendLength),
                              [this](const asio::error_code& error, size_t bytes) { OnSent(error, bytes); });
    m_sendPosted = true;
    ++m_outstanding;
    return true;
}

void CConnect::OnSent(const asio::error_code& error, size_t bytes)
{
    CAutoLock lock(m_lock);
    --m_outstanding;
    m_sendPosted = false;
    if (error) {
        m_sendLength = 0;
        m_sendPackets.Clear();
        m_queuedBytes = 0;
        ModifyClose();
    } else {
        DropSent(bytes);
        if (!ModifySend())
            ModifyClose();
    }
    if (m_activeClose && !HasUnsentBytes())
        FinishActiveClose();
    CheckClosed();
}

bool CConnect::HasUnsentBytes() const
{
    return m_sendPosted || m_sendLength > 0 || !m_sendPackets.IsEmpty();
}

bool CConnect::Send(const uint8_t* bytes, int32_t length)
{
    CAutoLock lock(m_lock);  // even for refused input: orders this call before a later release
    if (!bytes || length < 1)
        return false;
    if (m_status == 0) {
        Diagnose("Warning: CConnect::Send send message at invalid m_status\n");
        return false;
    }
    if (m_status == 3) {
        DiagnoseFormat("Warning: CConnect::Send send message at unknow m_status=%d\n", m_status.load());
        return false;
    }
    if (m_queuedBytes + static_cast<size_t>(length) > kMaxQueuedBytes) {
        LogFormat(LOG_ERROR, "CConnect::Send peer %s reads nothing, over %zu bytes wait unsent, closing",
                  m_peerText.c_str(), kMaxQueuedBytes);
        m_sendPackets.Clear();
        m_queuedBytes = 0;
        ModifyClose();
        CheckClosed();
        return false;
    }
    // One lock hold from the first byte to the last: sends of other threads cannot interleave.
    QueueSendBytes(bytes, length);
    if (!ModifySend()) {
        ModifyClose();
        CheckClosed();
    }
    return true;
}

void CConnect::SetCallback(IConnectSink* sink)
{
    CAutoLock lock(m_lock);
    if (m_status == 0) {
        Diagnose("Warning: CConnect::SetCallback at socket invalid time\n");
        return;
    }
    CPacket* packet = new CPacket(this, PT_SETCALLBACK);
    packet->callback = sink;
    m_dispatcher->Enqueue(packet);
}

// Sends nothing more after this call; the bytes already accepted go out within kFlushMs, then
// the socket closes and the one close of the connection says active.
void CConnect::Close()
{
    CAutoLock lock(m_lock);
    if (m_status == 0)
        return;
    m_status = 0;
    m_activeClose = true;
    if (HasUnsentBytes() && ModifySend() && HasUnsentBytes()) {
        m_timer.expires_after(std::chrono::milliseconds(kFlushMs));
        m_timer.async_wait([this](const asio::error_code& e) { OnTimer(e); });
        m_timerArmed = true;
        ++m_outstanding;
    } else {
        FinishActiveClose();
    }
    CheckClosed();
}

// Under m_lock: everything accepted was sent (or cannot be): end the socket and the deadline.
void CConnect::FinishActiveClose()
{
    asio::error_code ignored;
    if (m_socket.is_open())
        m_socket.shutdown(asio::socket_base::shutdown_both, ignored);
    CloseSocket();
    if (m_timerArmed)
        m_timer.cancel();
}

void CConnect::OnTimer(const asio::error_code& error)
{
    CAutoLock lock(m_lock);
    --m_outstanding;
    m_timerArmed = false;
    if (error != asio::error::operation_aborted && !m_stopped) {
        if (m_open)
            CloseSocket();  // the flush deadline passed: the rest is given up
        else
            PostAccept();  // the accept back-off ended
    }
    CheckClosed();
}

// Under m_lock: the passive close. No further operation is posted and the socket closes, which
// completes what is still outstanding; CheckClosed queues the close after the last of them.
void CConnect::ModifyClose()
{
    m_status = 0;
    CloseSocket();
}

void CConnect::CloseSocket()
{
    asio::error_code ignored;
    if (m_socket.is_open())
        m_socket.close(ignored);
}

// Under m_lock: the one close packet, after the last outstanding operation of a live connection.
void CConnect::CheckClosed()
{
    if (!m_open || m_status != 0 || m_outstanding != 0)
        return;
    m_open = false;
    m_dispatcher->Enqueue(new CPacket(this, m_activeClose ? PT_CLOSE_ACTIVE : PT_CLOSE_PASSIVE));
}

void CConnect::ResetAndClose()
{
    CAutoLock lock(m_lock);
    asio::error_code ignored;
    CloseSocket();
    if (m_acceptor.is_open())
        m_acceptor.close(ignored);
    m_sink = nullptr;
    m_held.Clear();
    m_reassembly.clear();
    m_broken = false;
    m_status = 0;
    m_open = m_activeClose = m_stopped = false;
    m_sendLength = 0;
    m_outstanding = 0;
    m_sendPosted = m_recvPosted = false;
    m_unhandledBytes = 0;
    m_recvPaused = false;
    m_peerText.clear();
    m_peerAddress = 0;
    m_sendPackets.Clear();
    m_queuedBytes = 0;
}

void CConnect::Shutdown()
{
    CAutoLock lock(m_lock);
    m_stopped = true;
    asio::error_code ignored;
    CloseSocket();
    if (m_acceptor.is_open())
        m_acceptor.close(ignored);
    if (m_timerArmed)
        m_timer.cancel();
}

bool CConnect::IsIdle()
{
    CAutoLock lock(m_lock);
    return m_outstanding == 0 && !m_acceptPosted;
}

bool CConnect::IsListening()
{
    CAutoLock lock(m_lock);
    return m_acceptor.is_open();
}

int32_t CConnect::GetListenPort()
{
    CAutoLock lock(m_lock);
    return m_acceptor.is_open() ? m_listenPort : 0;
}

void CConnect::OnMsg(CPacket* packet)
{
    // A close on another thread may come right after this look, with or without the lock.
    const int32_t status = m_status.load();
    const bool closedByUs = m_activeClose.load();
    if (status == 2) {
        CPacket* copy = new CPacket(this, PT_DATA);
        copy->length = packet->length;
        std::memcpy(copy->data, packet->data, packet->length);
        m_held.Append(copy);
        return;
    }
    // After our own close the bytes are dropped; bytes that came before the peer's close still
    // reach the sink, before its OnClosing.
    if (status == 0 && (closedByUs || !m_sink))
        return;
    Consume(packet->data, packet->length);
}

// Reading stopped while the queue was full; the packets queued with the stop are still ahead,
// so one of their handlings sees the flag.
void CConnect::OnPacketHandled(int32_t length)
{
    const int64_t left = m_unhandledBytes.fetch_sub(length) - length;
    if (left >= kMaxUnhandledBytes / 2 || !m_recvPaused.load())
        return;
    CAutoLock lock(m_lock);
    if (!m_recvPaused.load() || m_unhandledBytes.load() >= kMaxUnhandledBytes / 2)
        return;
    m_recvPaused = false;
    PostReceive();
}

void CConnect::Consume(const uint8_t* bytes, int32_t length)
{
    if (m_broken)
        return;
    if (m_reassembly.size() + length > kReassemblyCapacity) {
        DiagnoseFormat("Error: CConnect::OnMsg recv client errmsg, deal errmsglen=%d\n",
                       static_cast<int>(m_reassembly.size()));
        CloseOnOverflow();
        return;
    }
    if (!m_sink)
        return;
    m_reassembly.insert(m_reassembly.end(), bytes, bytes + length);
    size_t offset = 0;
    while (offset < m_reassembly.size()) {
        int32_t left = static_cast<int32_t>(m_reassembly.size() - offset);
        int32_t used = 0;
        try {
            used = m_sink->OnReceive(m_reassembly.data() + offset, left);
        } catch (...) {
            used = 0;
        }
        if (used <= 0)
            break;
        offset += std::min(used, left);
    }
    m_reassembly.erase(m_reassembly.begin(), m_reassembly.begin() + offset);
}

// The sink cannot make sense of the stream any more: drop what is buffered and close.
void CConnect::CloseOnOverflow()
{
    m_reassembly.clear();
    m_broken = true;
    CAutoLock lock(m_lock);
    if (m_status == 0)
        return;
    ModifyClose();
    CheckClosed();
}

void CConnect::ApplyCallback(IConnectSink* sink)
{
    {
        CAutoLock lock(m_lock);
        if (m_status == 2)
            m_status = 1;
    }
    m_sink = sink;
    if (sink)
        sink->OnAttach();
    while (CPacket* packet = m_held.PopFront()) {
        OnMsg(packet);
        delete packet;
    }
}

bool CConnect::NotifyClosing(bool active)
{
    if (!m_sink)
        return false;
    m_sink->OnClosing(active);
    return true;
}

std::string CConnect::GetPeerAddressText()
{
    CAutoLock lock(m_lock);
    if (m_peerText.empty() && m_socket.is_open())
        m_peerText = GetSocketPeerText(m_socket.native_handle());
    return m_peerText.empty() ? "0.0.0.0" : m_peerText;
}

uint32_t CConnect::GetPeerAddress()
{
    CAutoLock lock(m_lock);
    if (m_peerAddress == 0 && m_socket.is_open())
        m_peerAddress = GetSocketPeerAddress(m_socket.native_handle());
    return m_peerAddress;
}
