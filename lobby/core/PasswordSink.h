// The password pages' way to the lobby server: message 25080.
#pragma once

#include <cstdint>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the personal centre's and the bank's pages. Called on the UI thread.
// Each send returns false for a null record and true otherwise, also when the link is missing and nothing is sent.
class IPasswordSink {
public:
    virtual bool Send25080(const LobbyRequest25080* record) = 0;

protected:
    ~IPasswordSink() = default;
};
