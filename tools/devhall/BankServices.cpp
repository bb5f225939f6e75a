// The development hall's bank services: transfers and their limits, the recipient's nickname, the
// bank password and the daily free beans.
#include "LobbyService.h"

#include "DevRecords.h"
#include "common/protocol/LobbyMsgId.h"
#include "common/protocol/ResultCode.h"

#include <cstdio>

namespace devhall {

namespace {

using hallsim::BodyReader;
using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::SimLink;

constexpr int kTransfer = LobbyMsgId::Transfer, kRecipient = LobbyMsgId::Transfer25182, kLimits = LobbyMsgId::Msg25180,
              kRequest = LobbyMsgId::LobbyRequest, kPasswordChange = LobbyMsgId::Password;
// OnTransfer takes reason 0 to mean accepted, so none of these codes may be 0.
constexpr int32_t kSelf = ResultCode::NoSuchPlayer, kNoSuchPlayer = ResultCode::NoSuchRecipient,
                  kBankPassword = ResultCode::WrongBankPassword, kBelowReserve = ResultCode::BalanceTooLow,
                  kAboveMaximum = ResultCode::AboveDailyLimit, kBelowMinimum = ResultCode::BelowLeast;
constexpr int32_t kClaimsUsed = ResultCode::DailyTotalReached, kTooRich = ResultCode::TooRichToClaim;
constexpr int32_t kReliefCoinKind = 21;
// The hall's rules: a transfer of 100 to 100000 beans that leaves at least 10000 in the bank;
// 3000 free beans up to three times a run while hand and bank hold at most 100000.
constexpr int32_t kReserve = 10000, kMaximum = 100000, kMinimum = 100;
// The limit is tested before the beans are added: a player with exactly 100000 may still claim and
// ends at 103000, and the next claim is then refused.
constexpr int32_t kReliefBeans = 3000, kReliefClaims = 3, kReliefLimit = 100000;

void Logged(const char* what, const std::string& account)
{
    // Flushed line by line, so an entry shows at once even when stdout goes to a pipe or a file.
    std::printf("devhall: \"%s\" %s\n", account.c_str(), what);
    std::fflush(stdout);
}

}  // namespace

// Until the player sets one, the bank password is the hall's initial bank password.
bool LobbyService::BankUnseals(const Account& account, int32_t areaid, const std::string& digest)
{
    // Taken here and not by the caller: std::mutex is not recursive, so calling this with m_lock
    // already held would deadlock. It is free again on return, which lets OnBankPasswordChange
    // lock it afterwards.
    std::lock_guard<std::mutex> lock(m_lock);
    const auto set = m_bankSeals.find(account.numberid);
    // No seal means the player has not set a password. The expected digest is then worked out anew
    // for areaid, because the same password gives another digest in the area that leaves out the
    // suffix.
    if (set == m_bankSeals.end())
        return !digest.empty() && digest == PasswordDigest(m_deployment, areaid, m_initialBankPassword);
    // The map keeps a seal made from the account name and the digest, so the given digest is
    // sealed the same way and the seals are compared. areaid plays no part here: the digest must
    // equal the one sent when the password was changed.
    return set->second == AccountBook::Seal(account.account, digest);
}

void LobbyService::SendValuesTo(int32_t numberid, int32_t areaid, const Account& account)
{
    // Held through the sends as well, so the map cannot change during the loop. A caller must not
    // hold m_lock.
    std::lock_guard<std::mutex> lock(m_lock);
    // Keyed by link, so a player signed in on several links is reached on each open one. For a
    // player who is signed in nowhere, nothing is sent.
    for (const auto& [link, id] : m_signedIn)
        if (id == numberid && !link->IsClosed())
            SendBody(*link, LobbyMsgId::PlayerValue, PlayerValueBody(areaid, account));
}

void LobbyService::SendTransferLimits(SimLink& link)
{
    // The first three fields are the constants that OnTransfer tests, so the limits the player
    // sees and the limits enforced change together.
    SendBody(link, kLimits, BodyWriter().I32(kReserve).I32(kMaximum).I32(kMinimum).I32(0).I16(0).I32(0).Data());
}

void LobbyService::OnRecipientQuery(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t numberid = in.I32();
    if (!in.Ok())
        return;
    // A lookup by number alone: no password is asked for, and nothing but the nickname is given
    // back.
    const std::optional<Account> account = m_accounts.FindById(numberid);
    if (!account) {
        // The refusal carries the number asked for, so it can be matched to its query.
        SendResult(link, kRecipient, kNoSuchPlayer, 0, numberid);
        return;
    }
    SendBody(link, kRecipient, BodyWriter().I32(numberid).Text(Gbk(account->nickname)).Data());
}

void LobbyService::OnTransfer(SimLink& link, const Frame& frame)
{
    // The fields must be read in the order they were sent. The recipient's area is not used, but
    // it has to be read to reach the recipient's number behind it.
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    const int32_t senderId = in.I32();
    in.I32();  // the recipient's area: the same hall
    const int32_t recipientId = in.I32();
    const int32_t amount = in.I32();
    const std::string bankDigest = in.Text();
    // One test after the last read covers all the reads before it. A body that fails it is dropped
    // without a result.
    if (!in.Ok())
        return;
    // These are local copies: what is changed below counts only once Update writes it back.
    std::optional<Account> sender = m_accounts.FindById(senderId);
    std::optional<Account> recipient = m_accounts.FindById(recipientId);
    // The first test that fails decides the reason. The sender comes first because the later tests
    // dereference it, and an unknown sender gets the same reason as a wrong bank password. A
    // transfer to oneself must be refused: sender and recipient would be two copies of one
    // account, and the second Update would overwrite the debit with the credit. The range tests
    // come before the subtraction, so a negative amount cannot draw beans from the recipient. For
    // the reserve, a bank of 10500 may give 500 and keep 10000, while 501 would leave 9999 and is
    // refused.
    int32_t reason = 0;
    if (!sender || !BankUnseals(*sender, areaid, bankDigest))
        reason = kBankPassword;
    else if (recipientId == senderId)
        reason = kSelf;
    else if (!recipient)
        reason = kNoSuchPlayer;
    else if (amount < kMinimum)
        reason = kBelowMinimum;
    else if (amount > kMaximum)
        reason = kAboveMaximum;
    else if (sender->bankcoin3 - amount < kReserve)
        reason = kBelowReserve;
    if (reason == 0) {
        // The amount leaves one bank and enters the other unchanged; there is no fee, and beans in
        // hand are not touched.
        sender->bankcoin3 -= amount;
        recipient->bankcoin3 += amount;
        m_accounts.Update(*sender);
        m_accounts.Update(*recipient);
        // The sender's new values go back on the asking link only, the recipient's to every link
        // that player is signed in on. m_lock is not held at this point, as SendValuesTo needs it.
        SendBody(link, LobbyMsgId::PlayerValue, PlayerValueBody(areaid, *sender));
        SendValuesTo(recipientId, areaid, *recipient);
        // The recipient hears who gave what, where the hall can say it (in its room).
        if (m_tell)
            m_tell(recipientId,
                   sender->nickname + reinterpret_cast<const char*>(u8"通过银行赠送给您") + std::to_string(amount) +
                       reinterpret_cast<const char*>(u8"欢乐豆，已存入您的银行。"));
        std::printf("devhall: \"%s\" gave %d beans to \"%s\"\n", sender->account.c_str(), amount,
                    recipient->account.c_str());
        std::fflush(stdout);
    }
    // Sent for refusals and successes alike. On success it follows the new values on the same
    // link, so the balance is already up to date when the result arrives.
    SendResult(link, kTransfer, reason, amount, recipientId);
}

void LobbyService::OnBankPasswordChange(SimLink& link, int32_t numberid, int32_t areaid, const std::string& oldDigest,
                                        const std::string& newDigest)
{
    const std::optional<Account> account = m_accounts.FindById(numberid);
    constexpr int32_t kBankKind = 1;
    // An unknown account, a wrong old password and a new digest of the wrong length share one
    // reason. 32 is the length of an MD5 in hex, the form PasswordDigest gives.
    if (!account || !BankUnseals(*account, areaid, oldDigest) || newDigest.size() != 32) {
        SendResult(link, kPasswordChange, kBankPassword, kBankKind);
        return;
    }
    {
        // Locked only now, since BankUnseals above takes the same mutex, and let go before the
        // answer is sent.
        std::lock_guard<std::mutex> lock(m_lock);
        // Adds the first seal or replaces an earlier one. From here on BankUnseals compares with
        // this entry and no longer accepts the initial password for this player.
        m_bankSeals[numberid] = AccountBook::Seal(account->account, newDigest);
    }
    Logged("changed the bank password", account->account);
    SendResult(link, kPasswordChange, 0, kBankKind);
}

void LobbyService::OnReliefCoin(SimLink& link, int32_t areaid, int32_t numberid, const std::string& digest)
{
    std::optional<Account> account = m_accounts.FindById(numberid);
    // This is the login password's digest, not the bank's: the claim does not go through
    // BankUnseals.
    if (!account || !AccountBook::Unseals(*account, digest)) {
        SendResult(link, kRequest, kWrongPassword, kReliefCoinKind);
        return;
    }
    int32_t left = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The index operator creates a missing entry as 0, so a player's first claim finds 3 left.
        left = kReliefClaims - m_reliefClaims[numberid];
    }
    if (left <= 0) {
        SendResult(link, kRequest, kClaimsUsed, kReliefCoinKind);
        return;
    }
    // Hand and bank count together, so moving beans into the bank does not make a player eligible.
    // The test stands before the count goes up: a refusal here uses up no claim.
    if (account->coin3 + account->bankcoin3 > kReliefLimit) {
        SendResult(link, kRequest, kTooRich, kReliefCoinKind, kReliefLimit);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_reliefClaims[numberid];
    }
    // The free beans go to the hand, not to the bank.
    account->coin3 += kReliefBeans;
    m_accounts.Update(*account);
    SendBody(link, LobbyMsgId::PlayerValue, PlayerValueBody(areaid, *account));
    // left was read before this claim was counted, so left - 1 is what remains: the first claim
    // reports 2, the third 0.
    SendBody(link, LobbyMsgId::Result, hallsim::ResultBody(kRequest, 0, kReliefCoinKind, kReliefBeans, left - 1));
    Logged("claimed free beans", account->account);
}

}  // namespace devhall
