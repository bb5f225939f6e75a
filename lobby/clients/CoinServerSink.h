// The main window's call-backs for the coin server link.
#pragma once

#include <cstdint>

#include "foundation/util/RoomPlayer.h"

class CCoinServer;

// Called on the connection pool's dispatcher thread, one call at a time.
class ICoinServerSink {
public:
    virtual ~ICoinServerSink() = default;
    virtual void OnConnect(CCoinServer* client, bool connected) = 0;
    // Message 12.
    virtual void OnPlayerGameinfo(CCoinServer* client, int32_t areaid, int32_t numberid, PlayerGameInfo info) = 0;
    // Messages 10 and 28201.
    virtual void OnPlayerBaseInfo(CCoinServer* client, int32_t areaid, int32_t numberid, PlayerBaseInfo info) = 0;
    // Message 28201.
    virtual void OnPlayerValue(CCoinServer* client, int32_t areaid, int32_t numberid, PlayerValue value) = 0;
};
