// The development hall's lobby (verify) server: login, player records, online counts and the bank.
#pragma once

#include "AccountBook.h"
#include "DevDeployment.h"
#include "common/protocol/ResultCode.h"
#include "tools/hallsim/HallRole.h"

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace devhall {

// Login reasons the hall answers (the login package shows a text for each).
inline constexpr int32_t kNoSuchAccount = ResultCode::NoSuchPlayer;
inline constexpr int32_t kWrongPassword = ResultCode::WrongLoginPassword;
inline constexpr int32_t kAccountTaken = ResultCode::AccountNameTaken;
inline constexpr int32_t kWrongAnswer = ResultCode::WrongAnswer;

// Safe from any thread: handlers run on the links' reader threads; m_lock guards the sign-ins.
class LobbyService {
public:
    // online(matchid) counts the players of a room or match (matchid 0: the whole hall is counted
    // here); every bank password is initialBankPassword until its player changes it.
    LobbyService(const DevDeployment& deployment, AccountBook& accounts, std::function<int(int32_t)> online,
                 std::string initialBankPassword);

    bool Start(int port) { return m_role.Start(port); }
    void Stop() { m_role.Stop(); }
    int Port() const { return m_role.Port(); }
    hallsim::HallRole& Role() { return m_role; }
    // Players signed in on links that are still open.
    int SignedIn();
    // Whether the player is signed in on a link that is still open.
    bool IsSignedIn(int32_t numberid);
    // Sends the body on every open link the player is signed in on.
    void SendToPlayer(int32_t numberid, int id, const std::vector<uint8_t>& body);
    // The numberid signed in on the link; 0 for none.
    int32_t SignedInOn(hallsim::SimLink& link);
    // A slow hall: requests of the id are recorded as they come and handled only at Release,
    // which handles those held so far in their order (on the caller's thread) and holds no more.
    void Hold(int id);
    void Release(int id);
    // How the hall tells a player something in its own words (UTF-8): set before the hall serves.
    void SetPlayerNotice(std::function<void(int32_t numberid, const std::string& text)> tell)
    {
        m_tell = std::move(tell);
    }

private:
    struct HeldRequest {
        hallsim::SimLink* link;
        hallsim::Frame frame;
    };
    // Serves the id with the handler, unless it is held.
    void Serve(int id, std::function<void(hallsim::SimLink&, const hallsim::Frame&)> handler);

    void OnLogin(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnRequest(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnBank(hallsim::SimLink& link, const hallsim::Frame& frame);
    // The account services (LobbyAccounts.cpp): registration, recovery and the user centre.
    void OnRegister(hallsim::SimLink& link, const hallsim::Frame& frame);
    void SendQuestion(hallsim::SimLink& link, const std::string& name);
    void OnPasswordReset(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnGameInfo(hallsim::SimLink& link, const hallsim::Frame& frame);
    void SendIdentity(hallsim::SimLink& link, int32_t areaid, int32_t numberid, const std::string& digest);
    void OnIdentity(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnPasswordChange(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnSecurityReset(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnSignature(hallsim::SimLink& link, const hallsim::Frame& frame);
    // The bank services (BankServices.cpp): transfers, the recipient's nickname, the bank
    // password and the free beans.
    bool BankUnseals(const Account& account, int32_t areaid, const std::string& digest);
    void SendValuesTo(int32_t numberid, int32_t areaid, const Account& account);
    void SendTransferLimits(hallsim::SimLink& link);
    void OnRecipientQuery(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnTransfer(hallsim::SimLink& link, const hallsim::Frame& frame);
    void OnBankPasswordChange(hallsim::SimLink& link, int32_t numberid, int32_t areaid, const std::string& oldDigest,
                              const std::string& newDigest);
    void OnReliefCoin(hallsim::SimLink& link, int32_t areaid, int32_t numberid, const std::string& digest);

    hallsim::HallRole m_role;
    const DevDeployment m_deployment;
    AccountBook& m_accounts;
    const std::function<int(int32_t)> m_online;
    std::function<void(int32_t numberid, const std::string& text)> m_tell;
    const std::string m_initialBankPassword;
    std::mutex m_lock;
    std::map<hallsim::SimLink*, int32_t> m_signedIn;  // link → numberid
    // The identity items by numberid: legal name, card, mobile and QQ numbers, e-mail (GBK). Kept
    // in memory only, so that no file of the hall holds them.
    std::map<int32_t, std::array<std::string, 5>> m_identities;
    // Bank passwords set while the hall runs (seals, by numberid; the initial one for the others),
    // and the free beans claimed.
    std::map<int32_t, std::string> m_bankSeals;
    std::map<int32_t, int> m_reliefClaims;
    std::mutex m_heldLock;  // guards what follows
    std::map<int, std::vector<HeldRequest>> m_held;  // by id: the requests held, oldest first
    std::map<int, std::function<void(hallsim::SimLink&, const hallsim::Frame&)>> m_handlers;
};

// Sends a result (message 6) on the link.
void SendResult(hallsim::SimLink& link, int32_t pid, int32_t reason, int32_t ext1 = 0, int32_t ext2 = 0);
void SendBody(hallsim::SimLink& link, int id, const std::vector<uint8_t>& body);

}  // namespace devhall
