// The development hall's card redemption on the lobby server (message 25170), with two sample cards.
#include "CardService.h"

#include "DevRecords.h"
#include "common/protocol/LobbyMsgId.h"
#include "common/protocol/ResultCode.h"
#include "tools/hallsim/HallRole.h"

namespace devhall {

namespace {

// kCard is both the message handled here and the request that each result names as the one it
// answers.
constexpr int kCardAnswer = LobbyMsgId::Result, kCardValues = LobbyMsgId::PlayerValue, kCard = LobbyMsgId::NoviceCard;
constexpr int32_t kUnknownCard = ResultCode::NoSuchCard, kCardUsed = ResultCode::CardUsed,
                  kNoviceCardUsed = ResultCode::NoviceCardTaken;
constexpr int32_t kRechargeBeans = 5000, kNoviceBeans = 2000;
constexpr int32_t kBeans = 3;  // the currency of the credit

void SendCardFrame(hallsim::SimLink& link, int id, const std::vector<uint8_t>& body)
{
    link.SendFrame(id, body.data(), static_cast<int>(body.size()));
}

}  // namespace

CardService::CardService(hallsim::HallSim& lobby, AccountBook& accounts,
                         std::function<int32_t(hallsim::SimLink&)> signedIn)
    : m_accounts(accounts), m_signedIn(std::move(signedIn))
{
    // The handler keeps a pointer to this service, so the service must live as long as the hall
    // can still deliver frames.
    lobby.SetHandler(kCard, [this](hallsim::SimLink& link, const hallsim::Frame& frame) { OnCard(link, frame); });
}

void CardService::OnCard(hallsim::SimLink& link, const hallsim::Frame& frame)
{
    hallsim::BodyReader in(frame.body);
    in.I32();  // kind, always 1
    const int32_t areaid = in.I32();
    const int32_t numberid = in.I32();
    const std::string code = in.Text();
    // The account is looked up only when the whole body could be read; otherwise it stays empty
    // and the next test drops the request.
    std::optional<Account> account = in.Ok() ? m_accounts.FindById(numberid) : std::nullopt;
    // The number in the body must be the one signed in on this link, so a player cannot redeem a
    // card in another's name. Such a request gets no answer.
    if (!account || m_signedIn(link) != numberid)
        return;
    int32_t reason = 0, kind = 0, amount = 0;
    {
        // Testing a card and marking it used happen under one lock; otherwise two links could both
        // find the same card unused.
        std::lock_guard<std::mutex> lock(m_lock);
        if (code == kRechargeCard) {
            // The old flag must be read before it is set, or the first use would be refused too.
            reason = m_rechargeUsed ? kCardUsed : 0;
            m_rechargeUsed = true;
            kind = 1;
            amount = kRechargeBeans;
        } else if (code == kNoviceCard) {
            // insert reports false when the number is already in the set, so one call both tests
            // and marks the account.
            reason = m_noviceUsed.insert(numberid).second ? 0 : kNoviceCardUsed;
            amount = kNoviceBeans;
        } else {
            reason = kUnknownCard;
        }
    }
    // A refused card leaves the account untouched, though amount may already be set.
    if (reason != 0) {
        SendCardFrame(link, kCardAnswer, hallsim::ResultBody(kCard, reason));
        return;
    }
    account->coin3 += amount;
    m_accounts.Update(*account);
    // The new values go out before the result, so the balance is current when the success is
    // shown.
    SendCardFrame(link, kCardValues, PlayerValueBody(areaid, *account));
    SendCardFrame(link, kCardAnswer, hallsim::ResultBody(kCard, 0, kind, kBeans, amount));
}

}  // namespace devhall
