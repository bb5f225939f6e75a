// The registration dialog's way to the lobby server: message 25050.
#pragma once

#include <cstdint>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the login object for the registration dialog. Called on the UI thread.
// Each send returns false for a null record and true otherwise, also when the link is missing and nothing is sent.
class IRegisterSink {
public:
    // Kept as the last registration and marked pending before it is sent.
    virtual bool Send25050(const LobbyRequest25050* record) = 0;

protected:
    ~IRegisterSink() = default;
};
