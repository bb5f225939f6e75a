// Saved logins: up to ten accounts per area with their sealed credentials, in "local.dat".
#include "lobby/userrecord/UserRecordStore.h"

#include "foundation/base/Log.h"
#include "foundation/util/FieldText.h"
#include "foundation/util/ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Keeps the remembered logins in memory as a list of ids, most recent first, and a map from id to
// credential, and moves both to and from one binary file per area. Load fills the store from that
// file; SaveLoginInfo and ClearUserInfo change the memory first and then have Save rewrite the
// file whole. Credentials are plain text in memory and pass through m_seal when written. The Put
// and Read helpers fix the byte layout and must change together.
constexpr size_t kSignatureSize = 10;
constexpr const char* kFileName = "local.dat";

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string DataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return data;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.local/share";
}

std::string AreaFolder(int32_t areaId)
{
    return DataFolder() + "/Orvane/" + std::to_string(areaId);
}

void PutInt32(std::vector<uint8_t>* out, int32_t value)
{
    // Shifting an unsigned copy puts the low byte first whatever the sign or the host's byte
    // order: 2 becomes 02 00 00 00 and -1 becomes FF FF FF FF.
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool ReadInt32(FILE* file, int32_t* value)
{
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4)
        return false;
    *value = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

// A fixed field: the text's bytes, then zero bytes up to its end.
void PutField(std::vector<uint8_t>* out, const std::string& text, size_t size)
{
    // At least one zero byte ends the field: with size 21, a text of 25 bytes is cut to 20 and
    // followed by one zero, and a text of 5 is followed by 16.
    size_t length = std::min(text.size(), size - 1);
    out->insert(out->end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    out->insert(out->end(), size - length, 0);
}

// Reads a field into a zeroed buffer; past the end of the file it reads as zero bytes.
void ReadField(FILE* file, uint8_t* to, size_t size)
{
    // The callers pass uninitialised arrays, so without this a truncated file would yield leftover
    // stack bytes; zeroed, its absent records have empty ids, which Load skips.
    std::memset(to, 0, size);
    size_t got = std::fread(to, 1, size, file);
    (void)got;
}

}  // namespace

CUserRecordStore& CUserRecordStore::GetInstance()
{
    static CUserRecordStore store;
    return store;
}

std::string CUserRecordStore::AreaFilePath(int32_t areaId)
{
    return AreaFolder(areaId) + "/" + kFileName;
}

std::string CUserRecordStore::GetUserID(int32_t index) const
{
    // The cast folds both bounds into one test: -1 becomes 4294967295, which is past the list's
    // end.
    if (static_cast<uint32_t>(index) >= m_userIds.size())
        return std::string();
    return *std::next(m_userIds.begin(), index);
}

std::string CUserRecordStore::GetPwdByUserID(const std::string& userId) const
{
    auto found = m_credentials.find(userId);
    return found == m_credentials.end() ? std::string() : found->second;
}

bool CUserRecordStore::Save(int32_t areaId)
{
    // The folder is named by the environment, in the file system's own form (not GBK).
    std::error_code ignored;
    std::filesystem::create_directories(AreaFolder(areaId), ignored);

    size_t count = std::min(m_userIds.size(), kMaxSaved);
    std::vector<uint8_t> bytes;
    const char signature[kSignatureSize] = {'C', 'L', 'P'};
    bytes.insert(bytes.end(), signature, signature + kSignatureSize);
    PutInt32(&bytes, kSealedVersion);
    PutInt32(&bytes, m_networkType);
    PutInt32(&bytes, static_cast<int32_t>(count));
    std::vector<const std::string*> saved;
    for (auto id = m_userIds.begin(); saved.size() < count; ++id)
        saved.push_back(&*id);
    // Runs from the oldest to the most recent, since Load puts each record it reads at the front:
    // ids C, B, A are written as A, B, C and come back as C, B, A.
    for (size_t i = count; i-- > 0;) {
        // An offset is kept, not a pointer, because PutField may reallocate the vector. The seal
        // is bound to the padded 21 bytes as they stand in the file, the same bytes Load hands to
        // Unseal.
        size_t idAt = bytes.size();
        PutField(&bytes, *saved[i], kIdField);
        uint8_t sealed[CCredentialSeal::kSealedSize];
        // Without a usable key nothing is written: the credential is never written readable, and a
        // file written without it would lose the credentials of every login saved before.
        if (!m_seal.Seal(GetPwdByUserID(*saved[i]), bytes.data() + idAt, kIdField, sealed)) {
            Log(LOG_ERROR, "CUserRecordStore::Save: the credentials cannot be sealed; the file is kept as it was");
            errno = ENOKEY;
            return false;
        }
        bytes.insert(bytes.end(), sealed, sealed + sizeof(sealed));
    }

    // Written whole or not at all: a failed save keeps every login of the file before it.
    return ReplaceFileBytes(AreaFilePath(areaId), std::string(bytes.begin(), bytes.end()), 0600,
                            "CUserRecordStore::Save");
}

void CUserRecordStore::Load(int32_t areaId)
{
    File file(std::fopen(AreaFilePath(areaId).c_str(), "rbe"));
    if (!file)
        file.reset(std::fopen((std::string("./") + kFileName).c_str(), "rbe"));
    if (!file)
        return;

    uint8_t signature[kSignatureSize];
    int32_t version = 0;
    if (std::fread(signature, 1, kSignatureSize, file.get()) != kSignatureSize || !ReadInt32(file.get(), &version))
        return;
    if (FieldText(signature, kSignatureSize) != "CLP" || (version != kPlainVersion && version != kSealedVersion))
        return;

    int32_t networkType = 0, count = 0;
    if (!ReadInt32(file.get(), &networkType))
        return;
    // Taken before the count is looked at, so a file without records, as ClearUserInfo leaves it,
    // still restores the network type.
    m_networkType = networkType;
    if (!ReadInt32(file.get(), &count) || count <= 0)
        return;
    count = std::min<int32_t>(count, kMaxSaved);

    for (int32_t i = 0; i < count; ++i) {
        uint8_t idField[kIdField];
        ReadField(file.get(), idField, kIdField);
        std::string credential;
        if (version == kPlainVersion) {
            uint8_t field[kPlainCredentialField];
            ReadField(file.get(), field, sizeof(field));
            credential = FieldText(field, sizeof(field));
        } else {
            uint8_t field[CCredentialSeal::kSealedSize];
            ReadField(file.get(), field, sizeof(field));
            // A field that does not unseal costs the credential but not the login: the id is still
            // listed, with an empty credential.
            if (!m_seal.Unseal(field, idField, kIdField, &credential))
                credential.clear();
        }
        std::string id = FieldText(idField, kIdField);
        if (id.empty())
            continue;
        m_userIds.push_front(id);
        m_credentials[id] = credential;
    }
}

bool CUserRecordStore::SaveLoginInfo(int32_t areaId, const std::string& userId, const std::string& credential,
                                     int32_t networkType)
{
    // Checked before anything changes. PutField stores at most 20 bytes of an id uncut, so a
    // longer one would come back from the file as a different id.
    if (userId.size() >= kIdField || credential.size() > CCredentialSeal::kTextSize) {
        Log(LOG_WARN, "CUserRecordStore::SaveLoginInfo: an id above 20 bytes or a credential above 32 is not kept");
        errno = EINVAL;
        return false;
    }
    m_networkType = networkType;
    // Erasing the old place first keeps the id from being listed twice: with B, A stored, saving A
    // gives A, B.
    auto same = std::find(m_userIds.begin(), m_userIds.end(), userId);
    if (same != m_userIds.end())
        m_userIds.erase(same);
    m_userIds.push_front(userId);
    m_credentials[userId] = credential;
    // The store is already changed here, so when Save fails the login stays in memory though the
    // file lacks it.
    return Save(areaId);
}

bool CUserRecordStore::ClearUserInfo(int32_t areaId)
{
    m_userIds.clear();
    m_credentials.clear();
    // With no ids left Save seals nothing, so this needs no key; the file shrinks to its 22-byte
    // header, 10 for the signature and 12 for three integers.
    return Save(areaId);
}

int CUserRecordStore::RemoveStaleTemporaries()
{
    namespace fs = std::filesystem;
    const fs::path key = CCredentialSeal::KeyFilePath();
    int removed = ::RemoveStaleTemporaries(key.parent_path().string(),
                                           [&](const std::string& name) { return name == key.filename(); });
    std::error_code error;
    // If the folder cannot be opened, the error overload gives an empty range and the loop does
    // not run. Linked folders are skipped, so the clean-up does not follow them elsewhere.
    for (const fs::directory_entry& area : fs::directory_iterator(DataFolder() + "/Orvane", error))
        if (!area.is_symlink(error) && area.is_directory(error))
            removed += ::RemoveStaleTemporaries(area.path().string(),
                                                [](const std::string& name) { return name == kFileName; });
    return removed;
}
