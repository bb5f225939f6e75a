// The development hall's card redemption on the lobby server (message 25170), with two sample cards.
#pragma once

#include "AccountBook.h"
#include "tools/hallsim/HallSim.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace devhall {

// The sample cards the README names: a recharge card of 5000 beans, used once, and a novice card
// of 2000 beans, once per account.
inline constexpr char kRechargeCard[] = "1234567890123456";
inline constexpr char kNoviceCard[] = "8888000011112222";

// Installs its handler on the lobby server's hall before it starts. A request speaks for the
// player signed in on its link (signedIn gives that numberid, 0 for none). Safe from any thread
// (m_lock); the handler runs on the links' reader threads.
class CardService {
public:
    CardService(hallsim::HallSim& lobby, AccountBook& accounts, std::function<int32_t(hallsim::SimLink&)> signedIn);

private:
    void OnCard(hallsim::SimLink& link, const hallsim::Frame& frame);

    AccountBook& m_accounts;
    const std::function<int32_t(hallsim::SimLink&)> m_signedIn;
    std::mutex m_lock;  // guards what follows
    bool m_rechargeUsed = false;
    std::set<int32_t> m_noviceUsed;  // numberids
};

}  // namespace devhall
