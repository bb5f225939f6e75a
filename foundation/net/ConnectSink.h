// The layer above's call-backs for one connection.
#pragma once

#include <cstdint>

// Implemented by the layer above. Called on the pool's dispatcher thread only, one call at a
// time, never after the pool's Stop has returned.
class IConnectSink {
public:
    virtual ~IConnectSink() = default;
    // The sink was installed; bytes received before this call follow it.
    virtual void OnAttach() = 0;
    // The connection closed; active is true only when our side called IConnect::Close.
    // Called once per connection, after its last data.
    virtual void OnClosing(bool active) = 0;
    // Unconsumed received bytes, oldest first; returns how many were consumed (0 or less keeps
    // them all until more arrive).
    virtual int32_t OnReceive(const uint8_t* bytes, int32_t length) = 0;
};
