// The development hall's game-server services of the room's service dialogs: profiles, the flower exchange and the
// game-master commands.
#pragma once

#include "AccountBook.h"
#include "common/protocol/ResultCode.h"
#include "tools/hallsim/HallSim.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace devhall {

// The refusal of a game-master command from an account that is no game master.
inline constexpr int32_t kNotGameMaster = ResultCode::NotGameMaster;

// Installs its handlers on the game server's hall before it starts:
//   25201 with value 1 answers a player's signature;
//   28205 kind 5 trades the sender's flowers at the offered rate (message 11, then result 28205);
//   29001 runs a game-master command, only for an account of level 8 or more: the console's
//         answers (29001, 29002, 29003, 29004, 29006, 25201).
// Requests speak for the player their link entered the room as (its 18004, digest checked).
// Safe from any thread (m_lock); handlers run on the links' reader threads.
class RoomDialogServices {
public:
    RoomDialogServices(hallsim::HallSim& game, AccountBook& accounts);

    // The game-master commands run so far: code and the game master's numberid, in order.
    std::vector<std::pair<int32_t, int32_t>> GmCommands();

private:
    void OnSignature(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnFlowers(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnGmCommand(hallsim::SimLink& link, const hallsim::Frame& frame);
    // The account the link entered the room as, with its area id; none before a good entry.
    std::optional<Account> Sender(hallsim::SimLink& link, int32_t* areaid = nullptr);
    // The players on the open links of the hall: numberid and area id.
    std::vector<std::pair<int32_t, int32_t>> Present();

    hallsim::HallSim& m_game;
    AccountBook& m_accounts;
    std::mutex m_lock;  // guards what follows
    std::map<int32_t, int32_t> m_chatFlags;  // per numberid; 0 the server-wide switches
    std::map<int32_t, int32_t> m_gameFlags;
    std::vector<std::pair<int32_t, int32_t>> m_gmCommands;
};

}  // namespace devhall
