// The development hall at the end of a round of the sample game: the stake, the result and the new beans.
#pragma once

#include "AccountBook.h"
#include "tools/hallsim/SampleGameRole.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace devhall {

// Sends a body to every lobby link the player is signed in on.
using LobbyLinkSender = std::function<void(int32_t numberid, int id, const std::vector<uint8_t>& body)>;
// Sends a body to every game link in the room of the matchid.
using RoomSender = std::function<void(int32_t matchid, int id, const std::vector<uint8_t>& body)>;

// The loser of a round pays the winner the stake in beans (all it has when that is less; a draw
// moves nothing), and both count the round. The players still at the table get the result line
// as a chat line of the system (18003, channel 0: their game clients and their lobbies' rooms
// show it) and the result record (18060) with each player's beans won or lost; both players'
// lobbies get both players' new values (11), so the cards show the new beans; everyone in the
// room gets both players' values (11) and game records (12: the rounds played, and where each
// now is: seated, or standing for one who has left), and then those still at the table hear that
// its players changed, so every room's list and the game clients' lists show the new beans and
// rounds.
// Safe from any thread: the accounts and the links guard themselves.
class RoundResults {
public:
    static constexpr int32_t kStake = 100;

    RoundResults(AccountBook& accounts, LobbyLinkSender toLobbyLinks, RoomSender toRoom);

    // Calls nothing back into the game, and into the rooms only to send (toRoom).
    void OnRoundEnded(const hallsim::RoundOutcome& outcome);

private:
    AccountBook& m_accounts;
    const LobbyLinkSender m_toLobbyLinks;
    const RoomSender m_toRoom;
};

}  // namespace devhall
