// The application's side of an encrypted connection: connect, close and message call-backs.
#pragma once

#include <cstdint>

// Implemented by the server clients. Called on the owning pool's dispatcher thread only,
// one call at a time.
class IIndirCallback {
public:
    virtual ~IIndirCallback() = default;
    // The handshake has finished; always called with true.
    virtual void OnConnect(bool connected) = 0;
    // active: our side closed; reconnect: the connection is queued for reconnection.
    virtual bool OnClose(bool active, bool reconnect) = 0;
    // One application message; id and length are the header's int16 fields widened with their
    // sign. Returning false closes the connection.
    virtual bool OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4) = 0;
};
