// The personal centre's way to the servers: nickname, signature and message 25200.
#pragma once

#include <cstdint>

#include "common/protocol/LobbyRecords.h"

// Implemented by the main window; given to the personal centre's pages. Called on the UI thread.
// Each send returns false for a null record and true otherwise, also when the link is missing and nothing is sent.
class IPersonalInfoSink {
public:
    virtual bool Send25060(const LobbyRequest25060* record) = 0;
    virtual bool Send25201(const TextRecord* record) = 0;
    // On the room's game link when it is connected, else on the lobby link.
    virtual bool Send25200(const LobbyRequest25200* record) = 0;

protected:
    ~IPersonalInfoSink() = default;
};
