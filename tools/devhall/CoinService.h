// The development hall's coin server: the coin account, the bag and a small mall.
#pragma once

#include "AccountBook.h"
#include "DevDeployment.h"
#include "common/protocol/ResultCode.h"
#include "tools/hallsim/HallRole.h"

namespace devhall {

// Reasons of a refused purchase (the mall package shows a text for each).
inline constexpr int32_t kNotEnoughBeans = ResultCode::PropNotEnoughBeans;
inline constexpr int32_t kNoSuchItem = ResultCode::PropUnknown;

// Safe from any thread: handlers run on the links' reader threads; the accounts guard themselves.
class CoinService {
public:
    CoinService(const DevDeployment& deployment, AccountBook& accounts);

    bool Start(int port) { return m_role.Start(port); }
    void Stop() { m_role.Stop(); }
    int Port() const { return m_role.Port(); }
    hallsim::HallRole& Role() { return m_role; }

private:
    void OnAccount(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnBag(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnShop(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnBuy(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnUse(hallsim::SimLink& link, const hallsim::Frame& frame);

    hallsim::HallRole m_role;
    AccountBook& m_accounts;
};

}  // namespace devhall
