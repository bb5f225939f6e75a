// The application's call-backs of an encrypted pool: pause, tick and accepted connections.
#pragma once

class IIndirConnect;

// Implemented by the application. Called on the pool's dispatcher thread only, one call at a
// time, never after IIndirPool::Stop has returned.
class IIndirPoolSink {
public:
    virtual ~IIndirPoolSink() = default;
    // While true the pool handles no network event.
    virtual bool IsPaused() { return false; }
    // Once per change of the tick seconds, before the pool's own timer work.
    virtual void OnTick() {}
    // False when OnTick does nothing: the pool's dispatcher may then sleep through seconds in
    // which the pool has no timer work either, and give their ticks when it wakes.
    virtual bool HasTickWork() { return true; }
    // A connection was accepted; the application sets its call-back on the handle, or the
    // connection is closed when its handshake budget runs out.
    virtual void OnAccept(IIndirConnect* connect) = 0;
};
