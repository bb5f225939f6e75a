// A pool of TCP connections whose call-backs all run on one "dispatcher" thread; its entry points.
#pragma once

#include <cstdint>

class IConnect;
class IConnectPoolSink;

// Operations are safe from any thread except the dispatcher itself; all but the denied set
// serialise on the library's process-wide lock. Connect blocks the calling thread for the TCP
// connect (bounded by the connect time-out) without holding any lock the dispatcher needs.
class IConnectPool {
public:
    // As a listen port: listen on a port the system picks (read it with GetListenPort).
    static constexpr int32_t kAnyPort = 0x10000;
    // The default listen address: this machine only.
    static constexpr const char* kLoopback = "127.0.0.1";

    virtual ~IConnectPool() = default;
    // Accepted once, before Start, with a non-null sink; ignored otherwise.
    virtual void SetCallback(IConnectPoolSink* sink) = 0;
    // Starts the dispatcher and, for a listen port of 1 or more, a listener on the dotted
    // listenAddress with acceptCount accept places (0..20000). outgoingLimit caps the connections
    // Connect may hold at once. False in the wrong state or when the port cannot be listened on
    // (the dispatcher then keeps running and a later Start may succeed).
    virtual bool Start(int32_t listenPort, int32_t acceptCount, int32_t outgoingLimit,
                       const char* listenAddress = kLoopback) = 0;
    // Connections accepted from exactly this peer address text are closed at once; null is ignored.
    virtual void AddDeniedAddress(const char* text) = 0;
    // Null empties the set.
    virtual void RemoveDeniedAddress(const char* text) = 0;
    // Delivers the closes already queued (for at most a second), stops the dispatcher and ends
    // every connection; no call-back comes after it returns. Never from the dispatcher thread.
    virtual void Stop() = 0;
    // An outgoing connection to a dotted address or host name; null on failure, beyond the
    // outgoing limit or before Start.
    virtual IConnect* Connect(const char* host, int32_t port) = 0;
    // The port the listener is bound to; 0 without a listener.
    virtual int32_t GetListenPort() = 0;
    // The dispatcher, if it sleeps, wakes and asks the owner again how many ticks it may sleep
    // through (the owner's work changed without a packet). Safe from any thread.
    virtual void WakeDispatcher() = 0;
};

// A new pool (never null on this platform; null is kept in the contract for callers).
IConnectPool* CreateConnectPool();

// Destroys a pool made by CreateConnectPool, stopping it first when it runs.
void ReleaseConnectPool(IConnectPool* pool);

// The time-out of IConnectPool::Connect for every pool of the process; 20000 ms unless changed.
void SetConnectTimeout(uint32_t ms);
