// The development hall's accounts: a text file in its own folder, with two sample accounts.
#pragma once

#include "DevDeployment.h"

#include <cstdint>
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
    int32_t avatar = 1;
    int32_t coin1 = 0;
    int32_t coin2 = 0;
    int32_t coin3 = 0;      // beans in hand
    int32_t bankcoin3 = 0;  // beans in the bank
    std::string digest;     // the password digest the lobby sends (deployment suffix)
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
inline constexpr SampleAccount kSampleAccounts[] = {{"player1", "hall123"}, {"player2", "hall456"}};

// Safe from any thread (m_lock). The file (accounts.txt, mode 0600) holds one account a line,
// tab-separated: account, numberid, nickname, sex, avatar, coin1, coin2, coin3, bankcoin3, digest.
// It never holds a password: only the digest, which depends on the deployment's suffix.
class AccountBook {
public:
    // Reads <folder>/accounts.txt, writing it with the sample accounts when it is missing. When the
    // deployment settings are new, the sample accounts get the new digests (others keep theirs).
    bool Open(const std::string& folder, const DevDeployment& deployment, bool deploymentNew, std::string* error);

    std::optional<Account> Find(const std::string& account);
    std::optional<Account> FindById(int32_t numberid);
    // Replaces the account of the same numberid and writes the file.
    void Update(const Account& account);

    std::vector<BagItem> Bag(int32_t numberid);
    // Adds amount (negative takes away); false when that would leave less than none.
    bool AddToBag(int32_t numberid, int32_t propid, int32_t amount, BagItem* result);

private:
    bool Save();

    std::mutex m_lock;  // guards what follows
    std::string m_path;
    std::vector<Account> m_accounts;
    std::map<int32_t, std::vector<BagItem>> m_bags;
};

}  // namespace devhall
