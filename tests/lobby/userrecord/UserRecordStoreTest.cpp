// Saved logins: order and limits of the store, the file layout, sealing, old files and key checks.
#include "lobby/userrecord/UserRecordStore.h"
#include "tools/testkit/LogLines.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/support/faults/WriteFault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace userrecordstore {

// The area number names the folder that holds local.dat, so each area has a file of its own.
constexpr int32_t kArea = 7;
// Ten bytes of signature, then three four-byte integers: the version at 10, the network type at 14
// and the record count at 18, which ends at 22.
constexpr size_t kHeader = 22;
constexpr size_t kSealedRecord = CUserRecordStore::kIdField + CCredentialSeal::kSealedSize;

// A file that cannot be opened reads as an empty string, so tests check the size or compare with
// known bytes before they rely on the content.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement, so a Load that follows
    // sees all the bytes.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads a little-endian integer by starting at its highest byte: 0A 00 00 00 gives 10. The cast to
// uint8_t keeps a byte of 0x80 or more from being sign-extended over the others.
int32_t IntAt(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

// The inverse of IntAt, lowest byte first: 12 becomes 0C 00 00 00, whatever the byte order of the
// machine.
std::string Int32(int32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(static_cast<uint32_t>(value) >> (8 * i)));
    return out;
}

// Pads with zero bytes to a fixed width: "old" in 21 bytes is followed by 18 zeros. The text must
// not be longer than size, since the unsigned subtraction would wrap.
std::string Field(const std::string& text, size_t size)
{
    return text + std::string(size - text.size(), '\0');
}

// The id of the record at index in a sealed file.
std::string RecordId(const std::string& file, size_t index)
{
    std::string field = file.substr(kHeader + index * kSealedRecord, CUserRecordStore::kIdField);
    return field.substr(0, field.find('\0'));
}

// HOME, the data and the config folders point into a temporary folder for each test.
class UserRecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a modifiable
        // string.
        std::string pattern = (fs::temp_directory_path() / "hall-userrecord-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // nullopt marks a variable that was not set, which TearDown must remove instead of
            // setting it to an empty text.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", m_root.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / kDataName).c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / kConfigName).c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(m_root);
    }

    fs::path AreaFile() const { return m_root / kDataName / "Orvane" / std::to_string(kArea) / "local.dat"; }
    // The path has no area in it: one key file serves the logins of all areas, and it lies apart
    // from the data it seals.
    fs::path KeyFile() const { return m_root / kConfigName / "Orvane" / "seal.key"; }

    // Folders from the environment are UTF-8 and may hold any name: "数据", "配置".
    static constexpr const char* kDataName = "\xe6\x95\xb0\xe6\x8d\xae";
    static constexpr const char* kConfigName = "\xe9\x85\x8d\xe7\xbd\xae";

    fs::path m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(UserRecordStoreTest, ElevenIdsKeepTheTenMostRecentWithTheNewestLast)
{
    CUserRecordStore store;
    // Eleven saves, player0 to player10, one more than the file takes.
    for (int i = 0; i <= 10; ++i)
        store.SaveLoginInfo(kArea, "player" + std::to_string(i), "digest" + std::to_string(i), 3);

    std::string file = Bytes(AreaFile());
    ASSERT_EQ(file.size(), kHeader + 10 * kSealedRecord);
    // The length is given because the literal holds zero bytes; without it the string would end
    // after "CLP".
    EXPECT_EQ(file.substr(0, 10), std::string("CLP\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(IntAt(file, 10), CUserRecordStore::kSealedVersion);
    EXPECT_EQ(IntAt(file, 14), 3);
    EXPECT_EQ(IntAt(file, 18), 10);
    // The file lists the oldest first. player0 was dropped, so player1 is record 0 and player10 is
    // record 9.
    EXPECT_EQ(RecordId(file, 0), "player1");
    EXPECT_EQ(RecordId(file, 9), "player10");
    EXPECT_EQ(file.find("digest"), std::string::npos) << "no credential stands readable in the file";

    EXPECT_EQ(store.GetUserCount(), 11) << "the oldest stays in memory";
    EXPECT_EQ(store.GetPwdByUserID("player0"), "digest0");

    CUserRecordStore reloaded;
    reloaded.Load(kArea);
    EXPECT_EQ(reloaded.GetUserCount(), 10);
    EXPECT_EQ(reloaded.GetNetworkType(), 3);
    // Load turns the order of the file round, so index 0 is again the newest login: record 9
    // becomes index 0 and record 0 becomes index 9.
    EXPECT_EQ(reloaded.GetUserID(0), "player10");
    EXPECT_EQ(reloaded.GetUserID(9), "player1");
    EXPECT_EQ(reloaded.GetPwdByUserID("player10"), "digest10");
    EXPECT_EQ(reloaded.GetPwdByUserID("player0"), "");
}

TEST_F(UserRecordStoreTest, ResavingAnIdMovesItToTheFrontOnce)
{
    CUserRecordStore store;
    store.SaveLoginInfo(kArea, "alice", "old", 0);
    store.SaveLoginInfo(kArea, "bob", "b", 0);
    // The second save of alice replaces her credential and her place; a plain insertion would
    // leave three entries and fill index 2.
    store.SaveLoginInfo(kArea, "alice", "new", 1);
    EXPECT_EQ(store.GetUserID(0), "alice");
    EXPECT_EQ(store.GetUserID(1), "bob");
    EXPECT_EQ(store.GetUserID(2), "") << "an index equal to the list's length";
    EXPECT_EQ(store.GetUserID(-1), "");
    EXPECT_EQ(store.GetPwdByUserID("alice"), "new");
    EXPECT_EQ(store.GetPwdByUserID("carol"), "");
    EXPECT_EQ(IntAt(Bytes(AreaFile()), 18), 2);
}

TEST_F(UserRecordStoreTest, ClearingWritesCountZeroAndLoadingItTakesOnlyTheNetworkType)
{
    CUserRecordStore store;
    store.SaveLoginInfo(kArea, "alice", "a", 4);
    store.ClearUserInfo(kArea);
    EXPECT_EQ(store.GetUserCount(), 0);
    std::string file = Bytes(AreaFile());
    // A cleared file is the header alone: the network type stays and no record follows.
    ASSERT_EQ(file.size(), kHeader);
    EXPECT_EQ(IntAt(file, 14), 4);
    EXPECT_EQ(IntAt(file, 18), 0);

    CUserRecordStore reloaded;
    reloaded.Load(kArea);
    EXPECT_EQ(reloaded.GetNetworkType(), 4);
    EXPECT_EQ(reloaded.GetUserCount(), 0);
    EXPECT_EQ(reloaded.GetUserID(0), "");
}

TEST_F(UserRecordStoreTest, AnEmptyIdIsKeptInMemoryAndDroppedWhenRead)
{
    CUserRecordStore store;
    store.SaveLoginInfo(kArea, "alice", "a", 0);
    store.SaveLoginInfo(kArea, "", "x", 0);
    EXPECT_EQ(store.GetUserCount(), 2);
    // The empty id is counted in the file as well, so the count there may be higher than what Load
    // brings back.
    EXPECT_EQ(IntAt(Bytes(AreaFile()), 18), 2);

    CUserRecordStore reloaded;
    reloaded.Load(kArea);
    EXPECT_EQ(reloaded.GetUserCount(), 1);
    EXPECT_EQ(reloaded.GetUserID(0), "alice");
}

TEST_F(UserRecordStoreTest, LoadingTwiceListsIdsTwiceButCountsThemOnce)
{
    CUserRecordStore writer;
    writer.SaveLoginInfo(kArea, "alice", "a", 0);
    writer.SaveLoginInfo(kArea, "bob", "b", 0);

    CUserRecordStore store;
    store.Load(kArea);
    store.Load(kArea);
    // The count is of distinct ids, while GetUserID walks the list, which holds four entries after
    // two loads. Going by GetUserCount alone would stop after index 1.
    EXPECT_EQ(store.GetUserCount(), 2);
    EXPECT_EQ(store.GetUserID(0), "bob");
    EXPECT_EQ(store.GetUserID(1), "alice");
    EXPECT_EQ(store.GetUserID(2), "bob");
    EXPECT_EQ(store.GetUserID(3), "alice");
    EXPECT_EQ(store.GetUserID(4), "");
}

TEST_F(UserRecordStoreTest, AVersionOneFileLoadsAndTheNextSaveSealsIt)
{
    // Version 1: two records, the oldest first, credentials as text; a count of 12 is cut to 10
    // and the records past the file's end read as empty and are skipped.
    std::string file = std::string("CLP\0junk!!", 10) + Int32(1) + Int32(2) + Int32(12) + Field("old", 21) +
        Field("0123456789abcdef0123456789abcdef", 33) + Field("\xD5\xC5\xC8\xFD", 21) + Field("pw", 33);
    // The bytes after the zero in the signature are junk on purpose: only "CLP" up to that zero
    // counts. The file has 22 + 2 * (21 + 33) = 130 bytes, so records 2 to 9 of the ten that are
    // read lie past its end.
    WriteBytes(AreaFile(), file);

    CUserRecordStore store;
    store.Load(kArea);
    EXPECT_EQ(store.GetNetworkType(), 2);
    EXPECT_EQ(store.GetUserCount(), 2);
    EXPECT_EQ(store.GetUserID(0), "\xD5\xC5\xC8\xFD");
    EXPECT_EQ(store.GetPwdByUserID("old"), "0123456789abcdef0123456789abcdef");

    store.SaveLoginInfo(kArea, "new", "n", 2);
    std::string sealed = Bytes(AreaFile());
    EXPECT_EQ(IntAt(sealed, 10), CUserRecordStore::kSealedVersion);
    // The save rewrites the whole file, so the two old records are sealed along with the new one
    // and no credential stays behind as text.
    EXPECT_EQ(sealed.size(), kHeader + 3 * kSealedRecord);
    EXPECT_EQ(sealed.find("0123456789abcdef"), std::string::npos);

    CUserRecordStore reloaded;
    reloaded.Load(kArea);
    EXPECT_EQ(reloaded.GetPwdByUserID("old"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(reloaded.GetPwdByUserID("\xD5\xC5\xC8\xFD"), "pw");
    EXPECT_EQ(reloaded.GetUserID(0), "new");
}

TEST_F(UserRecordStoreTest, WrongSignatureOrVersionLoadsNothing)
{
    // The first head has a wrong letter with a valid version, the second an unknown version. The
    // third lacks the seven bytes of padding, so the fields after it shift and the bytes at 10 to
    // 13 are a zero and "ali".
    for (const std::string& head : {std::string("CLQ\0\0\0\0\0\0\0", 10) + Int32(1),
                                    std::string("CLP\0\0\0\0\0\0\0", 10) + Int32(3), std::string("CLP")}) {
        WriteBytes(AreaFile(), head + Int32(5) + Int32(1) + Field("alice", 21) + Field("a", 33));
        CUserRecordStore store;
        store.Load(kArea);
        // The file says 5. It has to be rejected before any header value is taken over, or the
        // type would change without any logins.
        EXPECT_EQ(store.GetNetworkType(), 0);
        EXPECT_EQ(store.GetUserCount(), 0);
    }
}

TEST_F(UserRecordStoreTest, ATamperedOrMovedCredentialReadsAsEmpty)
{
    CUserRecordStore store;
    store.SaveLoginInfo(kArea, "alice", "secret-a", 0);
    store.SaveLoginInfo(kArea, "bob", "secret-b", 0);
    std::string file = Bytes(AreaFile());

    std::string flipped = file;
    // alice was saved first, so hers is record 0 and her sealed field starts right after the id
    // field. One changed bit is enough for the seal to fail.
    flipped[kHeader + CUserRecordStore::kIdField + 20] ^= 0x01;  // inside alice's sealed field
    WriteBytes(AreaFile(), flipped);
    CUserRecordStore tampered;
    tampered.Load(kArea);
    // A broken seal costs the credential, not the login: the id is still listed, and the record
    // after it is read as usual.
    EXPECT_EQ(tampered.GetUserCount(), 2);
    EXPECT_EQ(tampered.GetPwdByUserID("alice"), "");
    EXPECT_EQ(tampered.GetPwdByUserID("bob"), "secret-b");

    std::string renamed = file;
    // The sealed bytes are untouched here. Reading still gives nothing, because the seal covers
    // the id it was made for, so a credential cannot be moved to another record.
    renamed[kHeader] = 'A';  // alice's id field changed: her credential no longer belongs to it
    WriteBytes(AreaFile(), renamed);
    CUserRecordStore moved;
    moved.Load(kArea);
    EXPECT_EQ(moved.GetPwdByUserID("Alice"), "");
}

TEST_F(UserRecordStoreTest, AKeyFileOthersCanReadIsRefused)
{
    CUserRecordStore store;
    store.SaveLoginInfo(kArea, "alice", "secret", 0);
    struct stat info {};
    ASSERT_EQ(stat(KeyFile().c_str(), &info), 0);
    // The first save made the key file. Its mode must be exactly 0600, while for the login file
    // only the bits of group and others are checked.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(stat(AreaFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);

    ASSERT_EQ(chmod(KeyFile().c_str(), 0644), 0);
    CUserRecordStore refused;
    refused.Load(kArea);
    // Ids are not sealed, so the list works without the key.
    EXPECT_EQ(refused.GetUserID(0), "alice");
    EXPECT_EQ(refused.GetPwdByUserID("alice"), "");

    // A login that cannot be sealed is not saved, and the file keeps the one sealed before: the
    // caller is told (ENOKEY), and nothing is written readable or zero-filled in its place.
    const std::string before = Bytes(AreaFile());
    // errno is cleared first, so that the ENOKEY below can only come from this save.
    errno = 0;
    EXPECT_FALSE(refused.SaveLoginInfo(kArea, "bob", "other-secret", 0));
    EXPECT_EQ(errno, ENOKEY);
    EXPECT_EQ(Bytes(AreaFile()), before);
    EXPECT_EQ(refused.GetPwdByUserID("bob"), "other-secret") << "kept for this run";

    ASSERT_EQ(chmod(KeyFile().c_str(), 0600), 0);
    CUserRecordStore again;
    again.Load(kArea);
    // The same key opens the old login once its mode is right again, so the refusal did not
    // replace the key file. bob was only in the memory of the other store and is not listed.
    EXPECT_EQ(again.GetPwdByUserID("alice"), "secret") << "the login saved before is whole";
    EXPECT_EQ(again.GetUserID(0), "alice");
    EXPECT_EQ(again.GetUserCount(), 1);
}

TEST_F(UserRecordStoreTest, OverlongIdsAndCredentialsAreRefused)
{
    CUserRecordStore store;
    // The longest values that are taken: 20 bytes of id and 32 of credential. One byte more in
    // either refuses the login.
    store.SaveLoginInfo(kArea, std::string(20, 'i'), std::string(32, 'c'), 1);
    store.SaveLoginInfo(kArea, std::string(21, 'j'), "c", 2);
    store.SaveLoginInfo(kArea, "k", std::string(33, 'c'), 3);
    EXPECT_EQ(store.GetUserCount(), 1);
    // A refused login changes nothing, not even the network type: it stays 1 instead of becoming 2
    // or 3.
    EXPECT_EQ(store.GetNetworkType(), 1);

    CUserRecordStore reloaded;
    reloaded.Load(kArea);
    EXPECT_EQ(reloaded.GetPwdByUserID(std::string(20, 'i')), std::string(32, 'c'));
}

// A save that meets a full disk keeps the file of the saves before it, whole, and says so in the
// log: the next login window still lists every remembered login. The key file is made the same way.
TEST_F(UserRecordStoreTest, ASaveOnAFullDiskKeepsTheLoginsSavedBefore)
{
    TempProgramFolder logFolder;  // the log goes to its log/
    LogLines lines;
    LogInit("userrecord", 1, LOG_DEBUG, &lines);
    {
        CUserRecordStore store;
        store.SaveLoginInfo(kArea, "alice", "secret-a", 2);
        store.SaveLoginInfo(kArea, "bob", "secret-b", 2);
        const std::string before = Bytes(AreaFile());
        {
            ScopedWriteFault full("local.dat");
            store.SaveLoginInfo(kArea, "carol", "secret-c", 2);
            store.ClearUserInfo(kArea);
            // The save and the clear each tried the file once. Both are refused, and each leaves
            // one line in the log.
            EXPECT_EQ(full.Refused(), 2);
        }
        EXPECT_EQ(Bytes(AreaFile()), before);
        EXPECT_EQ(lines.Count("CUserRecordStore::Save: "), 2);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(AreaFile().parent_path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"local.dat"}) << "no temporary is left";
    }
    CUserRecordStore next;
    next.Load(kArea);
    // carol and the clearing reached only the memory of the first store, so a new store finds the
    // two logins of the last save that worked.
    EXPECT_EQ(next.GetUserCount(), 2);
    EXPECT_EQ(next.GetUserID(0), "bob");
    EXPECT_EQ(next.GetPwdByUserID("alice"), "secret-a");

    // Without a key file (the disk takes none) the login is not saved at all, rather than saved
    // with its credential zero-filled, which the next start would show as an empty password.
    fs::remove_all(m_root);
    {
        // The key file went with the folder, so this save has to make a new one before it can seal
        // anything.
        ScopedWriteFault full("seal.key");
        CUserRecordStore store;
        errno = 0;
        EXPECT_FALSE(store.SaveLoginInfo(kArea, "alice", "secret-a", 0));
        EXPECT_EQ(errno, ENOKEY);
        EXPECT_GE(full.Refused(), 1);
    }
    EXPECT_FALSE(fs::exists(KeyFile())) << "no key file cut short";
    // is_empty throws for a path that does not exist, so this also shows that the key's folder was
    // made before the write failed.
    EXPECT_TRUE(fs::is_empty(KeyFile().parent_path()));
    EXPECT_FALSE(fs::exists(AreaFile())) << "no login without its credential";
    // Closed here, while the LogLines object handed to LogInit still exists.
    LogClose();
}

}  // namespace userrecordstore
