// The pool owner's call-backs: ticks, idle time, accepted connections and closes.
#pragma once

#include <cstdint>

class IConnect;

// Implemented by the pool's owner. Called on the pool's dispatcher thread only, one call at a
// time, never after the pool's Stop has returned.
class IConnectPoolSink {
public:
    virtual ~IConnectPoolSink() = default;
    // While true the dispatcher handles no packet (it idles 1 ms per turn).
    virtual bool IsPaused() { return false; }
    // Once per change of GetTickSeconds().
    virtual void OnTick() {}
    // How many of the coming ticks would only count (the owner's work falls due later): the
    // dispatcher, idle, may sleep through them and give them, one after the other, when it
    // wakes. Asked on the dispatcher thread before each idle wait.
    virtual uint32_t QuietTicks() { return 0; }
    // The queue is empty. The base serves the pool's sockets, sleeping until a packet is queued,
    // the next tick is due or the pool stops; an override calls it.
    virtual void OnIdle();
    // A connection was accepted on the pool's listener.
    virtual void OnAccept(IConnect* connect) = 0;
    // A connection without a sink closed; active is true only when our side closed it.
    virtual void OnClose(IConnect* connect, bool active) = 0;
};
