// The bank's way to the lobby server: messages 25090 and 25100.
#pragma once

#include <cstdint>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the bank script object and the bank pages. Called on the UI thread.
// Each send returns false for a null record and true otherwise, also when the link is missing and nothing is sent.
class IBankSink {
public:
    virtual bool Send25090(const LobbyRequest25090* record) = 0;
    virtual bool Send25100(const LobbyRecord25100* record) = 0;

protected:
    ~IBankSink() = default;
};
