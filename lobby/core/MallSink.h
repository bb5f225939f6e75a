// The mall script object's way to the coin server and the room's game server.
#pragma once

#include <cstdint>

#include "common/protocol/CoinRecords.h"
#include "common/protocol/IntRecords.h"
#include "common/protocol/LobbyRecords.h"
#include "common/protocol/RoomRecords.h"

// Implemented by the main window; given to the mall object. Called on the UI thread. Each send
// returns false for a null record and true otherwise, also when the client is missing and nothing
// is sent; the coin sends go on the coin link, Send18091 on the latest game link.
class IMallSink {
public:
    virtual bool Send28208(const CoinRequest28208* record) = 0;
    virtual bool Send28207(const BagRequest* record) = 0;
    virtual bool Send28209(const CoinRequest28209* record) = 0;
    virtual bool Send28211(const CoinRequest28211* record) = 0;
    // Sets value9 (the field after the first 32 bytes) to 1 before sending.
    virtual bool Send18091(FindPlayerRecord* record) = 0;
    virtual bool SendCoin25060(const LobbyRequest25060* record) = 0;
    virtual bool Send28210(const CoinRequest28209* record) = 0;
    virtual bool Send28103(const int32_t* areaid) = 0;
    virtual bool Send28215(const FourIntRecord* record) = 0;
    // Sends nothing; true.
    virtual bool Reserved() = 0;
    // {areaid, numberid, 0} of the signed-in player; the sender's result, false without a coin client.
    virtual bool Send28217() = 0;

protected:
    ~IMallSink() = default;
};
