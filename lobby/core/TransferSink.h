// The bank transfer page's way to the lobby server: messages 25181 and 25182.
#pragma once

#include <cstdint>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the bank's transfer page. Called on the UI thread.
// Each send returns false for a null record and true otherwise, also when the link is missing and nothing is sent.
class ITransferSink {
public:
    virtual bool Send25181(const LobbyRequest25181* record) = 0;
    virtual bool Send25182(const LobbyRequest25182* record) = 0;

protected:
    ~ITransferSink() = default;
};
