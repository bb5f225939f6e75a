// The application's handle on one encrypted connection.
#pragma once

#include <cstdint>
#include <string>

class IIndirCallback;

// Made by the encrypted pool. Safe from any thread. The pool releases it at its final close, so
// it is not used after IIndirCallback::OnClose (reconnect false) nor, when the link was already
// lost, after Close. A handle whose link was lost before SetCallback is kept until SetCallback
// (the loss is then reported) or Close.
class IIndirConnect {
public:
    // The largest body one message may carry.
    static constexpr int kMaxBody = 4084;

    virtual ~IIndirConnect() = default;
    virtual void Close() = 0;
    // Refused (false) above kMaxBody bytes, without a connection, or before the handshake ended.
    virtual bool SendMsg(int id, const uint8_t* body, int length, int32_t h1 = 0, int32_t h2 = 0, int32_t h3 = 0,
                         int32_t h4 = 0) = 0;
    // False when a call-back was set before. Nothing is delivered before this call.
    virtual bool SetCallback(IIndirCallback* callback) = 0;
    virtual std::string GetPeerAddressText() = 0;
    virtual uint32_t GetPeerAddress() = 0;
    virtual void SetReconnect(bool reconnect) = 0;
};
