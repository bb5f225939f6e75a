// The development hall's account services: registration, password recovery and the user centre's requests.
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

// Handles the messages that create an account or change its profile, identity items, passwords and
// security question. Each handler reads the whole body in wire order, drops it without an answer
// if the reader is not Ok, checks the request, changes the account and reports through SendResult.
// Accounts come from m_accounts as copies, so a change counts only after Update. Identity items
// live apart in m_identities, under m_lock. SendQuestion and SendIdentity are not handlers
// themselves: OnRequest calls them.
constexpr int kRegister = LobbyMsgId::Register, kGameInfo = LobbyMsgId::PersonalInfo,
              kIdentity = LobbyMsgId::IdentityInfo, kPasswordChange = LobbyMsgId::Password,
              kPasswordReset = LobbyMsgId::Question, kSecurityReset = LobbyMsgId::Msg25200,
              kSignature = LobbyMsgId::Signature, kRequest = LobbyMsgId::LobbyRequest;
constexpr int32_t kAccountLength = ResultCode::AccountNameLength, kNicknameTaken = ResultCode::NicknameTaken,
                  kLoginPassword = ResultCode::WrongPassword, kBankPassword = ResultCode::WrongBankPassword;
// The two kinds share one message id: 2 marks the question sent out, 1 the reset coming in. The
// last value is the OnRequest type that asks for the question.
constexpr int32_t kQuestionKind = 2, kResetKind = 1, kQuestionRequest = 12;
constexpr int32_t kGrantedBeans = 5000;
// A request whose gender is neither 0 (female) nor 1 (male): refused, nothing stored.
constexpr int32_t kBadGender = -1;

// Takes the full 32-bit value from the wire. After the cast to int8_t, 256 would have become 0 and
// passed.
bool IsGender(int32_t sex)
{
    return sex == 0 || sex == 1;
}

void Logged(const char* what, const std::string& account)
{
    std::printf("devhall: \"%s\" %s\n", account.c_str(), what);
    std::fflush(stdout);
}

}  // namespace

// The checks run from gender to name length, account name and nickname; the first that fails gives
// the only answer, and nothing is stored before all have passed.
void LobbyService::OnRegister(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    Account account;
    account.account = in.Text();
    // Unused fields must still be read, because each read moves the reader on to the next field.
    in.I32();  // area
    const std::string nickname = in.Text();
    in.I16();
    const std::string digest = in.Text();
    const int32_t sex = in.I32();
    account.sex = static_cast<int8_t>(sex);
    in.Text();  // the machine address
    account.question = in.I32();
    const std::string answer = in.Text();
    account.avatar = in.I32();
    account.head = in.I32();
    in.I32();  // the referrer
    std::array<std::string, 5> identity;
    identity[0] = in.Text();
    identity[1] = in.Text();
    if (!in.Ok())
        return;
    account.nickname = Utf8(nickname);
    if (!IsGender(sex)) {
        SendResult(link, kRegister, kBadGender);
        return;
    }
    // The length counts bytes; 4 and 16 are both accepted.
    if (account.account.size() < 4 || account.account.size() > 16) {
        SendResult(link, kRegister, kAccountLength);
        return;
    }
    if (m_accounts.Find(account.account)) {
        SendResult(link, kRegister, kAccountTaken);
        return;
    }
    // A new account has no number yet, so 0 stands where OnGameInfo passes the player's own
    // number.
    if (m_accounts.NicknameTaken(account.nickname, 0)) {
        SendResult(link, kRegister, kNicknameTaken);
        return;
    }
    // The account name goes into the seal, so a later comparison must use the same name. Both
    // seals are made before Add takes the record.
    account.sealedDigest = AccountBook::Seal(account.account, digest);
    account.sealedAnswer = AccountBook::Seal(account.account, answer);
    account.coin3 = kGrantedBeans;
    // Add can still refuse after the Find above, so its result decides. The number is read from
    // the account only after this call.
    if (!m_accounts.Add(&account)) {
        SendResult(link, kRegister, kAccountTaken);
        return;
    }
    {
        // Only the first two of the five items come with a registration; OnIdentity can fill the
        // other three later. The lock ends before the answer is sent.
        std::lock_guard<std::mutex> lock(m_lock);
        m_identities[account.numberid] = identity;
    }
    Logged("registered", account.account);
    SendResult(link, kRegister, 0, kGrantedBeans);
}

// The account's question as the server's 25160 record: kind 2, the number, sixteen bytes of its own.
void LobbyService::SendQuestion(SimLink& link, const std::string& name)
{
    // A failure is answered as a result of the lobby request, with type 12 in ext1, while a
    // success goes out under the question's own message id.
    const std::optional<Account> account = m_accounts.Find(name);
    if (!account) {
        SendResult(link, kRequest, kNoSuchAccount, kQuestionRequest);
        return;
    }
    BodyWriter out;
    // The number and three zeros make up the sixteen bytes, the same place in the layout that
    // OnPasswordReset skips with Bytes(16).
    out.I16(kQuestionKind).I32(account->question).I32(account->numberid).I32(0).I32(0).I32(0);
    SendBody(link, kPasswordReset, out.Data());
}

// Sets a new login password for a player who knows the security answer instead of the old
// password. A body of another kind gets no answer.
void LobbyService::OnPasswordReset(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int16_t kind = in.I16();
    in.I32();
    in.Bytes(16);
    const std::string answer = in.Text();
    const std::string digest = in.Text();
    in.I32();
    in.I32();
    const std::string name = in.Text();
    if (!in.Ok() || kind != kResetKind)
        return;
    std::optional<Account> account = m_accounts.Find(name);
    if (!account) {
        SendResult(link, kPasswordReset, kNoSuchAccount);
        return;
    }
    // The stored answer exists only in sealed form, so the given one is sealed with the same name
    // and the seals are compared. An account with no stored answer is refused whatever is sent.
    if (account->sealedAnswer.empty() || AccountBook::Seal(name, answer) != account->sealedAnswer) {
        SendResult(link, kPasswordReset, kWrongAnswer);
        return;
    }
    account->sealedDigest = AccountBook::Seal(name, digest);
    m_accounts.Update(*account);
    Logged("set a new password", name);
    SendResult(link, kPasswordReset, 0);
}

// Changes nickname, gender and pictures once the login digest matches. The account is found by
// number, and all checks come before the first field is changed.
void LobbyService::OnGameInfo(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t numberid = in.I32();
    const int32_t areaid = in.I32();
    const std::string digest = in.Text();
    const std::string nickname = Utf8(in.Text());
    in.I16();
    const int32_t sex = in.I32();
    const int32_t figure = in.I32();
    const int32_t head = in.I32();
    if (!in.Ok())
        return;
    std::optional<Account> account = m_accounts.FindById(numberid);
    if (!account || !AccountBook::Unseals(*account, digest)) {
        SendResult(link, kGameInfo, kWrongPassword);
        return;
    }
    if (!IsGender(sex)) {
        SendResult(link, kGameInfo, kBadGender);
        return;
    }
    if (m_accounts.NicknameTaken(nickname, numberid)) {
        SendResult(link, kGameInfo, kNicknameTaken);
        return;
    }
    account->nickname = nickname;
    account->sex = static_cast<int8_t>(sex);
    account->avatar = figure;
    account->head = head;
    m_accounts.Update(*account);
    // The fresh record goes out before the result, in the same order as in OnLogin.
    SendBody(link, LobbyMsgId::PlayerBase, BaseInfoBody(areaid, *account));
    SendResult(link, kGameInfo, 0);
}

// Unlike the handlers, this sends nothing at all when the number is unknown or the digest is
// wrong.
void LobbyService::SendIdentity(SimLink& link, int32_t areaid, int32_t numberid, const std::string& digest)
{
    const std::optional<Account> account = m_accounts.FindById(numberid);
    if (!account || !AccountBook::Unseals(*account, digest))
        return;
    std::array<std::string, 5> items;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Indexing creates an entry for a number that has none, so such a player gets five empty
        // items. The copy lets the sending happen outside the lock.
        items = m_identities[numberid];
    }
    BodyWriter out;
    out.I32(numberid).I32(areaid).Text("");
    for (const std::string& item : items)
        out.Text(item);
    SendBody(link, kIdentity, out.Data());
}

// Each item is taken once: what the hall holds already stays.
void LobbyService::OnIdentity(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t numberid = in.I32();
    in.I32();
    const std::string digest = in.Text();
    std::array<std::string, 5> items;
    for (std::string& item : items)
        item = in.Text();
    if (!in.Ok())
        return;
    const std::optional<Account> account = m_accounts.FindById(numberid);
    if (!account || !AccountBook::Unseals(*account, digest)) {
        SendResult(link, kIdentity, kWrongPassword);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::array<std::string, 5>& held = m_identities[numberid];
        // After a registration that filled items 0 and 1, a request with all five changes only 2,
        // 3 and 4. An empty incoming item leaves its slot open for a later request. The result is
        // 0 even if nothing was taken.
        for (size_t i = 0; i < held.size(); ++i)
            if (held[i].empty())
                held[i] = items[i];
    }
    SendResult(link, kIdentity, 0);
}

// Kind 0 changes the login password, kind 1 the bank password.
void LobbyService::OnPasswordChange(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t numberid = in.I32();
    const int32_t areaid = in.I32();
    const int32_t kind = in.I32();
    const std::string oldDigest = in.Text();
    const std::string newDigest = in.Text();
    if (!in.Ok())
        return;
    // The bank password has its own method, which sends the answer, so this branch leaves before
    // the account is looked up.
    if (kind == 1) {
        OnBankPasswordChange(link, numberid, areaid, oldDigest, newDigest);
        return;
    }
    std::optional<Account> account = m_accounts.FindById(numberid);
    if (kind != 0) {
        SendResult(link, kPasswordChange, kBankPassword, kind);
        return;
    }
    // The new digest must be exactly 32 characters; another length gets the same code as a wrong
    // old password.
    if (!account || !AccountBook::Unseals(*account, oldDigest) || newDigest.size() != 32) {
        SendResult(link, kPasswordChange, kWrongPassword, kind);
        return;
    }
    account->sealedDigest = AccountBook::Seal(account->account, newDigest);
    m_accounts.Update(*account);
    Logged("changed the login password", account->account);
    SendResult(link, kPasswordChange, 0, kind);
}

// Replaces the security question and answer of the account with the given number. Both go into one
// Update, so the question SendQuestion names and the answer OnPasswordReset checks stay a pair.
void LobbyService::OnSecurityReset(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    in.I32();
    const int32_t numberid = in.I32();
    const std::string loginDigest = in.Text();
    const std::string bankDigest = in.Text();
    const int32_t question = in.I32();
    const std::string answer = in.Text();
    if (!in.Ok())
        return;
    std::optional<Account> account = m_accounts.FindById(numberid);
    if (!account || !AccountBook::Unseals(*account, loginDigest)) {
        SendResult(link, kSecurityReset, kLoginPassword);
        return;
    }
    if (!AccountBook::Unseals(*account, bankDigest)) {
        SendResult(link, kSecurityReset, kBankPassword);
        return;
    }
    account->question = question;
    account->sealedAnswer = AccountBook::Seal(account->account, answer);
    m_accounts.Update(*account);
    SendResult(link, kSecurityReset, 0);
}

// Answers only whether the number belongs to an account; nothing is stored.
void LobbyService::OnSignature(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    in.I32();
    const int32_t numberid = in.I32();
    if (!in.Ok())
        return;
    SendResult(link, kSignature, m_accounts.FindById(numberid) ? 0 : kNoSuchAccount);
}

}  // namespace devhall
