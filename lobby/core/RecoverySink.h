// The password-recovery dialog's way to the lobby server: message 25160.
#pragma once

#include <cstdint>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the login object for the password-recovery dialog. Called on the UI thread.
// Each send returns false for a null record and true otherwise, also when the link is missing and nothing is sent.
class IRecoverySink {
public:
    virtual bool Send25160(const QuestionRecord* record) = 0;

protected:
    ~IRecoverySink() = default;
};
