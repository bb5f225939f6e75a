// The development hall's answers to the room menus and the small dialogs: machine lock, table options and gifts.
#pragma once

#include "AccountBook.h"
#include "tools/hallsim/HallSim.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devhall {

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
};

// Installs its handlers before the halls start:
//   lobby 25140 binds the account to the machine named by the MAC text, or unbinds it with an
//         empty one; the password digest must be the account's (result 25140: 0, or 105002 for a
//         wrong digest, 105140 when already bound, 105141 when not bound);
//   game 18071 keeps the link's player's table options (no answer);
//   game 18096 gives a gift of the catalogue from the link's player to another: the price moves
//         in beans, and both players' values (message 11) go to their lobby links; a gift the
//         giver cannot pay, or to oneself, is refused without an answer.
// Safe from any thread (m_lock); handlers run on the links' reader threads.
class RoomServices {
public:
    RoomServices(hallsim::HallSim& lobby, hallsim::HallSim& game, AccountBook& accounts, RoomServiceLinks links);

    // The MAC the account is bound to; empty when it is not.
    std::string BoundMac(int32_t numberid);
    // The player's table options as last sent (the 18071 body after matchid, numberid and areaid).
    std::vector<uint8_t> TableOptions(int32_t numberid);

private:
    void OnMachineLock(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnTableOptions(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnGift(hallsim::SimLink& link, const hallsim::Frame& frame);

    AccountBook& m_accounts;
    const RoomServiceLinks m_links;
    std::mutex m_lock;
    std::map<int32_t, std::string> m_boundMacs;
    std::map<int32_t, std::vector<uint8_t>> m_tableOptions;
};

}  // namespace devhall
