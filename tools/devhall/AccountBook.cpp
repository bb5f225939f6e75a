// The development hall's accounts: a text file in its own folder, with two sample accounts.
#include "AccountBook.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace devhall {

namespace {

// Keeps the hall's accounts in memory and mirrors them to a text file. Open fills the list from
// the file, or from the samples, and brings older lines up to the present form; later changes are
// made in the list under the lock and the whole file is then written anew. Passwords and answers
// are compared by their seals, a hash bound to the account name. Bags share the lock but are not
// written to the file. Open has to come first, since it sets the path the writing uses.
const char kHeader[] =
    "# The development hall's accounts, one a line, tab-separated (a tab, line end or backslash of\n"
    "# an account or nickname written as \\t, \\n, \\r or \\\\):\n"
    "# account numberid nickname sex avatar coin1 coin2 coin3 bankcoin3 sealed-digest head question sealed-answer\n"
    "# identity flowers wins losses draws\n"
    "# Sealed: SHA-256 of the account and what the lobby sends for the password (which depends on the\n"
    "# program folder's deploy.ini), or for the answer.\n";
constexpr size_t kDigestLength = 32;  // an older file's clear digest
// SHA-256 gives 32 bytes, two hex digits each. The length alone tells a sealed digest from a clear
// one when a line is read.
constexpr size_t kSealLength = 64;

std::vector<Account> Samples(const DevDeployment& deployment)
{
    std::vector<Account> samples(3);
    samples[0] = {
        "player1", 10001, reinterpret_cast<const char*>(u8"棋手一"), 1, 3, 0, 500, 20000, 50000, "", 3, 0, "", 0, 30, 0,
        0,         0};
    samples[1] = {
        "player2", 10002, reinterpret_cast<const char*>(u8"棋手二"), 0, 8, 0, 300, 15000, 10000, "", 8, 0, "", 0, 30, 0,
        0,         0};
    // The game master of the development hall, with beans enough for a blessing on the headline.
    samples[2] = {
        "gm1", 10900, reinterpret_cast<const char*>(u8"网管小七"), 1, 5, 0, 0, 3000000, 0, "", 5, 0, "", 8, 0, 0, 0, 0};
    // Samples and kSampleAccounts are matched by index, so both must list the same accounts in the
    // same order.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i].sealedDigest = AccountBook::Seal(samples[i].account,
                                                    PasswordDigest(deployment, 0, kSampleAccounts[i].password));
    return samples;
}

// A text field as the file holds it: a tab, a line end or a backslash written as "\t", "\n", "\r" and
// "\\", so that no account or nickname can end its field or its line.
std::string EscapeField(const std::string& text)
{
    // Working character by character keeps the added backslashes from being escaped again: a tab
    // becomes a backslash and a 't', and a backslash becomes two.
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The reverse of EscapeField. A backslash before any other character yields that character, which
// also turns a doubled backslash into one; a single backslash at the very end stays as it is.
std::string UnescapeField(const std::string& field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char next = field[++i];
        text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return text;
}

// Reads one line in any of the accepted lengths; fields an older line lacks keep the defaults of
// Account, except head, which follows the avatar. On false the account may be partly filled and
// must not be used.
bool ParseLine(const std::string& line, Account* account)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    // getline gives no field after a final tab: a line ending in a question and an empty answer
    // counts 12 fields, and 13 with an answer. Once identity and flowers follow, the empty answer
    // is a field of its own.
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    // 10 fields in an older file; an empty sealed answer leaves the last tab without a field after it.
    if ((fields.size() != 10 && fields.size() != 12 && fields.size() != 13 && fields.size() != 15 &&
         fields.size() != 18) ||
        fields[0].empty() || (fields[9].size() != kSealLength && fields[9].size() != kDigestLength))
        return false;
    // stoi throws on text that is not a number and on one out of range; both make the line
    // malformed.
    try {
        account->account = UnescapeField(fields[0]);
        account->numberid = std::stoi(fields[1]);
        account->nickname = UnescapeField(fields[2]);
        account->sex = static_cast<int8_t>(std::stoi(fields[3]));
        account->avatar = std::stoi(fields[4]);
        account->coin1 = std::stoi(fields[5]);
        account->coin2 = std::stoi(fields[6]);
        account->coin3 = std::stoi(fields[7]);
        account->bankcoin3 = std::stoi(fields[8]);
        // The seal is made with the unescaped name, the same form Unseals uses later; sealing the
        // escaped one would lock out an account whose name holds a tab or backslash.
        account->sealedDigest = fields[9].size() == kSealLength ? fields[9]
                                                                : AccountBook::Seal(account->account, fields[9]);
        account->head = account->avatar;
        if (fields.size() > 10) {
            account->head = std::stoi(fields[10]);
            account->question = std::stoi(fields[11]);
            account->sealedAnswer = fields.size() >= 13 ? fields[12] : "";
        }
        if (fields.size() >= 15) {
            account->identity = std::stoi(fields[13]);
            account->flowers = std::stoi(fields[14]);
        }
        if (fields.size() == 18) {
            account->wins = std::stoi(fields[15]);
            account->losses = std::stoi(fields[16]);
            account->draws = std::stoi(fields[17]);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

bool AccountBook::Open(const std::string& folder, const DevDeployment& deployment, bool deploymentNew,
                       std::string* error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::error_code ignored;
    // An error here is left to show itself below, when the file cannot be written into the folder.
    std::filesystem::create_directories(folder, ignored);
    m_path = folder + "/accounts.txt";
    m_accounts.clear();
    std::ifstream in(m_path);
    if (!in) {
        m_accounts = Samples(deployment);
        if (!Save()) {
            *error = "cannot write " + m_path;
            return false;
        }
        return true;
    }
    std::string line;
    int number = 0;
    bool clearDigests = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        Account account;
        if (!ParseLine(line, &account)) {
            *error = m_path + ": line " + std::to_string(number) + " is malformed";
            // One malformed line ends the opening before anything is written, so the file stays as
            // it was for mending by hand.
            return false;
        }
        // A seal read from the file stands in the line after a tab; one just computed from a clear
        // digest does not. Not finding it means the file still holds a clear digest and has to be
        // rewritten.
        clearDigests |= line.find('\t' + account.sealedDigest) == std::string::npos;
        m_accounts.push_back(account);
    }
    // The seals cover what the lobby sends, which depends on the deployment settings, so new
    // settings would leave the sample passwords not matching. Only the seal is replaced; coins,
    // nickname and the rest stay.
    if (deploymentNew) {
        const std::vector<Account> samples = Samples(deployment);
        for (Account& account : m_accounts)
            for (const Account& sample : samples)
                if (account.account == sample.account)
                    account.sealedDigest = sample.sealedDigest;
    }
    // A sample account a file of an older hall does not hold yet joins it.
    bool added = false;
    for (const Account& sample : Samples(deployment)) {
        // A sample is left out if either its name or its numberid is in use, so joining never
        // makes a duplicate of one or the other.
        const auto held = [&](const Account& account) {
            return account.account == sample.account || account.numberid == sample.numberid;
        };
        if (std::none_of(m_accounts.begin(), m_accounts.end(), held)) {
            m_accounts.push_back(sample);
            added = true;
        }
    }
    // A file already in order is not rewritten.
    if (deploymentNew || clearDigests || added) {
        if (!Save()) {
            *error = "cannot write " + m_path;
            return false;
        }
    }
    return true;
}

std::optional<Account> AccountBook::Find(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const Account& account : m_accounts)
        if (account.account == name)
            return account;
    return std::nullopt;
}

std::optional<Account> AccountBook::FindById(int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const Account& account : m_accounts)
        if (account.numberid == numberid)
            return account;
    return std::nullopt;
}

// The whole record is replaced, so the caller must pass every field filled, not just the changed
// ones. The account name should stay the same, since the seals are bound to it. An unknown
// numberid changes no account and calls no watcher.
void AccountBook::Update(const Account& changed)
{
    bool valuesChanged = false, baseChanged = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (Account& account : m_accounts) {
            if (account.numberid != changed.numberid)
                continue;
            // The comparison has to come before the assignment, which overwrites the old values.
            valuesChanged = account.coin1 != changed.coin1 || account.coin2 != changed.coin2 ||
                account.coin3 != changed.coin3 || account.bankcoin3 != changed.bankcoin3 ||
                account.flowers != changed.flowers;
            baseChanged = account.nickname != changed.nickname || account.sex != changed.sex ||
                account.avatar != changed.avatar || account.head != changed.head ||
                account.identity != changed.identity;
            account = changed;
        }
        Save();
    }
    // The lock is released by now, so a watcher may call back into the book; with the lock held,
    // such a call would deadlock.
    if (valuesChanged && m_valuesChanged)
        m_valuesChanged(changed);
    if (baseChanged && m_baseChanged)
        m_baseChanged(changed);
}

int32_t AccountBook::SettleRound(int32_t winner, int32_t loser, int32_t stake, bool draw)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Pointers into the vector stay valid here because the lock is held and nothing is added or
    // removed before the return.
    Account* payee = nullptr;
    Account* payer = nullptr;
    for (Account& account : m_accounts) {
        if (account.numberid == winner)
            payee = &account;
        if (account.numberid == loser)
            payer = &account;
    }
    // Both accounts must be found before anything changes, so beans are never taken from one
    // without reaching the other.
    if (!payer || !payee)
        return -1;
    int32_t moved = 0;
    if (draw) {
        ++payee->draws;
        ++payer->draws;
    } else {
        // The loser's beans cannot drop below zero through this: a stake of 500 against 300 in
        // hand moves 300, and a negative stake moves 0.
        moved = std::max(0, std::min(stake, payer->coin3));
        payer->coin3 -= moved;
        payee->coin3 += moved;
        ++payee->wins;
        ++payer->losses;
    }
    Save();
    // A draw gives 0, as does a loser without beans. No watcher is called here, unlike in Update,
    // so telling the players is left to the caller.
    return moved;
}

bool AccountBook::Add(Account* added)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Numbering goes on from the highest numberid in use and starts at 10001 at the lowest. With
    // just the samples present the highest is 10900, so the next account gets 10901; gaps below
    // are not filled.
    int32_t last = 10000;
    for (const Account& account : m_accounts) {
        if (account.account == added->account)
            return false;
        last = std::max(last, account.numberid);
    }
    added->numberid = last + 1;
    m_accounts.push_back(*added);
    Save();
    return true;
}

bool AccountBook::NicknameTaken(const std::string& nickname, int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The account's own number is left out, so a player may keep the present nickname. The bytes
    // are compared as they are, with upper and lower case distinct.
    return std::any_of(m_accounts.begin(), m_accounts.end(), [&](const Account& account) {
        return account.nickname == nickname && account.numberid != numberid;
    });
}

std::string AccountBook::Seal(const std::string& account, const std::string& secret)
{
    // The line end marks where the name stops: without it "ab" with "c" and "a" with "bc" would
    // give the same seal. Changing this text or the digits' case would make every seal already in
    // a file useless.
    const std::string text = account + '\n' + secret;
    uint8_t hash[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text.data(), text.size(), hash, &length, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    // The high half of the byte comes first, so 0x3f becomes "3f".
    for (unsigned i = 0; i < length; ++i)
        hex += {kHex[hash[i] >> 4], kHex[hash[i] & 15]};
    return hex;
}

bool AccountBook::Unseals(const Account& account, const std::string& digest)
{
    // An empty digest is refused before hashing, so it can never match, whatever seal the account
    // holds.
    return !digest.empty() && Seal(account.account, digest) == account.sealedDigest;
}

std::vector<BagItem> AccountBook::Bag(int32_t numberid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Looking up a numberid for the first time creates an empty bag for it, so even this read
    // changes the map and needs the lock. The caller gets a copy.
    return m_bags[numberid];
}

bool AccountBook::AddToBag(int32_t numberid, int32_t propid, int32_t amount, BagItem* result)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<BagItem>& bag = m_bags[numberid];
    for (BagItem& item : bag) {
        if (item.propid != propid)
            continue;
        // Taking 3 from an amount of 2 is refused and leaves the bag and result untouched; taking
        // 2 leaves the prop in the bag with amount 0.
        if (item.amount + amount < 0)
            return false;
        item.amount += amount;
        *result = item;
        return true;
    }
    // A prop the bag does not hold counts as none, so nothing can be taken from it.
    if (amount < 0)
        return false;
    bag.push_back({propid, amount});
    *result = bag.back();
    return true;
}

// The caller must hold m_lock: this reads the path and the list without locking, and locking again
// would deadlock. False means the new text did not take the file's place.
bool AccountBook::Save()
{
    std::ostringstream text;
    text << kHeader;
    // The order must match the indexes in ParseLine, and the 18 fields written make the longest
    // form it accepts. The cast writes sex as a number; an int8_t would go out as a character.
    for (const Account& a : m_accounts)
        text << EscapeField(a.account) << '\t' << a.numberid << '\t' << EscapeField(a.nickname) << '\t' << int(a.sex)
             << '\t' << a.avatar << '\t' << a.coin1 << '\t' << a.coin2 << '\t' << a.coin3 << '\t' << a.bankcoin3 << '\t'
             << a.sealedDigest << '\t' << a.head << '\t' << a.question << '\t' << a.sealedAnswer << '\t' << a.identity
             << '\t' << a.flowers << '\t' << a.wins << '\t' << a.losses << '\t' << a.draws << '\n';
    const std::string data = text.str();
    // Written whole to a temporary file (owner only), then renamed over.
    const std::string temporary = m_path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool written = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    close(fd);
    // A short write counts as a failure and skips the rename, so the previous accounts file stays
    // whole. The rename swaps the files in one step, so a reader finds either the old text or the
    // new.
    return written && std::rename(temporary.c_str(), m_path.c_str()) == 0;
}

}  // namespace devhall
