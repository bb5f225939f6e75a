// The records that only the lobby server link receives (25120, 25150, 25180, 25184).
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

// Message 25120: pairs of int32; a count outside 0..30 is a decoding failure.
struct IdPairList {
    static constexpr int16_t kCapacity = 30;

    int16_t count;
    int32_t pairs[kCapacity][2];
};

// Message 25150; on the wire the online count and the further value come before the matchid.
struct OnlineCountRecord {
    int32_t matchid;  // 0 for the hall
    int32_t online;
    int32_t further;
};

// Message 25180: the bank's limits of a transfer.
struct TransferLimits {
    int32_t reserve;  // what must stay in the bank
    int32_t maximum;  // the most one transfer may move
    int32_t minimum;  // the least one transfer may move
    int32_t value4;
    int16_t value5;
    int32_t value6;
};

// One line of the charm ranking, message 25184; value3 is not on the wire and stays 0.
struct CharmEntry {
    int32_t rank;  // 0: an empty line
    int32_t numberid;
    int32_t value3;
    int32_t value4;
    int32_t charm;
    char nickname[32];
};

// Message 25184: always eleven entries, without a count.
struct CharmRanking {
    static constexpr int kEntries = 11;

    CharmEntry entries[kEntries];
};

CBinaryStream& Deserialize25120(CBinaryStream& stream, IdPairList& record);
CBinaryStream& Deserialize25150(CBinaryStream& stream, OnlineCountRecord& record);
CBinaryStream& Deserialize25180(CBinaryStream& stream, TransferLimits& record);
CBinaryStream& Deserialize25184(CBinaryStream& stream, CharmRanking& record);
