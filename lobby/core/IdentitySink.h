// The identity page's way to the lobby server: message 25070.
#pragma once

#include <cstdint>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the personal centre's pages. Called on the UI thread.
// Each send returns false for a null record and true otherwise, also when the link is missing and nothing is sent.
class IIdentitySink {
public:
    virtual bool Send25070(const IdentityInfo* record) = 0;

protected:
    ~IIdentitySink() = default;
};
