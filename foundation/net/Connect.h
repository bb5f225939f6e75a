// The layer above's handle on one TCP connection of a connection pool.
#pragma once

#include <cstdint>
#include <string>

class IConnectSink;

// Made and owned by the pool; the holder never deletes it. Safe from any thread: every
// operation takes the connection's lock. The handle stays valid until the close has been
// delivered (IConnectSink::OnClosing or IConnectPoolSink::OnClose) and that call returned.
class IConnect {
public:
    // Stops further sends at once; the bytes already accepted are sent, then the socket closes
    // and exactly one close with active = true follows. When the peer's close came first it
    // does nothing: that close, passive, is the one that follows.
    virtual void Close() = 0;
    // Queues the bytes as one unit (never interleaved with another Send); false for a null
    // pointer, a length below 1, or a connection that is closed or closing.
    virtual bool Send(const uint8_t* bytes, int32_t length) = 0;
    // Installs the sink; it takes effect on the dispatcher thread, which calls OnAttach and then
    // replays the bytes received so far.
    virtual void SetCallback(IConnectSink* sink) = 0;
    // Dotted IPv4 text of the peer ("0.0.0.0" when it cannot be read).
    virtual std::string GetPeerAddressText() = 0;
    // The peer's IPv4 address in network byte order, 0 when it cannot be read.
    virtual uint32_t GetPeerAddress() = 0;

protected:
    virtual ~IConnect() = default;
};
