// The login object's way to the lobby server: the login request and the connection.
#pragma once

#include <cstdint>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the login object. Called on the UI thread.
class ILoginSink {
public:
    // Keeps the player's name and digest and the record for the lobby client; always false.
    virtual bool SendLoginRequest(const char* text, const LoginRequest* record) = 0;
    // "host:port": resolves the host for the system facts and connects the lobby link.
    virtual bool ConnectAuthServer(const char* address, int32_t flag) = 0;

protected:
    ~ILoginSink() = default;
};
