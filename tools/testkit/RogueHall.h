// What a rogue hall sends the lobby: answers nobody asked for, lists without end, in the hall's wire form.
#pragma once

#include "tools/hallsim/HallRole.h"
#include "tools/hallsim/SimBody.h"

#include <cstdint>
#include <string>
#include <vector>

// Safe from any thread (plain functions of their arguments).
namespace rogue {

// A find-player answer (18091) about the player found: areaid, numberid, a value, the number found,
// matchid 0 (in no room), table and seat -1, status 1, a value.
inline std::vector<uint8_t> FindPlayerAnswer(int32_t areaid, int32_t numberid, int32_t found)
{
    return hallsim::BodyWriter()
        .I32(areaid)
        .I32(numberid)
        .I32(0)
        .I32(found)
        .I32(0)
        .I32(-1)
        .I32(-1)
        .I32(1)
        .I32(0)
        .Data();
}

// A player's base record (10) as the lobby and coin servers send the signed-in player's own:
// areaid, numberid, account, nickname, sex, then the avatar and eight more values.
inline std::vector<uint8_t> PlayerBase(int32_t areaid, int32_t numberid, const std::string& account,
                                       const std::string& nickname, int32_t avatar)
{
    hallsim::BodyWriter out;
    out.I32(areaid).I32(numberid).Text(account).Text(nickname).I8(1).I32(avatar);
    for (int i = 0; i < 8; ++i)
        out.I32(0);
    return out.Data();
}

// One batch of a shop list (28104) of count items numbered from first on, each with a name and a
// description of some length, as the mall shows them.
inline std::vector<uint8_t> ShopBatch(int32_t serialid, int32_t serialcnt, int32_t first, int32_t count, int32_t areaid)
{
    hallsim::BodyWriter out;
    out.I32(serialid).I32(serialcnt).I32(count);
    for (int32_t item = first; item < first + count; ++item) {
        out.I32(item).I32(areaid).I32(item).I32(item).I32(0).I32(1).I32(0);
        out.Text("item" + std::to_string(item)).Text(std::string(200, 'd'));
        out.I32(3).I32(10).I32(100).Text("").I32(0).Text("").I32(0).I32(0).Text("").Text("");
        out.I32(999).I32(0).Text(std::string(100, 't')).I32(0);
    }
    return out.Data();
}

// One gift list (18011) of count gifts numbered from first on, in one category.
inline std::vector<uint8_t> GiftList(int32_t first, int32_t count)
{
    hallsim::BodyWriter out;
    out.I32(count);
    for (int32_t gift = first; gift < first + count; ++gift)
        out.I32(gift).Text("gift" + std::to_string(gift)).I32(2).I32(3).I32(1);
    out.Text("").I32(0).I32(0);
    return out.Data();
}

}  // namespace rogue
