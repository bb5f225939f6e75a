// The development hall's answers to the room menus and the small dialogs: machine lock, gifts, blessings and the
// find-player card.
#include "RoomServices.h"

#include "DevRecords.h"
#include "LobbyService.h"
#include "common/protocol/GameMsgId.h"
#include "common/protocol/LobbyMsgId.h"
#include "common/protocol/ResultCode.h"
#include "controls/ChatChannel.h"

#include <cstdio>
#include <cstring>

namespace devhall {

namespace {

using hallsim::BodyReader;
using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::SimLink;

// Binds accounts to machines on the lobby's hall, and on the game server's hall moves beans for
// gifts and blessings, spends a card to find a player and delivers notes on entry. A handler
// decodes its frame, checks that the request speaks for its link's player, changes copies of the
// accounts, stores them and only then tells the rooms and lobby links. m_lock guards the machine
// bindings and keeps one bean transfer from crossing another. m_notesLock is separate and orders
// the notes for absent players against their entry into a room.
constexpr int kResult = GameMsgId::Result, kMachineLock = LobbyMsgId::Msg25140, kGift = GameMsgId::Gift,
              kPlayerValues = GameMsgId::PlayerValue, kChat = GameMsgId::Chat, kFindPlayer = GameMsgId::FindPlayer;
constexpr int32_t kAlreadyBound = ResultCode::MachineLocked, kNotBound = ResultCode::MachineNotLocked,
                  kTooFewBeans = ResultCode::NotEnoughCoins, kSeated = ResultCode::Seated;
constexpr int kEnter = GameMsgId::EnterRoom;
constexpr int32_t kBlessing = ChatChannel::Wish, kSystem = ChatChannel::System;
// The hall's lines are system messages: the lobby's room shows them in its own system colour,
// the game client after "系统消息: "; the record's colour is the hall's green.
constexpr int32_t kNoticeColour = 0x008000;  // as the lobby reads a colour (0x00BBGGRR)
constexpr int32_t kIdle = 1;  // a player's status where it holds no table
constexpr int32_t kFindCard = 1004;
// Counted in encoded bytes, so 200 Chinese characters at GBK's two bytes each.
constexpr size_t kChatTextBytes = 400;

std::string Text(const char8_t* utf8)
{
    return Gbk(reinterpret_cast<const char*>(utf8));
}

// 18003 from the hall: matchid, channel, the player it speaks of, the text (GBK), no nickname, a
// value, no second text, the colour.
std::vector<uint8_t> ChatLine(int32_t matchid, int32_t channel, int32_t numberid, int32_t areaid,
                              const std::string& text, int32_t colour)
{
    return BodyWriter()
        .I32(matchid)
        .I32(channel)
        .I32(numberid)
        .I32(areaid)
        .Text(text.substr(0, kChatTextBytes))
        .Text("")
        .I32(0)
        .Text("")
        .I32(colour)
        .Data();
}

}  // namespace

// Built once at the first call and never changed, so threads may share it and a pointer to an
// entry stays good. Names are UTF-8 and are encoded when a body is written.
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

// These rows feed both the offer text in GiftListBody and the trade in RoomDialogServices, so the
// rate shown and the rate applied change together.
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
    // Offers joined by commas, each as name:kind:flowers:amount, so the rows above end in
    // ":1:1:800" and ":2:10:1". A name holding a comma or colon would break the format.
    std::string exchange;
    for (const FlowerOffer& offer : FlowerOffers())
        exchange += (exchange.empty() ? "" : ",") + Gbk(offer.name) + ":" + std::to_string(offer.kind) + ":" +
            std::to_string(offer.flowersPerUnit) + ":" + std::to_string(offer.amountPerUnit);
    out.Text(exchange).I32(0).I32(0);
    return out.Data();
}

// The tags are plain ASCII, which GBK leaves as it is; only the caption needs encoding.
std::string RoomMenuTemplate()
{
    return "<1002>,<1003>,<1004>,<1006>,<1007>,<1008>,<99>," + Gbk(reinterpret_cast<const char*>(u8"权限：<601>"));
}

// Chat and room entry use AddHandler, which leaves the rooms' own handlers in place; the other
// messages are answered here alone. The handlers capture this, so the object must outlive the
// halls' delivery of frames.
RoomServices::RoomServices(hallsim::HallSim& lobby, hallsim::HallSim& game, AccountBook& accounts,
                           RoomServiceLinks links)
    : m_accounts(accounts), m_links(std::move(links))
{
    lobby.SetHandler(kMachineLock, [this](SimLink& link, const Frame& frame) { OnMachineLock(link, frame); });
    game.SetHandler(kGift, [this](SimLink& link, const Frame& frame) { OnGift(link, frame); });
    game.AddHandler(kChat, [this](SimLink& link, const Frame& frame) { OnBlessing(link, frame); });
    game.SetHandler(kFindPlayer, [this](SimLink& link, const Frame& frame) { OnFindPlayer(link, frame); });
    // After the rooms' own handler, which has let the player in (or not).
    game.AddHandler(kEnter, [this](SimLink& link, const Frame&) { OnEntered(link); });
}

// An empty string means not bound; it cannot be mistaken for a binding, as OnMachineLock never
// stores an empty one.
std::string RoomServices::BoundMac(int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_boundMacs.find(numberid);
    return found == m_boundMacs.end() ? std::string() : found->second;
}

// One message serves both ways: a machine text binds the account to it, an empty one releases it.
// The digest is checked on each request, and a wrong one gets the same answer as an unknown
// player.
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
        // Test and change share one lock, so of two binds arriving together only one succeeds. A
        // binding is never overwritten: it has to be released before another machine can be bound.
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
    // Refused attempts are printed too; the number in brackets is the reason, 0 when it was done.
    std::printf("devhall: %d %s the machine%s%s (%d)\n", numberid, mac.empty() ? "unbinds" : "binds",
                mac.empty() ? "" : " ", mac.c_str(), reason);
    std::fflush(stdout);
    SendResult(link, kMachineLock, reason);
}

// Takes UTF-8 and encodes it here, so callers must not pass text already in GBK. It takes neither
// of this class's locks, which lets it be called while one is held.
void RoomServices::TellInRoom(int32_t matchid, int32_t numberid, const std::string& utf8)
{
    m_links.rooms->ToPlayer(matchid, numberid, kChat, ChatLine(matchid, kSystem, 0, 0, Gbk(utf8), kNoticeColour));
}

void RoomServices::TellPlayer(int32_t numberid, const std::string& utf8)
{
    // Held over both the search and the keeping. Otherwise the player could enter in between,
    // OnEntered would find nothing, and the note would lie until the next entry.
    std::lock_guard<std::mutex> lock(m_notesLock);
    int32_t matchid = 0, tableid = -1, seat = -1, status = 0;
    if (m_links.rooms->Locate(numberid, &matchid, &tableid, &seat, &status)) {
        TellInRoom(matchid, numberid, utf8);
        return;
    }
    std::vector<std::string>& kept = m_keptNotes[numberid];
    kept.push_back(utf8);
    // Only the newest kKeptNotes stay. Notes come one at a time, so dropping the oldest one is
    // enough.
    if (kept.size() > kKeptNotes)
        kept.erase(kept.begin());
}

// Runs for refused entries as well: RoomOf then gives 0 and the notes stay for a later entry.
// Otherwise they go out in the order they were kept and are erased under the same lock, so none is
// sent twice.
void RoomServices::OnEntered(SimLink& link)
{
    std::lock_guard<std::mutex> lock(m_notesLock);
    hallsim::RoomMember player;
    const int32_t matchid = m_links.rooms->RoomOf(link, &player);
    const auto kept = m_keptNotes.find(player.numberid);
    if (matchid == 0 || kept == m_keptNotes.end())
        return;
    for (const std::string& note : kept->second)
        TellInRoom(matchid, player.numberid, note);
    m_keptNotes.erase(kept);
}

void RoomServices::OnGift(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    const int32_t numberid = in.I32();
    in.I32();  // the receiver's areaid
    const int32_t receiverId = in.I32();
    const int32_t itemid = in.I32();
    const int32_t matchid = m_links.rooms->RoomOf(link);
    // A gift to oneself must stop here, because giver and receiver are separate copies of an
    // account. With 1000 beans and a gift of 100 they would become 900 and 1100, and the second
    // Update would leave the player 100 richer.
    if (!in.Ok() || numberid != m_links.playerOfGameLink(link) || receiverId == numberid)
        return;
    const RoomGift* gift = nullptr;
    for (const RoomGift& g : RoomGifts())
        if (g.itemid == itemid)
            gift = &g;
    std::lock_guard<std::mutex> lock(m_lock);  // one gift at a time: both balances move together
    // Both are read under the lock, as OnBlessing reads its sender, so no other gift or blessing
    // changes a balance between this read and the updates.
    std::optional<Account> giver = m_accounts.FindById(numberid);
    std::optional<Account> receiver = m_accounts.FindById(receiverId);
    if (!gift || !giver || !receiver)
        return;
    // A balance equal to the price is enough and ends at 0. This is the one refusal the giver is
    // told of; an unknown gift or player is dropped silently.
    if (giver->coin3 < gift->price) {
        SendBody(link, kResult, hallsim::ResultBody(kGift, kTooFewBeans));
        return;
    }
    giver->coin3 -= gift->price;
    receiver->coin3 += gift->price;
    m_accounts.Update(*giver);
    m_accounts.Update(*receiver);
    std::printf("devhall: %d gives %s to %d\n", numberid, gift->name, receiverId);
    std::fflush(stdout);
    // The rooms hear of both balances as the accounts change.
    for (const Account* player : {&*giver, &*receiver})
        m_links.toLobbyLinks(player->numberid, kPlayerValues, PlayerValueBody(areaid, *player));
    const std::string price = std::to_string(gift->price);
    // Nicknames and gift names are UTF-8, so the sentence is put together in UTF-8 and encoded
    // once by TellInRoom.
    TellInRoom(matchid, numberid,
               reinterpret_cast<const char*>(u8"您赠送给") + receiver->nickname +
                   reinterpret_cast<const char*>(u8"一份") + gift->name + reinterpret_cast<const char*>(u8"，花费") +
                   price + reinterpret_cast<const char*>(u8"欢乐豆。"));
    TellInRoom(matchid, receiverId,
               giver->nickname + reinterpret_cast<const char*>(u8"赠送给您一份") + gift->name +
                   reinterpret_cast<const char*>(u8"，您得到") + price + reinterpret_cast<const char*>(u8"欢乐豆。"));
}

// The blessing's record: matchid, channel, two values, the wish, the addressee, the headline flag,
// a text, a value.
void RoomServices::OnBlessing(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t matchid = in.I32();
    const int32_t channel = in.I32();
    in.I32();
    in.I32();
    // The wish and the addressee stay in GBK as they came. The line below is therefore built in
    // GBK, with the nickname and fixed words encoded piece by piece.
    const std::string wish = in.Text();
    const std::string addressee = in.Text();
    const bool headline = in.I32() != 0;
    hallsim::RoomMember player;
    // This handler hears all chat, so other channels leave here without an answer. RoomOf also
    // fills in the player, and the sender is taken from that, not from the record; the room named
    // must be the one the link is in.
    if (!in.Ok() || channel != kBlessing || m_links.rooms->RoomOf(link, &player) != matchid)
        return;
    const int32_t numberid = player.numberid, areaid = player.areaid;
    const int32_t price = headline ? kHeadlineBlessingPrice : kBlessingPrice;
    std::lock_guard<std::mutex> lock(m_lock);
    std::optional<Account> sender = m_accounts.FindById(numberid);
    if (!sender)
        return;
    int32_t reason = 0;
    // Being seated takes both a table and a seat, so a player with either at -1 may send. It is
    // tested before the balance and is the reason given when both apply.
    if (player.tableid != -1 && player.seat != -1)
        reason = kSeated;
    else if (sender->coin3 < price)
        reason = kTooFewBeans;
    if (reason == 0) {
        sender->coin3 -= price;
        m_accounts.Update(*sender);
        // No tag of its own: the programs put the channel's tag before the line ("[祝福]" in the
        // game client, the wish icon in a room).
        const std::string line = Gbk(sender->nickname) + Text(u8"祝福") + addressee + Text(u8"：") + wish;
        // Unlike the hall's notices, this line names the sender and its area, uses the blessing
        // channel and has colour 0. It goes out after the price has been stored.
        m_links.rooms->ToRoom(matchid, kChat, ChatLine(matchid, kBlessing, numberid, areaid, line, 0));
        m_links.toLobbyLinks(numberid, kPlayerValues, PlayerValueBody(areaid, *sender));
        std::printf("devhall: %d sends a blessing (%d beans)\n", numberid, price);
        std::fflush(stdout);
    }
    // Sent whether or not the blessing went through. The request id is that of chat in general, so
    // the channel is added to tell which kind of line is meant.
    SendBody(link, kResult, hallsim::ResultBody(kChat, reason, kBlessing));
}

// 18091 in its wire order: the asker's areaid and numberid, the sought player's areaid and
// numberid, then its room, table, seat, status and a flag.
void RoomServices::OnFindPlayer(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    const int32_t numberid = in.I32();
    const int32_t soughtArea = in.I32();
    const int32_t sought = in.I32();
    // The request has the answer's layout: room, table, seat and status are passed over to reach
    // the flag, which is returned unchanged.
    for (int i = 0; i < 4; ++i)
        in.I32();
    const int32_t flag = in.I32();
    const int32_t matchid = m_links.rooms->RoomOf(link);
    // 0 is refused by itself, so it could not match a link whose player came back as 0.
    if (!in.Ok() || numberid == 0 || numberid != m_links.playerOfGameLink(link))
        return;
    BagItem left;
    // Takes one card, and a failure counts as having none; the asker then gets a line in its room
    // instead of an 18091. The card goes before the search, so it is spent even when the sought
    // player is in no room.
    if (!m_accounts.AddToBag(numberid, kFindCard, -1, &left)) {
        TellInRoom(matchid, numberid, reinterpret_cast<const char*>(u8"您没有找人卡，请先到商城购买。"));
        return;
    }
    int32_t room = 0, tableid = -1, seat = -1, status = 0;
    // Without a room the answer still tells whether the player is signed in: status 1 if so, else
    // 0. The signedIn hook may be unset, which also gives 0.
    if (!m_links.rooms->Locate(sought, &room, &tableid, &seat, &status)) {
        room = 0;
        status = m_links.signedIn && m_links.signedIn(sought) ? kIdle : 0;
    }
    SendBody(link, kFindPlayer,
             BodyWriter()
                 .I32(areaid)
                 .I32(numberid)
                 .I32(soughtArea)
                 .I32(sought)
                 .I32(room)
                 .I32(tableid)
                 .I32(seat)
                 .I32(status)
                 .I32(flag)
                 .Data());
}

}  // namespace devhall
