// The general lobby request (message 25040) of the login object and the bank.
#pragma once

#include <cstdint>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the login object and the bank. Called on the UI thread.
// Each send returns false for a null record and true otherwise, also when the link is missing and nothing is sent.
class ILobbyRequestSink {
public:
    // Kept as the last lobby request; type 12 is marked pending (even without a lobby link).
    virtual bool SendLobbyRequest(const LobbyRequest25040* record) = 0;

protected:
    ~ILobbyRequestSink() = default;
};
