// The records made only of int32 values: three, four, five, six and seven of them.
#pragma once

#include <cstdint>

#include "foundation/stream/BinaryStream.h"

// Body of 18001, 18007, 18070, 18096 and 18102; what each value means depends on the id.
struct FiveIntRecord {
    int32_t value1;
    int32_t value2;
    int32_t value3;
    int32_t value4;
    int32_t value5;
};

// Body of 28215 and of the local link's 20008 {matchid, table, seat, code}.
struct FourIntRecord {
    int32_t value1;
    int32_t value2;
    int32_t value3;
    int32_t value4;
};

// Body of 28217, 18093, 18095, and of the lobby's 25011 and 25150.
struct ThreeIntRecord {
    int32_t value1;
    int32_t value2;
    int32_t value3;
};

// Message 18031: stand up (1), remove the player of a seat (2), invite a player (3).
struct SeatAction {
    int32_t matchid;
    int32_t action;
    int32_t numberid;
    int32_t areaid;
    int32_t value1;  // 2: table, 3: table, 1: 0
    int32_t value2;  // 2: seat, otherwise 0
};

// Message 18050.
struct TableRestart {
    int32_t matchid;
    int32_t tableid;
    int32_t flag;  // 0 restarts the room's automatic stand-up count-down, 1 stops it
};

// Message 18090.
struct MovePlayerRecord {
    int32_t values[7];
};

CBinaryStream& Deserialize18001(CBinaryStream& stream, FiveIntRecord& record);
CBinaryStream& Serialize18001(CBinaryStream& stream, const FiveIntRecord& record);
CBinaryStream& Deserialize28215(CBinaryStream& stream, FourIntRecord& record);
CBinaryStream& Serialize28215(CBinaryStream& stream, const FourIntRecord& record);
CBinaryStream& Deserialize28217(CBinaryStream& stream, ThreeIntRecord& record);
CBinaryStream& Serialize28217(CBinaryStream& stream, const ThreeIntRecord& record);
CBinaryStream& Deserialize18031(CBinaryStream& stream, SeatAction& record);
CBinaryStream& Serialize18031(CBinaryStream& stream, const SeatAction& record);
CBinaryStream& Deserialize18050(CBinaryStream& stream, TableRestart& record);
CBinaryStream& Serialize18050(CBinaryStream& stream, const TableRestart& record);
CBinaryStream& Deserialize18090(CBinaryStream& stream, MovePlayerRecord& record);
CBinaryStream& Serialize18090(CBinaryStream& stream, const MovePlayerRecord& record);
// One int32: the local link's 20001 and 20004.
CBinaryStream& Deserialize20001(CBinaryStream& stream, int32_t& value);
