// Saved logins: up to ten accounts per area with their sealed credentials, in "local.dat".
#pragma once

#include "lobby/userrecord/CredentialSeal.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

// The process's store behind the script object "Quarn.UserRecord". Texts are GBK.
// Used on the UI thread only (the interface kit runs the scripts there); it has no lock.
//
// File of an area: "<data folder>/Orvane/<area id>/local.dat" (the data folder is
// $XDG_DATA_HOME, else ~/.local/share), little-endian:
//   signature "CLP" and seven zero bytes | int32 version | int32 network type | int32 count 0-10 |
//   count records, the oldest first: the id (21 bytes, zero-filled) and the credential.
// Version 1 holds the credential as text (33 bytes, zero-filled); it is still read. Version 2,
// which Save writes, holds it sealed (CCredentialSeal::kSealedSize bytes, bound to the id field).
class CUserRecordStore {
public:
    static constexpr int32_t kPlainVersion = 1;
    static constexpr int32_t kSealedVersion = 2;
    static constexpr size_t kIdField = 21;
    static constexpr size_t kPlainCredentialField = 33;
    static constexpr size_t kMaxSaved = 10;

    static CUserRecordStore& GetInstance();

    // Reads the area's file into the store (ids already there stay behind those read). When the
    // area's file cannot be opened, "./local.dat" of the current folder is tried.
    void Load(int32_t areaId);
    // Writes the ten most recent ids with their credentials; false, with errno saying why, when
    // the file could not be written (it is then kept as it was): ENOKEY when the credentials
    // cannot be sealed (no usable key file).
    bool Save(int32_t areaId);
    // Remembers one login (the id moves to the front) and saves at once; false as Save. An id of
    // more than 20 bytes or a credential of more than 32 is refused: nothing changes and nothing
    // is saved (false, errno EINVAL).
    bool SaveLoginInfo(int32_t areaId, const std::string& userId, const std::string& credential, int32_t networkType);
    // Forgets every login (the network type stays) and saves at once; false as Save.
    bool ClearUserInfo(int32_t areaId);

    // Removes the temporaries of the key file and of every area's file that a save killed
    // before its rename left, of the older unmarked form too (these folders are the lobby's
    // alone); the number removed.
    static int RemoveStaleTemporaries();

    int32_t GetUserCount() const { return static_cast<int32_t>(m_credentials.size()); }
    // The id at index (0 is the most recent); empty outside the list, a negative index included.
    std::string GetUserID(int32_t index) const;
    std::string GetPwdByUserID(const std::string& userId) const;
    int32_t GetNetworkType() const { return m_networkType; }

    // The area's file for the current environment.
    static std::string AreaFilePath(int32_t areaId);

private:
    std::map<std::string, std::string> m_credentials;
    std::list<std::string> m_userIds;
    int32_t m_networkType = 0;
    CCredentialSeal m_seal;
};
