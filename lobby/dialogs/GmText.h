// The game-master consoles' output texts: player data, identity, login and money records, same-IP lists.
#pragma once

// Pure functions, safe from any thread. Texts are GBK; dates are the process's local time.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/protocol/GmRecords.h"
#include "foundation/util/RoomPlayer.h"

// The player-data lines of the user console.
std::string FormatGmPlayer(const RoomPlayer& player);
// The identity lines: holder, card number, mobile, QQ and e-mail, unmasked.
std::string FormatGmIdentity(const IdentityInfo& record);
// Login records (29002): both times, the dotted address and the text, a line each.
std::string FormatGmLoginRecords(const GmRecordList& list);
// Money records (29003): kind 34 transfers, 35 recharges; empty for another kind.
std::string FormatGmMoneyRecords(const GmRecordList& list);

// One player of the room in the same-IP list.
struct SameIpEntry {
    int32_t numberid;
    int32_t areaid;
    uint32_t address;
    int32_t sameIpCount;  // players of the list in the room behind the address; -1 for address 0
    char nickname[52];
    int32_t tableid;
    int32_t seat;
};
// The listed players who are in the room (the map keyed as the room keys it), most shared
// address first and, between equal counts, the higher table first.
std::vector<SameIpEntry> BuildSameIpList(const std::map<uint64_t, RoomPlayer>& players, const GmOnlineList& list);
bool CompareSameIp(const SameIpEntry& a, const SameIpEntry& b);
std::string FormatSameIpList(const std::vector<SameIpEntry>& entries);
