// The development hall's answers to the room menus and the small dialogs: machine lock, gifts, blessings and the
// find-player card.
#pragma once

#include "AccountBook.h"
#include "tools/hallsim/HallSim.h"
#include "tools/hallsim/RoomRole.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devhall {

// A blessing's price in beans, and with the room's headline (the blessing dialog's own texts).
inline constexpr int32_t kBlessingPrice = 800000;
inline constexpr int32_t kHeadlineBlessingPrice = 2000000;

// One gift of the rooms' catalogue (message 18011): the price is paid in beans and the receiver
// gets them.
struct RoomGift {
    int32_t itemid;
    int32_t category;  // 1 flower, 2 prop, 3 fortune card
    int32_t price;
    const char* name;  // UTF-8
};
const std::vector<RoomGift>& RoomGifts();
// One flower exchange the rooms offer: flowers buy an amount of a currency (kind 1: beans).
struct FlowerOffer {
    const char* name;  // UTF-8
    int32_t kind, flowersPerUnit, amountPerUnit;
};
const std::vector<FlowerOffer>& FlowerOffers();
// Message 18011: the catalogue, then the exchange text ("name:kind:flowers:amount,...").
std::vector<uint8_t> GiftListBody();
// The rooms' player menu (the second text of message 18006, GBK): whisper, ask to leave, the
// player's table, invite, follow (with the gifts) and shun, then the player's membership.
std::string RoomMenuTemplate();

// What the services need of the rest of the hall.
struct RoomServiceLinks {
    // The numberid a game link entered its room as; 0 when it entered none.
    std::function<int32_t(hallsim::SimLink&)> playerOfGameLink;
    // Sends a body to every lobby link the player is signed in on.
    std::function<void(int32_t numberid, int id, const std::vector<uint8_t>& body)> toLobbyLinks;
    // Whether the player is signed in on a lobby link.
    std::function<bool(int32_t numberid)> signedIn;
    // The game server's rooms.
    hallsim::RoomRole* rooms = nullptr;
};

// Installs its handlers before the halls start:
//   lobby 25140 binds the account to the machine named by the MAC text, or unbinds it with an
//         empty one; the password digest must be the account's (result 25140: 0, or 105002 for a
//         wrong digest, 105140 when already bound, 105141 when not bound);
//   game 18096 gives a gift of the catalogue from the link's player to another in its room: the
//         price moves in beans, both players' values (message 11) go to their lobby links and to
//         every room they are in, and both are told in the room's chat as system messages (18003,
//         channel 1); a gift the giver cannot pay is refused (result 18096, 98031), one to oneself
//         without an answer;
//   game 18003 with channel 0x100000 is a blessing: a player who holds no seat and can pay its
//         price (kBlessingPrice, or kHeadlineBlessingPrice for the room's headline) has it shown
//         to the room (18003, channel 0x100000) and pays (message 11 to its lobby links and the
//         rooms it is in), then hears the result (result 18003, ext1 0x100000: 0, 98011 seated, 98031 too
//         few beans);
//   game 18091 finds a player with a find-player card of the link's player's bag: the answer
//         (18091) says the room, table, seat and status of the player (room 0 when it is in none,
//         with status 1, idle, while it is signed in, else 0); without a card the room's chat says
//         so (18003, channel 1);
//   game 18004: once a player has entered a room, it hears what the hall kept for it (TellPlayer).
// Safe from any thread (m_lock); handlers run on the links' reader threads.
class RoomServices {
public:
    RoomServices(hallsim::HallSim& lobby, hallsim::HallSim& game, AccountBook& accounts, RoomServiceLinks links);

    // The MAC the account is bound to; empty when it is not.
    std::string BoundMac(int32_t numberid);
    // A line in the hall's own words (UTF-8) to the player, as a system message of the room it is in;
    // when it is in none, kept until it enters one (the last kKeptNotes of them).
    void TellPlayer(int32_t numberid, const std::string& utf8);
    static constexpr size_t kKeptNotes = 20;

private:
    void OnMachineLock(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnGift(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnBlessing(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnFindPlayer(hallsim::SimLink& link, const hallsim::Frame& frame);
    // The link's player entered a room: the lines kept for it.
    void OnEntered(hallsim::SimLink& link);
    // A system message of the room's chat in the hall's own words to the player in the room of
    // the matchid.
    void TellInRoom(int32_t matchid, int32_t numberid, const std::string& utf8);

    AccountBook& m_accounts;
    const RoomServiceLinks m_links;
    std::mutex m_lock;
    std::map<int32_t, std::string> m_boundMacs;
    std::mutex m_notesLock;  // guards what follows; taken before the rooms' lock
    std::map<int32_t, std::vector<std::string>> m_keptNotes;  // by numberid, UTF-8, oldest first
};

}  // namespace devhall
