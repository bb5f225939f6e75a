// One end of the pipe link between the lobby and the updater.
#include "PipeChannel.h"

#include "PipeLock.h"
#include "PipePort.h"

#include "foundation/base/Log.h"
#include "platform/ipc/LocalPipeConnect.h"
#include "platform/ipc/PeerCredentials.h"

#include <asio/error.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

// Parse's answer for a header that announces more than the largest body.
constexpr size_t kTooLong = static_cast<size_t>(-1);

// The code OnClose reports: the errno value, 0 when the peer closed cleanly.
int ErrorOf(const std::error_code& error)
{
    // End of stream comes from asio's own error category, so its number is no errno value and must
    // not reach the sink as one.
    if (!error || error == asio::error::eof)
        return 0;
    return error.value();
}

}  // namespace

CPipeChannel* CreatePipeChannel(const char* channelName, IPipeChannelSink* sink, int mode)
{
    try {
        // The constructor is private, hence new rather than make_shared. m_self makes the channel
        // hold itself, so the plain pointer handed out stays valid until Release drops that
        // reference.
        auto channel = std::shared_ptr<CPipeChannel>(new CPipeChannel(channelName ? channelName : "", sink, mode));
        channel->m_self = channel;
        return channel.get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CPipeChannel::CPipeChannel(const std::string& channelName, IPipeChannelSink* sink, int mode)
    : m_mode(mode), m_sink(sink), m_acceptor(PipePortContext()), m_socket(PipePortContext())
{
    if (IsServer())
        OpenServer(channelName);
    else
        OpenClient(channelName);
    // Queued during construction, before a caller can Send, so the hello is at the front of the
    // queue. If it fails, Teardown leaves m_open false and Start refuses.
    if (m_open && !QueueHello()) {
        Log(LOG_ERROR, "pipe hello cannot be built");
        Teardown();
    }
}

CPipeChannel::~CPipeChannel()
{
    // After Release this Close returns at once, as m_closed is set. The loop then frees what Send
    // queued after Teardown had emptied the queue.
    Close();
    for (CPipeMessage* message : m_queue)
        delete message;
}

void CPipeChannel::OpenServer(const std::string& channelName)
{
    int error = 0;
    if (!m_listener.Open(channelName, &error)) {
        LogFormat(LOG_WARN, "pipe %s cannot be served: %s", channelName.c_str(), strerror(error));
        return;
    }
    std::error_code ignored;
    m_acceptor.assign(asio::local::stream_protocol(), m_listener.TakeSocket(), ignored);
    if (ignored) {
        m_listener.Close();
        return;
    }
    m_open = true;
}

void CPipeChannel::OpenClient(const std::string& channelName)
{
    int error = 0;
    PeerCredentials server;
    int fd = ConnectLocalPipe(channelName, &server, &error);
    if (fd < 0) {
        LogFormat(LOG_WARN, "pipe %s cannot be opened: %s", channelName.c_str(), strerror(error));
        return;
    }
    std::error_code failed;
    m_socket.assign(asio::local::stream_protocol(), fd, failed);
    if (failed) {
        // A failed assign leaves the descriptor with us, so it has to be closed by hand.
        close(fd);
        return;
    }
    m_peerPid = server.pid;
    m_open = true;
}

bool CPipeChannel::QueueHello()
{
    // The hello's body is our process id, 4 bytes, so it takes 20 bytes on the link.
    auto* hello = new (std::nothrow) CPipeMessage(PIPE_MESSAGE_ID, PIPE_KIND_HELLO, PIPE_VERSION);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    if (!hello || !hello->IsValid() || !hello->Append(&pid, sizeof(pid))) {
        delete hello;
        return false;
    }
    hello->StampSequence();
    CPipeLock lock(&m_lock);
    m_queue.push_back(hello);
    return true;
}

bool CPipeChannel::Start()
{
    {
        CPipeLock lock(&m_lock);
        if (!m_open || m_started || m_closed || !IsPipePortRunning())
            return false;
        // Set under the lock together with the test, so a second Start finds it and fails.
        m_started = true;
    }
    auto self = shared_from_this();
    if (IsServer()) {
        asio::post(PipePortContext(), [self] {
            // Close may come between the post and this handler, so m_closed is looked at again. A
            // server's m_writable stays false until OnAccepted; messages sent before that gather
            // in the queue.
            if (!self->m_closed)
                self->BeginAccept();
        });
        return true;
    }
    asio::post(PipePortContext(), [self] {
        if (self->m_closed)
            return;
        {
            CPipeLock lock(&self->m_lock);
            // From here Send may start writes itself. BeginWrite sends what was queued before
            // Start.
            self->m_writable = true;
            if (!self->m_writePending)
                self->BeginWrite();
        }
        self->BeginRead();
    });
    return true;
}

void CPipeChannel::SetSink(IPipeChannelSink* sink)
{
    // Waits for a call-back in progress, so the old sink is not called once this returns. The lock
    // is recursive because a call-back may itself call SetSink or Close on the worker.
    std::lock_guard<std::recursive_mutex> lock(m_sinkLock);
    m_sink = sink;
}

bool CPipeChannel::SendData(const void* data, uint32_t length)
{
    auto* message = new (std::nothrow) CPipeMessage(PIPE_MESSAGE_ID, PIPE_KIND_DATA, PIPE_VERSION);
    // A length of 0 is accepted and gives a message of the header alone.
    if (length > PIPE_MAX_BODY || !message || !message->IsValid() || !message->Append(data, length)) {
        delete message;
        return false;
    }
    message->StampSequence();
    return Send(message);
}

bool CPipeChannel::WaitUntilSent(uint32_t timeoutMs)
{
    bool sent = false;
    WaitFor(timeoutMs, [this, &sent] {
        CPipeLock lock(&m_lock);
        sent = m_queue.empty();
        // Also ends the wait when nothing can be written now: with two messages queued and no
        // client yet, the result is false at once. A message leaves the queue only after its write
        // has finished, so an empty queue means all were written to the socket.
        return sent || !m_open || !m_writable || m_closed;
    });
    return sent;
}

bool CPipeChannel::WaitForHello(uint32_t timeoutMs)
{
    return WaitFor(timeoutMs, [this] { return m_helloReceived.load(); });
}

template <class Done> bool CPipeChannel::WaitFor(uint32_t timeoutMs, Done done)
{
    std::unique_lock<std::mutex> lock(m_waitLock);
    // The condition is tested before the first sleep and after each wake, so a timeout of 0 is a
    // plain look and a spurious wake does no harm.
    return m_progress.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

void CPipeChannel::WakeWaiters()
{
    // Taking the lock orders this wake after a waiter's look or inside its sleep, never between.
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
    }
    m_progress.notify_all();
}

bool CPipeChannel::Send(CPipeMessage* message)
{
    if (!message)
        return false;
    CPipeLock lock(&m_lock);
    // The channel owns the message from here on, even when false is returned; the caller must not
    // delete it.
    m_queue.push_back(message);
    if (!m_open)
        return false;
    // No post is needed: without a peer, Start's handler or OnAccepted begins the writing; with a
    // write pending, OnWritten goes on to the next message.
    if (!m_writable || m_writePending)
        return true;
    // Set before the handler runs, so that another Send in the meantime does not start a second
    // write; two at once could mix their bytes on the stream.
    m_writePending = true;
    asio::post(PipePortContext(), [self = shared_from_this()] {
        if (self->m_closed)
            return;
        CPipeLock lock(&self->m_lock);
        self->BeginWrite();
    });
    return true;
}

void CPipeChannel::Close()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_sinkLock);
        m_helloReceived = false;
        if (m_closed)
            return;
        m_closed = true;  // no call-back from here on
    }
    WakeWaiters();
    // m_sinkLock must be free by now: the worker may be waiting for it in Deliver, and this call
    // waits for the worker.
    RunOnPipePort([this] { Teardown(); });
}

void CPipeChannel::Release()
{
    Close();
    auto last = std::move(m_self);  // frees the channel now, or when its last handler has run
}

void CPipeChannel::Teardown()
{
    {
        CPipeLock lock(&m_lock);
        // Cleared first, so that Send, BeginWrite and ReportClose already treat the pipe as gone
        // while the sockets close.
        m_open = false;
    }
    std::error_code ignored;
    m_acceptor.close(ignored);
    m_socket.close(ignored);  // outstanding handlers come back aborted and see m_closed
    m_listener.Close();
    {
        CPipeLock lock(&m_lock);
        // Only after the socket is closed, since a write in progress reads the front message's
        // bytes. OnWritten sees m_closed and leaves the queue alone.
        for (CPipeMessage* message : m_queue)
            delete message;
        m_queue.clear();
        m_writePending = false;
    }
    WakeWaiters();
    m_remainder.clear();
}

void CPipeChannel::BeginAccept()
{
    m_acceptor.async_accept(m_socket,
                            [self = shared_from_this()](const std::error_code& error) { self->OnAccepted(error); });
}

void CPipeChannel::OnAccepted(const std::error_code& error)
{
    if (m_closed)
        return;
    if (error) {
        LogFormat(LOG_WARN, "pipe accept failed: %s", error.message().c_str());
        ReportClose(ErrorOf(error));
        return;
    }
    // asio accepts without close-on-exec: no program started later may inherit the pipe.
    fcntl(m_socket.native_handle(), F_SETFD, FD_CLOEXEC);
    PeerCredentials peer;
    if (!ReadPeerCredentials(m_socket.native_handle(), &peer) || !IsPeerUserAccepted(peer.uid)) {
        LogFormat(LOG_WARN, "pipe client of user %u refused", peer.uid);
        std::error_code ignored;
        // The socket must be closed before BeginAccept uses it again, as asio does not accept into
        // an open one. The acceptor stays open, so a refused client does not end the server's
        // wait.
        m_socket.close(ignored);
        BeginAccept();
        return;
    }
    m_peerPid = peer.pid;
    std::error_code ignored;
    m_acceptor.close(ignored);  // one client: later ones are refused
    {
        CPipeLock lock(&m_lock);
        m_writable = true;
        if (!m_writePending)
            BeginWrite();
    }
    BeginRead();
}

void CPipeChannel::BeginRead()
{
    // One read is outstanding at a time: OnRead begins the next only after Receive has used up or
    // copied the buffer.
    m_socket.async_read_some(
        asio::buffer(m_readBuffer),
        [self = shared_from_this()](const std::error_code& error, size_t bytes) { self->OnRead(error, bytes); });
}

void CPipeChannel::OnRead(const std::error_code& error, size_t bytes)
{
    if (m_closed)
        return;
    if (error || bytes == 0) {
        ReportClose(ErrorOf(error));
        return;
    }
    if (!Receive(bytes)) {
        // An oversized message reaches the sink with code 0, as a clean close does; only the log
        // tells them apart.
        ReportClose(0);
        return;
    }
    if (!m_closed)
        BeginRead();
}

// Delivers every whole message and keeps the rest for the next read. With 116-byte messages, a
// full read of 8192 bytes gives 70 of them (8120 bytes) and leaves 72 in m_remainder; the next
// read brings the missing 44.
bool CPipeChannel::Receive(size_t bytes)
{
    // The remainder never holds more than one message: Parse refuses a longer header at once.
    size_t used;
    if (m_remainder.empty()) {
        // The usual case: whole messages straight from the read buffer, no copy.
        used = Parse(m_readBuffer, bytes);
        if (used != kTooLong)
            m_remainder.assign(reinterpret_cast<const char*>(m_readBuffer) + used, bytes - used);
    } else {
        m_remainder.append(reinterpret_cast<const char*>(m_readBuffer), bytes);
        used = Parse(reinterpret_cast<const uint8_t*>(m_remainder.data()), m_remainder.size());
        if (used != kTooLong)
            m_remainder.erase(0, used);
    }
    if (used == kTooLong) {
        LogFormat(LOG_WARN, "pipe peer announced a message longer than %u bytes", PIPE_MAX_BODY);
        std::string().swap(m_remainder);
        return false;
    }
    return true;
}

size_t CPipeChannel::Parse(const uint8_t* data, size_t size)
{
    size_t position = 0;
    // m_closed is tested before the data is touched: a call-back may have closed the channel, and
    // Teardown then clears m_remainder, which may be the bytes parsed here.
    while (!m_closed && size - position >= PIPE_HEADER_SIZE) {
        const uint64_t length = CPipeMessage::View(data + position).BodyLength();
        // Checked before waiting for the body, so a length of 65537 is refused as soon as its 16
        // header bytes are in.
        if (length > PIPE_MAX_BODY)
            return kTooLong;
        // The loop condition keeps this subtraction from wrapping. With 50 bytes and a body length
        // of 20, one message of 36 is delivered, the 14 bytes left are no full header, and 36 is
        // returned.
        if (length > size - position - PIPE_HEADER_SIZE)
            break;
        Deliver(data + position);
        position += PIPE_HEADER_SIZE + length;
    }
    return position;
}

void CPipeChannel::Deliver(const uint8_t* bytes)
{
    CPipeMessage message = CPipeMessage::View(bytes);
    const PipeMessageHeader header = message.Header();
    std::lock_guard<std::recursive_mutex> lock(m_sinkLock);
    // Tested under m_sinkLock, where Close sets it, so no call-back can begin after Close has.
    if (m_closed)
        return;
    if (header.id == PIPE_MESSAGE_ID && header.kind == PIPE_KIND_HELLO) {
        m_helloReceived = true;
        WakeWaiters();
        // The socket vouches for the peer's process; the id in the body is only its claim.
        if (m_sink)
            m_sink->OnHello(this, m_peerPid);
        return;
    }
    if (m_sink)
        m_sink->OnMessage(this, message.Body(), header.length);
}

void CPipeChannel::BeginWrite()
{
    if (m_queue.empty() || !m_open) {
        m_writePending = false;
        return;
    }
    m_writePending = true;
    // The message stays at the front until OnWritten, because asio reads its bytes without copying
    // them.
    const CPipeMessage* front = m_queue.front();
    asio::async_write(
        m_socket, asio::buffer(front->Data(), front->TotalSize()),
        [self = shared_from_this()](const std::error_code& error, size_t bytes) { self->OnWritten(error, bytes); });
}

void CPipeChannel::OnWritten(const std::error_code& error, size_t bytes)
{
    if (m_closed)
        return;
    {
        CPipeLock lock(&m_lock);
        m_writePending = false;
        if (!error && bytes > 0) {
            delete m_queue.front();
            m_queue.pop_front();
            BeginWrite();
        }
    }
    // Called after m_lock is released: a waiter takes m_waitLock first and m_lock second, and the
    // reverse order here could deadlock.
    WakeWaiters();
    if (error || bytes == 0)
        ReportClose(ErrorOf(error));
}

void CPipeChannel::ReportClose(int error)
{
    {
        // m_lock is let go before m_sinkLock is taken, since a call-back that calls Send or Close
        // takes them the other way round. The pipe stays open after the report until the owner
        // closes it.
        CPipeLock lock(&m_lock);
        if (!m_open)
            return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_sinkLock);
    if (!m_closed && m_sink)
        m_sink->OnClose(this, error);
}
