// The development hall's accounts: a text file in its own folder, with two sample accounts.
#pragma once

#include "DevDeployment.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devhall {

struct Account {
    std::string account;
    int32_t numberid = 0;
    std::string nickname;  // UTF-8, as in the file
    int8_t sex = 1;
    int32_t avatar = 1;  // the lobby figure
    int32_t coin1 = 0;
    int32_t coin2 = 0;
    int32_t coin3 = 0;  // beans in hand
    int32_t bankcoin3 = 0;  // beans in the bank
    std::string sealedDigest;  // Seal of the password digest the lobby sends (deployment suffix)
    int32_t head = 1;  // the client head picture
    int32_t question = 0;  // the security question, 1 to 7 (0: none)
    std::string sealedAnswer;  // Seal of its answer
    int32_t identity = 0;  // 0 ordinary, 2 member ... 8 game master (members' days run)
    int32_t flowers = 0;
    int32_t wins = 0;  // the rounds of the sample game played
    int32_t losses = 0;
    int32_t draws = 0;
};

// One prop in a player's bag (kept while the hall runs).
struct BagItem {
    int32_t propid = 0;
    int32_t amount = 0;
};

// The sample accounts the README names.
struct SampleAccount {
    const char* account;
    const char* password;
};
inline constexpr SampleAccount kSampleAccounts[] = {{"player1", "hall123"}, {"player2", "hall456"}, {"gm1", "gm789"}};

// Safe from any thread (m_lock). The file (accounts.txt, mode 0600) holds one account a line,
// tab-separated: account, numberid, nickname, sex, avatar, coin1, coin2, coin3, bankcoin3, sealed
// digest, and optionally head picture, question and sealed answer, then identity and flowers, then
// the rounds won, lost and drawn. It never holds a password, nor
// the digest the lobby sends (which stands for the password): only a SHA-256 of the account name
// and that digest. A file of an older hall holding the digests themselves is sealed when read.
class AccountBook {
public:
    // Reads <folder>/accounts.txt, writing it with the sample accounts when it is missing. When the
    // deployment settings are new, the sample accounts get the new digests (others keep theirs).
    bool Open(const std::string& folder, const DevDeployment& deployment, bool deploymentNew, std::string* error);

    std::optional<Account> Find(const std::string& account);
    std::optional<Account> FindById(int32_t numberid);
    // Replaces the account of the same numberid and writes the file; when its coins, beans, bank
    // or flowers changed, the values' watcher hears of it, and when what others see of the player
    // (nickname, sex, pictures, identity) changed, the base's watcher (each after the book's lock
    // is let go).
    void Update(const Account& account);
    // The watchers of changed values and of a changed base; set before the hall serves anyone.
    void WatchValues(std::function<void(const Account&)> watcher) { m_valuesChanged = std::move(watcher); }
    void WatchBase(std::function<void(const Account&)> watcher) { m_baseChanged = std::move(watcher); }
    // Settles a round in one step: the loser pays the winner the stake in beans in hand (all it
    // has when that is less) and both count the round won and lost; a draw moves nothing and
    // counts a draw for both. The beans moved; -1 when either account is missing.
    int32_t SettleRound(int32_t winner, int32_t loser, int32_t stake, bool draw);
    // Adds an account under the next free numberid (given back); false when the name is taken.
    bool Add(Account* account);
    // Another account than the one of the numberid goes by the nickname (UTF-8).
    bool NicknameTaken(const std::string& nickname, int32_t numberid);

    // Hex SHA-256 of the account name and the secret (a password digest or an answer).
    static std::string Seal(const std::string& account, const std::string& secret);
    // True when the digest is the one the account was sealed with.
    static bool Unseals(const Account& account, const std::string& digest);

    std::vector<BagItem> Bag(int32_t numberid);
    // Adds amount (negative takes away); false when that would leave less than none.
    bool AddToBag(int32_t numberid, int32_t propid, int32_t amount, BagItem* result);

private:
    bool Save();

    std::function<void(const Account&)> m_valuesChanged;
    std::function<void(const Account&)> m_baseChanged;
    std::mutex m_lock;  // guards what follows
    std::string m_path;
    std::vector<Account> m_accounts;
    std::map<int32_t, std::vector<BagItem>> m_bags;
};

}  // namespace devhall
