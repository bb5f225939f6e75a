// The records of the requests sent to the coin server, and of the replies that share them.
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

// Message 28201, request and reply: the player's coins, bank values and membership.
struct PlayerAccountRecord {
    int32_t numberid;
    int32_t areaid;
    char pwddigest[33];
    int32_t coin[3];  // coin1, coin2, coin3
    int32_t middle[3];
    int32_t bank[3];
    int32_t memberdays;
    int32_t memberleftdays;
    int32_t identity;
};

// One bag item (eleven int32).
struct BagProp {
    int32_t numberid;
    int32_t areaid;
    int32_t propid;
    int32_t propareaid;
    int32_t order;
    int32_t amount;
    int32_t propseqid;
    int32_t value8;
    int32_t givetimes;
    int32_t action;
    int32_t deadline;
};

// Message 28207 sent: the bag-list request.
struct BagRequest {
    static constexpr int32_t kCapacity = 100;

    int32_t areaid;
    int32_t numberid;
    int32_t count;
    BagProp items[kCapacity];
};

// Message 28208 (buy an item).
struct CoinRequest28208 {
    int32_t areaid;
    int32_t numberid;
    char pwddigest[33];  // the login digest
    char passworddigest[35];  // the digest of the password typed for the purchase
    int32_t value3;
    int32_t value4;
};

// Messages 28209 (use an item) and 28210 (give one).
struct CoinRequest28209 {
    int32_t values[4];
    char pwddigest[33];  // the login digest
    char passworddigest[35];  // the digest of the password typed for a gift; empty for a use
    int32_t propid;  // 28210: the first of the mall script's two numbers
    int32_t value6;
};

// Message 28211 (clean the score).
struct CoinRequest28211 {
    int32_t values[4];
    char pwddigest[33];  // the login digest
    char passworddigest[35];  // empty
    int32_t more[4];
};

CBinaryStream& Serialize28201(CBinaryStream& stream, const PlayerAccountRecord& record);
CBinaryStream& Deserialize28201(CBinaryStream& stream, PlayerAccountRecord& record);
CBinaryStream& Serialize28207Item(CBinaryStream& stream, const BagProp& record);
CBinaryStream& Deserialize28207Item(CBinaryStream& stream, BagProp& record);
// Writes count items (cut to 0..100); the reader refuses a count above 100.
CBinaryStream& Serialize28207(CBinaryStream& stream, const BagRequest& record);
CBinaryStream& Deserialize28207(CBinaryStream& stream, BagRequest& record);
CBinaryStream& Serialize28208(CBinaryStream& stream, const CoinRequest28208& record);
CBinaryStream& Deserialize28208(CBinaryStream& stream, CoinRequest28208& record);
// Also 28210.
CBinaryStream& Serialize28209(CBinaryStream& stream, const CoinRequest28209& record);
CBinaryStream& Deserialize28209(CBinaryStream& stream, CoinRequest28209& record);
CBinaryStream& Serialize28211(CBinaryStream& stream, const CoinRequest28211& record);
CBinaryStream& Deserialize28211(CBinaryStream& stream, CoinRequest28211& record);
