// The encrypted pool an application creates to speak the hall's protocol, and its entry point.
#pragma once

#include <cstdint>

class IIndirConnect;
class IIndirPoolSink;

// Safe from any thread except the pool's dispatcher (its call-backs must not call Start, Stop
// or Connect). Connect blocks the calling thread for the length of the TCP connect.
class IIndirPool {
public:
    // As a listen port: a port the system picks (read it with GetListenPort).
    static constexpr int32_t kAnyPort = 0x10000;
    static constexpr const char* kLoopback = "127.0.0.1";

    // Releases the network pool and every connection without calling the application.
    virtual ~IIndirPool() = default;
    // The application's sink and the interval, in seconds, between reconnect passes.
    virtual void SetSink(IIndirPoolSink* sink, int32_t reconnectSeconds) = 0;
    // Port 0: no listener. The listener binds listenAddress (this machine only by default).
    virtual bool Start(int32_t listenPort, int32_t acceptCount, int32_t outgoingLimit,
                       const char* listenAddress = kLoopback) = 0;
    virtual void AddDeniedAddress(const char* text) = 0;
    // Null empties the set.
    virtual void RemoveDeniedAddress(const char* text) = 0;
    // Ends every connection and the reconnect thread (a reconnect connect in progress is cut
    // short); no call-back comes after it returns.
    // Clients that waited for reconnection stay without a connection until the destructor.
    virtual void Stop() = 0;
    // A client-side connection; null for an empty address or a failed connect without reconnect.
    // With reconnect, a failed connect still gives a handle that the reconnect passes connect.
    virtual IIndirConnect* Connect(const char* address, int32_t port, bool reconnect) = 0;
    // The port the listener is bound to; 0 without a listener.
    virtual int32_t GetListenPort() = 0;
};

// A new pool keyed with the deployment settings; null when they are missing (the reason goes
// to standard error, never the values) or the network library cannot start.
IIndirPool* CreateIndirPool();
