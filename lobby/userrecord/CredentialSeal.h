// Sealing of saved credentials with AES-256-GCM under a per-user key file of mode 0600.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Stands in for the system's per-user data protection: what is sealed here can be unsealed only
// with the key file of the same account, "<config folder>/Orvane/seal.key" (the config folder is
// $XDG_CONFIG_HOME, else ~/.config). The key file (32 random bytes) is made on first use with
// mode 0600 in a folder of mode 0700; a key file that is not a regular file owned by the user, is
// readable or writable by others, or is not 32 bytes long is refused, and nothing is sealed or
// unsealed with it. The protection goes as far as the file permissions do.
// Used on the UI thread only.
class CCredentialSeal {
public:
    static constexpr size_t kTextSize = 32;  // the longest credential, in bytes
    static constexpr size_t kNonceSize = 12;
    static constexpr size_t kTagSize = 16;
    // A sealed field: nonce, the text padded with zero bytes to kTextSize and encrypted, tag.
    static constexpr size_t kSealedSize = kNonceSize + kTextSize + kTagSize;

    // The key file's path for the current environment.
    static std::string KeyFilePath();

    // Seals up to kTextSize bytes of text into out (kSealedSize bytes), bound to the context bytes
    // (the record's id field), so a field moved to another record does not unseal. False when no
    // key can be had or the text is too long; out is then zero-filled.
    bool Seal(const std::string& text, const uint8_t* context, size_t contextSize, uint8_t* out);
    // The text of a sealed field (up to its first zero byte); false, with an empty text, when the
    // key is missing or refused, or the field or its context was changed.
    bool Unseal(const uint8_t* sealed, const uint8_t* context, size_t contextSize, std::string* text);

private:
    // Reads the key, making the file on first use; false when it is refused or cannot be made.
    bool LoadKey();

    bool m_loaded = false;
    uint8_t m_key[32] = {};
};
