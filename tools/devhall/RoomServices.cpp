// The development hall's answers to the room menus and the small dialogs: machine lock, table options and gifts.
#include "RoomServices.h"

#include "DevRecords.h"
#include "LobbyService.h"

#include <cstdio>
#include <cstring>

namespace devhall {

namespace {

using hallsim::BodyReader;
using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::SimLink;

constexpr int kMachineLock = 25140, kTableOptions = 18071, kGift = 18096, kPlayerValues = 11;
constexpr int32_t kAlreadyBound = 105140, kNotBound = 105141;

}  // namespace

const std::vector<RoomGift>& RoomGifts()
{
    static const std::vector<RoomGift> gifts = {
        {1, 1, 100, reinterpret_cast<const char*>(u8"玫瑰")},
        {2, 1, 500, reinterpret_cast<const char*>(u8"百合花束")},
        {11, 2, 300, reinterpret_cast<const char*>(u8"幸运星")},
        {21, 3, 2000, reinterpret_cast<const char*>(u8"财神卡")},
    };
    return gifts;
}

const std::vector<FlowerOffer>& FlowerOffers()
{
    static const std::vector<FlowerOffer> offers = {
        {reinterpret_cast<const char*>(u8"欢乐豆"), 1, 1, 800},
        {reinterpret_cast<const char*>(u8"蓝钻"), 2, 10, 1},
    };
    return offers;
}

// Each gift as the record's entry on the wire: id, name, category, currency (3: beans), price;
// then the exchange text and two values.
std::vector<uint8_t> GiftListBody()
{
    const std::vector<RoomGift>& gifts = RoomGifts();
    BodyWriter out;
    out.I32(static_cast<int32_t>(gifts.size()));
    for (const RoomGift& gift : gifts)
        out.I32(gift.itemid).Text(Gbk(gift.name)).I32(gift.category).I32(3).I32(gift.price);
    std::string exchange;
    for (const FlowerOffer& offer : FlowerOffers())
        exchange += (exchange.empty() ? "" : ",") + Gbk(offer.name) + ":" + std::to_string(offer.kind) + ":" +
                    std::to_string(offer.flowersPerUnit) + ":" + std::to_string(offer.amountPerUnit);
    out.Text(exchange).I32(0).I32(0);
    return out.Data();
}

std::string RoomMenuTemplate()
{
    return "<1002>,<1003>,<1004>,<1006>,<1007>,<1008>,<99>," + Gbk(reinterpret_cast<const char*>(u8"权限：<601>"));
}

RoomServices::RoomServices(hallsim::HallSim& lobby, hallsim::HallSim& game, AccountBook& accounts,
                           RoomServiceLinks links)
    : m_accounts(accounts), m_links(std::move(links))
{
    lobby.SetHandler(kMachineLock, [this](SimLink& link, const Frame& frame) { OnMachineLock(link, frame); });
    game.SetHandler(kTableOptions, [this](SimLink& link, const Frame& frame) { OnTableOptions(link, frame); });
    game.SetHandler(kGift, [this](SimLink& link, const Frame& frame) { OnGift(link, frame); });
}

std::string RoomServices::BoundMac(int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_boundMacs.find(numberid);
    return found == m_boundMacs.end() ? std::string() : found->second;
}

std::vector<uint8_t> RoomServices::TableOptions(int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_tableOptions.find(numberid);
    return found == m_tableOptions.end() ? std::vector<uint8_t>() : found->second;
}

void RoomServices::OnMachineLock(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t numberid = in.I32();
    in.I32();  // areaid
    const std::string digest = in.Text();
    const std::string mac = in.Text();
    if (!in.Ok())
        return;
    const std::optional<Account> account = m_accounts.FindById(numberid);
    if (!account || !AccountBook::Unseals(*account, digest)) {
        SendResult(link, kMachineLock, kWrongPassword);
        return;
    }
    int32_t reason = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const bool bound = m_boundMacs.count(numberid) != 0;
        if (!mac.empty() && bound)
            reason = kAlreadyBound;
        else if (mac.empty() && !bound)
            reason = kNotBound;
        else if (!mac.empty())
            m_boundMacs[numberid] = mac;
        else
            m_boundMacs.erase(numberid);
    }
    std::printf("devhall: %d %s the machine%s%s (%d)\n", numberid, mac.empty() ? "unbinds" : "binds",
                mac.empty() ? "" : " ", mac.c_str(), reason);
    std::fflush(stdout);
    SendResult(link, kMachineLock, reason);
}

void RoomServices::OnTableOptions(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    in.I32();  // matchid
    const int32_t numberid = in.I32();
    if (!in.Ok() || numberid != m_links.playerOfGameLink(link) || frame.body.size() < 12)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_tableOptions[numberid].assign(frame.body.begin() + 12, frame.body.end());
}

void RoomServices::OnGift(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    const int32_t numberid = in.I32();
    in.I32();  // the receiver's areaid
    const int32_t receiverId = in.I32();
    const int32_t itemid = in.I32();
    if (!in.Ok() || numberid != m_links.playerOfGameLink(link) || receiverId == numberid)
        return;
    const RoomGift* gift = nullptr;
    for (const RoomGift& g : RoomGifts())
        if (g.itemid == itemid)
            gift = &g;
    std::lock_guard<std::mutex> lock(m_lock);  // one gift at a time: both balances move together
    std::optional<Account> giver = m_accounts.FindById(numberid);
    std::optional<Account> receiver = m_accounts.FindById(receiverId);
    if (!gift || !giver || !receiver || giver->coin3 < gift->price)
        return;
    giver->coin3 -= gift->price;
    receiver->coin3 += gift->price;
    m_accounts.Update(*giver);
    m_accounts.Update(*receiver);
    std::printf("devhall: %d gives %s to %d\n", numberid, gift->name, receiverId);
    std::fflush(stdout);
    m_links.toLobbyLinks(numberid, kPlayerValues, PlayerValueBody(areaid, *giver));
    m_links.toLobbyLinks(receiverId, kPlayerValues, PlayerValueBody(areaid, *receiver));
}

}  // namespace devhall
