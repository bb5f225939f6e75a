// The owner's call-backs of a pipe channel.
#pragma once

#include <cstdint>

class CPipeChannel;

// Called on the pipe port's worker thread only. Implementations only post the event on to
// their UI thread (CMsgDispatcher); they must never wait for the UI thread.
class IPipeChannelSink {
public:
    // One data body has arrived; the bytes are valid during the call only.
    virtual void OnMessage(CPipeChannel* channel, const uint8_t* body, uint32_t length) = 0;
    // The peer's hello has arrived; the process id is the one the socket vouches for.
    virtual void OnHello(CPipeChannel* channel, uint32_t peerProcessId) = 0;
    // A read or write failed or the peer went away; error is the errno value, 0 when the peer
    // closed cleanly. May come more than once for one broken link.
    virtual void OnClose(CPipeChannel* channel, int error) = 0;

protected:
    ~IPipeChannelSink() = default;
};
