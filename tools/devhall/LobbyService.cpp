// The development hall's lobby (verify) server: login, player records, online counts and the bank.
#include "LobbyService.h"

#include "DevRecords.h"
#include "common/protocol/LobbyMsgId.h"
#include "common/protocol/ResultCode.h"

#include <cstdio>
#include <cstdlib>

namespace devhall {

namespace {

using hallsim::BodyReader;
using hallsim::Frame;
using hallsim::SimLink;

// Signs players in, answers the lobby's general requests and moves beans between purse and bank.
// The constructor ties each message id to a method through Serve, whose wrapper either runs the
// handler or queues the request while Hold is in force for that id; Release then works off the
// queue. m_signedIn maps links to player numbers under m_lock, and m_held is guarded separately by
// m_heldLock. Both are plain mutexes, so a method that takes one must not be called by code
// already holding it.
constexpr int kLogin = LobbyMsgId::Login, kRequest = LobbyMsgId::LobbyRequest, kBank = LobbyMsgId::Bank,
              kOnline = LobbyMsgId::OnlineCount;
constexpr int32_t kRefreshOnline = 11, kBankPasswordState = 25, kIdentityRequest = 8, kQuestionRequest = 12,
                  kReliefCoin = 21, kTransferLimits = 24;
constexpr int32_t kBankShort = ResultCode::BalanceTooLow, kBankBelowLeast = ResultCode::BelowLeast,
                  kBankPassword = ResultCode::WrongBankPassword;

}  // namespace

void SendBody(SimLink& link, int id, const std::vector<uint8_t>& body)
{
    link.SendFrame(id, body.data(), static_cast<int>(body.size()));
}

// The pid is the message id of the request being answered; ext1 and ext2 carry values particular
// to it, such as the account number after a login.
void SendResult(SimLink& link, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2)
{
    SendBody(link, LobbyMsgId::Result, hallsim::ResultBody(pid, reason, ext1, ext2));
}

// The handlers capture this, so the service must stay at its address for as long as m_role can
// call them.
LobbyService::LobbyService(const DevDeployment& deployment, AccountBook& accounts, std::function<int(int32_t)> online,
                           std::string initialBankPassword)
    : m_role(hallsim::HallKind::Lobby, deployment.keys), m_deployment(deployment), m_accounts(accounts),
      m_online(std::move(online)), m_initialBankPassword(std::move(initialBankPassword))
{
    Serve(kLogin, [this](SimLink& link, const Frame& frame) { OnLogin(link, frame); });
    Serve(kRequest, [this](SimLink& link, const Frame& frame) { OnRequest(link, frame); });
    Serve(kBank, [this](SimLink& link, const Frame& frame) { OnBank(link, frame); });
    Serve(LobbyMsgId::Register, [this](SimLink& link, const Frame& frame) { OnRegister(link, frame); });
    Serve(LobbyMsgId::PersonalInfo, [this](SimLink& link, const Frame& frame) { OnGameInfo(link, frame); });
    Serve(LobbyMsgId::IdentityInfo, [this](SimLink& link, const Frame& frame) { OnIdentity(link, frame); });
    Serve(LobbyMsgId::Password, [this](SimLink& link, const Frame& frame) { OnPasswordChange(link, frame); });
    Serve(LobbyMsgId::Question, [this](SimLink& link, const Frame& frame) { OnPasswordReset(link, frame); });
    Serve(LobbyMsgId::Msg25200, [this](SimLink& link, const Frame& frame) { OnSecurityReset(link, frame); });
    Serve(LobbyMsgId::Signature, [this](SimLink& link, const Frame& frame) { OnSignature(link, frame); });
    Serve(LobbyMsgId::Transfer, [this](SimLink& link, const Frame& frame) { OnTransfer(link, frame); });
    Serve(LobbyMsgId::Transfer25182, [this](SimLink& link, const Frame& frame) { OnRecipientQuery(link, frame); });
}

void LobbyService::Serve(int id, std::function<void(SimLink&, const Frame&)> handler)
{
    // The bare handler is kept for Release, and the hall gets a wrapped one. This copy has to come
    // first, because the next statement moves the handler away.
    m_handlers[id] = handler;
    m_role.Hall().SetHandler(id, [this, id, handler = std::move(handler)](SimLink& link, const Frame& frame) {
        {
            // The lock covers only the look-up and the queueing. It is gone before the handler
            // runs, so a slow handler does not block Hold or Release.
            std::lock_guard<std::mutex> lock(m_heldLock);
            if (auto held = m_held.find(id); held != m_held.end()) {
                held->second.push_back({&link, frame});
                return;
            }
        }
        handler(link, frame);
    });
}

void LobbyService::Hold(int id)
{
    std::lock_guard<std::mutex> lock(m_heldLock);
    // Indexing creates an empty queue, and the presence of the key is what makes Serve's wrapper
    // hold requests. A second Hold keeps what is already queued.
    m_held[id];
}

// Ends the hold on an id and handles its queued requests in the order they came. Without a Hold
// before it, nothing happens.
void LobbyService::Release(int id)
{
    std::vector<HeldRequest> held;
    {
        std::lock_guard<std::mutex> lock(m_heldLock);
        auto found = m_held.find(id);
        if (found == m_held.end())
            return;
        // Taking the queue and erasing the key under one lock leaves no gap: a request is either
        // in this queue or finds no key and goes straight to its handler.
        held.swap(found->second);
        m_held.erase(found);
    }
    const auto handler = m_handlers.find(id);
    if (handler == m_handlers.end())
        return;
    // A link may have closed while its request waited; such a request is dropped.
    for (const HeldRequest& request : held)
        if (!request.link->IsClosed())
            handler->second(*request.link, request.frame);
}

// Counts open links, not players: three entries with one closed give 2, and a player signed in on
// two open links counts twice.
int LobbyService::SignedIn()
{
    std::lock_guard<std::mutex> lock(m_lock);
    int count = 0;
    for (const auto& entry : m_signedIn)
        count += !entry.first->IsClosed();
    return count;
}

// Closed links can still be in the map, so a matching number alone is not enough.
bool LobbyService::IsSignedIn(int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& [link, player] : m_signedIn)
        if (player == numberid && !link->IsClosed())
            return true;
    return false;
}

// Sends to every open link of the player and does nothing if there is none. The sending happens
// under m_lock, so callers must not hold it.
void LobbyService::SendToPlayer(int32_t numberid, int id, const std::vector<uint8_t>& body)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& [link, player] : m_signedIn)
        if (player == numberid && !link->IsClosed())
            SendBody(*link, id, body);
}

// Gives 0 when nobody has signed in on the link. Unlike IsSignedIn, it does not ask whether the
// link is closed.
int32_t LobbyService::SignedInOn(SimLink& link)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_signedIn.find(&link);
    return found == m_signedIn.end() ? 0 : found->second;
}

// Finds the account, checks the digest, notes the link as signed in, then sends both records and
// the result. A refused login leaves m_signedIn as it was.
void LobbyService::OnLogin(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    in.I32();
    in.I16();  // login kind
    const std::string name = in.Text();
    const std::string digest = in.Text();
    in.Text();  // MAC address
    if (!in.Ok())
        return;
    // A login may name the account by its number; the records then still carry its name.
    std::optional<Account> account = m_accounts.Find(name);
    // The name is tried as it stands first, so an account named in digits wins over a number. Nine
    // digits reach at most 999999999, which fits an int32_t; "1234567890" has ten and is tried
    // only as a name.
    if (!account && !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos)
        account = m_accounts.FindById(std::atoi(name.c_str()));
    if (!account) {
        std::printf("devhall: login of unknown account \"%s\" refused\n", name.c_str());
        SendResult(link, kLogin, kNoSuchAccount);
        return;
    }
    if (!AccountBook::Unseals(*account, digest)) {
        std::printf("devhall: login of \"%s\" refused: wrong password\n", name.c_str());
        SendResult(link, kLogin, kWrongPassword);
        return;
    }
    {
        // The entry is made before anything is sent, so SendToPlayer can already reach the player
        // when the result arrives. Another login on the same link replaces the number.
        std::lock_guard<std::mutex> lock(m_lock);
        m_signedIn[&link] = account->numberid;
    }
    // The records first, so the login script finds the player's ids when the result arrives.
    SendBody(link, LobbyMsgId::PlayerBase, BaseInfoBody(areaid, *account));
    SendBody(link, LobbyMsgId::PlayerValue, PlayerValueBody(areaid, *account));
    SendResult(link, kLogin, 0, account->numberid);
    std::printf("devhall: \"%s\" (%d) signed in\n", name.c_str(), account->numberid);
    std::fflush(stdout);
}

// One message id carries many small requests, told apart by type. All fields are read before the
// type is looked at, and the digest is handed on to the methods that take it.
void LobbyService::OnRequest(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    const int32_t numberid = in.I32();
    const std::string name = in.Text();
    const std::string digest = in.Text();
    const int32_t type = in.I32();
    const int32_t value = in.I32();
    if (!in.Ok())
        return;
    if (type == kQuestionRequest) {
        SendQuestion(link, name);
    } else if (type == kIdentityRequest) {
        SendIdentity(link, areaid, numberid, digest);
    } else if (type == kRefreshOnline) {
        // Value 0 asks for the whole lobby, counted here; another value goes to the callback given
        // to the constructor. The value is sent back so the reply can be matched to its question.
        const int online = value == 0 ? SignedIn() : m_online(value);
        SendBody(link, kOnline, hallsim::BodyWriter().I32(online).I32(0).I32(value).Data());
    } else if (type == kTransferLimits) {
        SendTransferLimits(link);
    } else if (type == kReliefCoin) {
        OnReliefCoin(link, areaid, numberid, digest);
    } else if (type == kBankPasswordState) {
        SendResult(link, kRequest, 0, kBankPasswordState, 1);  // every bank has a password: the initial one
    } else {
        // Other types are answered with success and their own type in ext1.
        SendResult(link, kRequest, 0, type);
    }
}

// Moves beans between coin3 and bankcoin3. Direction 1 takes out, and every other value is handled
// as putting in.
void LobbyService::OnBank(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t numberid = in.I32();
    const int32_t areaid = in.I32();
    const std::string digest = in.Text();
    const int32_t direction = in.I32();  // 1 take out, 0 put in
    in.I32();  // coin kind: beans
    const std::string bankDigest = in.Text();
    const int32_t amount = in.I32();
    if (!in.Ok())
        return;
    std::optional<Account> account = m_accounts.FindById(numberid);
    if (!account || !AccountBook::Unseals(*account, digest)) {
        SendResult(link, kBank, kWrongPassword, direction);
        return;
    }
    int32_t reason = 0;
    // The amount must be tested first: -100 would pass the balance test below and move beans the
    // opposite way. Only taking out asks for the bank password.
    if (amount <= 0)
        reason = kBankBelowLeast;
    else if (direction == 1 && !BankUnseals(*account, areaid, bankDigest))
        reason = kBankPassword;
    else if (amount > (direction == 1 ? account->bankcoin3 : account->coin3))
        reason = kBankShort;
    if (reason == 0) {
        // One signed amount serves both directions and keeps the sum. With 1000 in the purse and
        // 500 in the bank, taking out 300 gives 1300 and 200; putting in 300 gives 700 and 800.
        const int32_t moved = direction == 1 ? amount : -amount;
        account->coin3 += moved;
        account->bankcoin3 -= moved;
        m_accounts.Update(*account);
        SendBody(link, LobbyMsgId::PlayerValue, PlayerValueBody(areaid, *account));
    }
    // Sent on success and refusal alike, with the direction in ext1; the new values went out
    // before it only if beans moved.
    SendResult(link, kBank, reason, direction);
}

}  // namespace devhall
