// The novice-card dialog's way to the lobby server (message 25170) and to the card shop's page.
#pragma once

#include <cstdint>
#include <string>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the novice-card dialog. Called on the UI thread.
// Each send returns false for a null record and true otherwise, also when the link is missing and nothing is sent.
class INoviceCardSink {
public:
    virtual bool Send25170(const TextRecord* record) = 0;
    // Opens the web address in the system's browser, or in the lobby's web-page dialog on a
    // system without one.
    virtual void OpenWebPage(const std::string& address) = 0;

protected:
    ~INoviceCardSink() = default;
};
