// The options dialog's way to bind the account to this machine: message 25140 through the main window.
#pragma once

#include <cstdint>

// The request: the signed-in player, the password digest kept since login, and this machine's
// network-card address (an empty one unbinds).
struct MachineLockRequest {
    int32_t numberid;
    int32_t areaid;
    char digest[33];
    char mac[19];
};

// Implemented by the main window. Called on the UI thread; false when there is no request.
class IMachineLockSink {
public:
    virtual bool MachineLockRequest(const ::MachineLockRequest* request) = 0;

protected:
    ~IMachineLockSink() = default;
};
