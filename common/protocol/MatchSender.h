// The typed senders of the match link; the match client derives from this family.
#pragma once

#include "GameMsgId.h"
#include "IntRecords.h"
#include "TypedSender.h"

// Safe from any thread (see CTypedSender). Each sender returns false for a null record, when the
// match connection is missing or not connected, or when the record does not fit; nothing is logged.
class CMatchSender : protected CTypedSender {
public:
    bool Send18001(const FiveIntRecord* record, int32_t h1, int32_t h2);
    bool Send18102(const FiveIntRecord* record, int32_t h1, int32_t h2);
    bool Send20001(int32_t matchid, int32_t h1, int32_t h2);  // raw 4 bytes
    bool Send20006(int32_t value, int32_t h1, int32_t h2);  // raw 4 bytes

protected:
    CMatchSender() : CTypedSender(Failure::Silent) {}
};
