// One end of the pipe link between the lobby and the updater.
#pragma once

#include "PipeChannelSink.h"
#include "PipeMessage.h"

#include "foundation/base/CritSec.h"
#include "platform/ipc/LocalPipeListener.h"

#include <asio/local/stream_protocol.hpp>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

constexpr int PIPE_MODE_SERVER = 0;
constexpr int PIPE_MODE_CLIENT = 1;

// The link is a local stream socket in the user's runtime folder, named after the channel.
// A server serves one client at a time and only while it holds the pipe's lock file; a client
// or server whose peer runs as another user is refused.
//
// Threads: the owner's UI thread calls every public operation; the pipe port's worker runs all
// I/O and the sink call-backs. m_lock guards the send queue and the write state; m_sinkLock
// guards the sink and is held during each call-back, so once Close has returned no call-back
// runs or will run. I/O handlers keep the channel alive while they are outstanding, so Release
// never frees a channel under the worker. The owner's waits sleep until the worker wakes them.
class CPipeChannel : public std::enable_shared_from_this<CPipeChannel> {
public:
    ~CPipeChannel();
    CPipeChannel(const CPipeChannel&) = delete;
    CPipeChannel& operator=(const CPipeChannel&) = delete;

    // Begins I/O on the port; false when the pipe could not be opened, the port does not run,
    // or the channel was started or closed before. A server then waits for its client.
    bool Start();
    bool IsServer() const { return m_mode == PIPE_MODE_SERVER; }
    // Ends all I/O, closes the pipe (a server gives up its name) and frees queued messages.
    void Close();
    void SetSink(IPipeChannelSink* sink);
    bool IsHelloReceived() const { return m_helloReceived.load(); }
    // Waits at most timeoutMs for the peer's hello; true as soon as it is in.
    bool WaitForHello(uint32_t timeoutMs);
    // A client's server process, from the socket's credentials when it connected; 0 when not
    // connected, and always for a server (it learns its client's in the sink's OnHello).
    uint32_t ServerProcessId() const { return m_mode == PIPE_MODE_CLIENT ? m_peerPid : 0; }
    // Queues one data message with the bytes as its body; see Send.
    bool SendData(const void* data, uint32_t length);
    // Waits at most timeoutMs until every queued message has been written; true when none is
    // left. Returns at once when the pipe is not open or has no peer yet.
    bool WaitUntilSent(uint32_t timeoutMs);
    // Closes the channel and lets it go; it must not be used afterwards.
    void Release();
    // Takes the message and queues it; messages go out whole, one at a time, in queue order,
    // the hello first. False when the pipe is not open (the message stays queued until Close).
    bool Send(CPipeMessage* message);

private:
    friend CPipeChannel* CreatePipeChannel(const char* channelName, IPipeChannelSink* sink, int mode);
    CPipeChannel(const std::string& channelName, IPipeChannelSink* sink, int mode);

    void OpenServer(const std::string& channelName);
    void OpenClient(const std::string& channelName);
    bool QueueHello();

    // Worker side.
    void BeginAccept();
    void OnAccepted(const std::error_code& error);
    void BeginRead();
    void OnRead(const std::error_code& error, size_t bytes);
    bool Receive(size_t bytes);
    size_t Parse(const uint8_t* data, size_t size);
    void Deliver(const uint8_t* message);
    void BeginWrite();  // under m_lock
    void OnWritten(const std::error_code& error, size_t bytes);
    void ReportClose(int error);
    void Teardown();
    // Wakes the owner's waits (WaitUntilSent, WaitForHello) to look again; called after any
    // change they look at, with m_lock not held.
    void WakeWaiters();
    // Waits at most timeoutMs until done() (called under m_waitLock) is true; done()'s value.
    template <class Done> bool WaitFor(uint32_t timeoutMs, Done done);

    const int m_mode;
    std::shared_ptr<CPipeChannel> m_self;  // the owner's reference, dropped by Release

    std::recursive_mutex m_sinkLock;
    IPipeChannelSink* m_sink;  // guarded by m_sinkLock
    std::atomic<bool> m_closed{false};

    CCritSec m_lock;
    std::deque<CPipeMessage*> m_queue;  // owned; the front one is being written
    bool m_open = false;  // the pipe is open
    bool m_started = false;
    bool m_writable = false;  // a client has started, or a server's client is there
    bool m_writePending = false;

    std::atomic<bool> m_helloReceived{false};

    // The owner's waits sleep here until the worker reports progress; taken before m_lock.
    std::mutex m_waitLock;
    std::condition_variable m_progress;

    // Touched by the worker only, once the channel is started.
    CLocalPipeListener m_listener;
    asio::local::stream_protocol::acceptor m_acceptor;
    asio::local::stream_protocol::socket m_socket;
    uint32_t m_peerPid = 0;  // from the socket's credentials
    uint8_t m_readBuffer[8192];
    std::string m_remainder;  // received bytes that do not make a whole message yet
};

// Makes a channel (mode PIPE_MODE_SERVER or PIPE_MODE_CLIENT) and opens its pipe at once;
// a pipe that cannot be opened leaves the channel unopened and its Start fails. Null only when
// memory runs out. The caller ends the channel with Close and Release. UI thread.
CPipeChannel* CreatePipeChannel(const char* channelName, IPipeChannelSink* sink, int mode);
