// The typed senders of the coin link; CCoinServer derives from this family.
#pragma once

#include "CoinMsgId.h"
#include "CoinRecords.h"
#include "IntRecords.h"
#include "LobbyRecords.h"
#include "TypedSender.h"

// Safe from any thread (see CTypedSender). Each sender returns false for a null record, when the
// coin connection is missing or not connected, or when the record does not fit; nothing is logged.
class CCoinSender : protected CTypedSender {
public:
    bool Send28103(int32_t value, int32_t h1, int32_t h2);  // raw 4 bytes
    bool Send28201(const PlayerAccountRecord* record, int32_t h1, int32_t h2);
    bool Send28207(const BagRequest* record, int32_t h1, int32_t h2);
    bool Send28208(const CoinRequest28208* record, int32_t h1, int32_t h2);
    bool Send28209(const CoinRequest28209* record, int32_t h1, int32_t h2);
    bool Send28210(const CoinRequest28209* record, int32_t h1, int32_t h2);
    bool Send28211(const CoinRequest28211* record, int32_t h1, int32_t h2);
    bool Send25060(const LobbyRequest25060* record, int32_t h1, int32_t h2);
    bool Send28215(const FourIntRecord* record, int32_t h1, int32_t h2);
    bool Send28217(const ThreeIntRecord* record, int32_t h1, int32_t h2);

protected:
    CCoinSender() : CTypedSender(Failure::Silent) {}
};
