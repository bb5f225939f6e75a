// The development hall's message bodies: player records, the coin account, mall items and bag.
#pragma once

#include "AccountBook.h"
#include "tools/hallsim/RoomRole.h"
#include "tools/hallsim/SimBody.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devhall {

// GBK bytes of a UTF-8 text (what the lobby holds); "?" for what GBK cannot say.
std::string Gbk(const std::string& utf8);
// UTF-8 of a GBK text (what the hall keeps in its files).
std::string Utf8(const std::string& gbk);

// One item of the mall.
struct MallItem {
    int32_t itemid;
    int32_t price;  // beans (coin3)
    const char* name;  // UTF-8
    const char* desc;  // UTF-8
    int32_t beans = 0;  // what using it gives in beans (the coin props of the rooms' props bar)
};
// The props with a role of their own: the rooms' clean-score card and find-player card.
inline constexpr int32_t kCleanScoreCard = 1003;
inline constexpr int32_t kFindPlayerCard = 1004;
const std::vector<MallItem>& MallItems();
const MallItem* FindMallItem(int32_t itemid);

// The membership days an account has left: a year for a member or more, none (-1) otherwise.
int32_t MemberDaysLeft(const Account& account);
// The account's fields of a room's player record: names, pictures, identity, values and rounds.
void FillRoomMember(const Account& account, hallsim::RoomMember* member);
// Message 10: areaid, numberid, the base information.
std::vector<uint8_t> BaseInfoBody(int32_t areaid, const Account& account);
// Message 11: areaid, numberid, the ten values.
std::vector<uint8_t> PlayerValueBody(int32_t areaid, const Account& account);
// Message 28201: the coin account with the three currencies and the bank.
std::vector<uint8_t> CoinAccountBody(int32_t areaid, const Account& account, const std::string& digest);
// Message 28104: one batch of mall items.
std::vector<uint8_t> ShopBatchBody(int32_t areaid, int32_t serialid, int32_t serialcnt, size_t first, size_t count);
// One bag item (eleven int32).
void WriteBagProp(hallsim::BodyWriter& out, int32_t areaid, int32_t numberid, const BagItem& item);

}  // namespace devhall
