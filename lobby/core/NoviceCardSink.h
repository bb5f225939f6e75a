// The novice-card dialog's way to the lobby server: message 25170.
#pragma once

#include <cstdint>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the novice-card dialog. Called on the UI thread.
// Each send returns false for a null record and true otherwise, also when the link is missing and nothing is sent.
class INoviceCardSink {
public:
    virtual bool Send25170(const TextRecord* record) = 0;

protected:
    ~INoviceCardSink() = default;
};
