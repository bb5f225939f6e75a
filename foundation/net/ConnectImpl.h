// The connection object behind IConnect: an outgoing, accepted or listening socket and its I/O.
#pragma once

#include "Connect.h"
#include "PacketList.h"
#include "foundation/base/CritSec.h"
#include "foundation/base/FreeList.h"

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CDispatcher;
class IConnectSink;

// Thread contract: the IConnect operations are safe from any thread; the manager's operations
// come from owner threads or the dispatcher under the manager's lock; the completion handlers
// run on the pool's dispatcher thread (or the thread stopping the pool, once it has ended). All of them take m_lock
// (recursive) for every change of the socket, the status and the send side; the dispatcher reads the status without it.
// The sink, the held packets and the reassembly buffer belong to the dispatcher thread (or to Stop after that thread
// has ended); sink calls are made without m_lock. Lock order: manager -> this connection -> a listener's lock ->
// dispatcher queue. A close packet is queued under m_lock when the last outstanding operation has completed, so whoever
// takes m_lock after receiving it knows that no handler can touch the object again. Sends are written directly under
// m_lock as far as the socket takes them (the socket is in non-blocking mode); only the rest waits for a posted send.
class CConnect : public IConnect, public CPooled<CConnect, 1> {
public:
    enum Kind : int32_t { kAccepted = 1, kOutgoing = 2, kListener = 3 };

    // The socket, acceptor and timer belong to the context (the pool dispatcher's).
    explicit CConnect(asio::io_context& context);
    ~CConnect() override = default;

    // Manager side.
    // The blocking connect of the calling thread, bounded by timeoutMs and by cancel.
    bool Connect(CDispatcher* dispatcher, const char* host, int32_t port, int32_t sendSize, int32_t recvSize,
                 const std::atomic<bool>& cancel, uint32_t timeoutMs);
    // A connected outgoing object becomes live: status 2 and its first receive.
    void Attach();
    bool Listen(CDispatcher* dispatcher, const char* address, uint16_t port, int32_t recvSize, int32_t sendSize);
    bool WaitForAccepted(CDispatcher* dispatcher, CConnect* listener);
    void ResetAndClose();
    // Stop: closes the socket and the acceptor and cancels the timer; nothing is posted again.
    void Shutdown();
    // True when no completion handler can still reach the object.
    bool IsIdle();
    int32_t GetKind() const { return m_kind; }
    bool IsListening();
    int32_t GetListenPort();

    // Dispatcher side.
    void OnMsg(CPacket* packet);
    // A received packet of length bytes has been handled: reading resumes once the dispatcher
    // has caught up.
    void OnPacketHandled(int32_t length);
    void ApplyCallback(IConnectSink* sink);
    bool NotifyClosing(bool active);

    // IConnect.
    void Close() override;
    bool Send(const uint8_t* bytes, int32_t length) override;
    void SetCallback(IConnectSink* sink) override;
    std::string GetPeerAddressText() override;
    uint32_t GetPeerAddress() override;

private:
    static constexpr int32_t kBufferSize = 4096;
    // Unsent bytes one connection may hold beyond its send buffer: a peer that stops reading
    // cannot grow the process without end. A send past it closes the connection.
    static constexpr size_t kMaxQueuedBytes = 4u << 20;
    // Room for one frame of the largest length the 16-bit header can state, plus one packet.
    static constexpr size_t kReassemblyCapacity = 36 * 1024;
    // Received bytes one connection may have waiting for the dispatcher: past it the socket is
    // not read (the peer's sends wait in the network) until half of them are handled, so a
    // flooding peer cannot grow the queue, nor push a later message far behind.
    static constexpr int64_t kMaxUnhandledBytes = 64 * 1024;
    static constexpr int kFlushMs = 5000;
    static constexpr int kAcceptBackoffMs = 100;

    bool PostAccept();
    void OnAccepted(const asio::error_code& error, asio::ip::tcp::socket peer);
    void PostReceive();
    void OnReceived(const asio::error_code& error, size_t bytes);
    void QueueSendBytes(const uint8_t* bytes, int32_t length);
    void FillSendBuffer();
    void DropSent(size_t bytes);
    bool ModifySend();
    void OnSent(const asio::error_code& error, size_t bytes);
    bool HasUnsentBytes() const;
    void FinishActiveClose();
    void OnTimer(const asio::error_code& error);
    void ModifyClose();
    void CloseSocket();
    void CheckClosed();
    void Consume(const uint8_t* bytes, int32_t length);
    void CloseOnOverflow();

    CDispatcher* m_dispatcher = nullptr;
    int32_t m_kind = 0;
    asio::ip::tcp::socket m_socket;
    asio::ip::tcp::acceptor m_acceptor;
    asio::steady_timer m_timer;  // the flush deadline of an active close, or an accept back-off

    // The dispatcher's.
    IConnectSink* m_sink = nullptr;
    CPacketList m_held;
    std::vector<uint8_t> m_reassembly;
    bool m_broken = false;  // the stream overflowed the reassembly buffer: the rest is dropped

    CCritSec m_lock;
    // Written under m_lock; the dispatcher reads the two without it.
    std::atomic<int32_t> m_status{0};  // 0 closed, 1 connected with sink, 2 connected awaiting the sink, 3 listening
    std::atomic<bool> m_activeClose{false};  // IConnect::Close was called
    bool m_open = false;  // live since connect or accept; its one close is still to be queued
    bool m_stopped = false;  // the pool stops: post nothing more
    bool m_timerArmed = false;
    CConnect* m_listener = nullptr;  // for an accepting object: whose acceptor it waits on
    bool m_acceptPosted = false;
    int32_t m_outstanding = 0;  // posted receives, sends and timers not yet completed
    CPacketList m_sendPackets;
    size_t m_queuedBytes = 0;  // the bytes of m_sendPackets
    uint16_t m_sendLength = 0;
    bool m_sendPosted = false;
    bool m_recvPosted = false;
    std::atomic<int64_t> m_unhandledBytes{0};  // received and queued, not yet handled
    std::atomic<bool> m_recvPaused{false};  // set under m_lock, before the packets that made it so are queued
    std::string m_peerText;
    uint32_t m_peerAddress = 0;
    int32_t m_listenPort = 0;
    // Last, so that a connection waiting for its accept or its first bytes has its buffers'
    // pages untouched (a pool makes its accept places at start).
    uint8_t m_sendBuffer[kBufferSize];
    uint8_t m_recvBuffer[kBufferSize];
};
