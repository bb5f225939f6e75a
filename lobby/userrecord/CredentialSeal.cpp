// Sealing of saved credentials with AES-256-GCM under a per-user key file of mode 0600.
#include "lobby/userrecord/CredentialSeal.h"

#include "foundation/base/Log.h"
#include "foundation/base/WholeTransfer.h"
#include "foundation/util/ReplacingFile.h"
#include "foundation/util/crypto/CryptoLibrary.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Encrypts and decrypts short texts under a key kept in one file of the user's configuration
// folder. Seal and Unseal both begin with LoadKey, which reads that file, or makes it when absent,
// and then keeps the key in m_key for the object's later calls. A sealed record is the nonce, the
// encrypted text padded to a fixed size, and the tag, in that order. The context is authenticated
// but not stored, so Unseal needs the same context bytes that Seal was given.
struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { Crypto().EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

std::string ConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask.
    if (config && *config == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config";
}

// Makes a new key file; false when one appeared meanwhile or it cannot be written.
bool CreateKeyFile(const std::string& path, uint8_t* key)
{
    if (Crypto().RAND_bytes(key, 32) != 1)
        return false;
    // Whole or not at all: a key file cut short by a crash or a full disk would be refused for good.
    CReplacingFile file(path, 0600, "CCredentialSeal");
    return file.Write(key, 32) && file.CommitNew();
}

}  // namespace

std::string CCredentialSeal::KeyFilePath()
{
    return ConfigFolder() + "/Orvane/seal.key";
}

bool CCredentialSeal::LoadKey()
{
    if (m_loaded)
        return true;
    std::string folder = ConfigFolder();
    // The folders usually exist already, so the results are not looked at; a folder that cannot be
    // made shows when the key file is opened or created.
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/Orvane").c_str(), 0700);
    std::string path = KeyFilePath();
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file leads to a new key. After another error, such as the one O_NOFOLLOW
        // gives for a symbolic link, a new key would leave everything sealed under the old one
        // unreadable.
        if (errno != ENOENT || !CreateKeyFile(path, m_key)) {
            Log(LOG_ERROR, "CCredentialSeal: the key file cannot be made");
            return false;
        }
        m_loaded = true;
        return true;
    }
    struct stat info {};
    // Tests the open descriptor, not the path, so the file checked is the file read. The mask 077
    // covers the group and other bits: 0600 and 0400 pass, 0640 does not.
    bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        (info.st_mode & 077) == 0 && info.st_size == 32 && ReadAll(fd, m_key, 32);
    close(fd);
    if (!usable) {
        // ReadAll may have filled part of the key before it failed.
        std::memset(m_key, 0, sizeof(m_key));
        Log(LOG_ERROR, "CCredentialSeal: the key file is refused (owner, mode 0600 and 32 bytes are required)");
        return false;
    }
    m_loaded = true;
    return true;
}

bool CCredentialSeal::Seal(const std::string& text, const uint8_t* context, size_t contextSize, uint8_t* out)
{
    std::memset(out, 0, kSealedSize);
    // A text that is too long is refused, not cut, and out stays all zero.
    if (text.size() > kTextSize || !LoadKey())
        return false;
    // The zero padding gives every record the same size, so the text's length does not show, and
    // it marks the end of the text for Unseal.
    uint8_t plain[kTextSize] = {};
    std::memcpy(plain, text.data(), text.size());
    uint8_t* nonce = out;
    uint8_t* cipher = out + kNonceSize;
    uint8_t* tag = cipher + kTextSize;
    const CryptoLibrary& crypto = Crypto();
    CipherContext ctx(crypto.EVP_CIPHER_CTX_new());
    int length = 0;
    // GCM must not use a nonce twice under one key, so each call draws a new one. The update with
    // a null output takes in the context without encrypting it.
    bool sealed = ctx && crypto.RAND_bytes(nonce, kNonceSize) == 1 &&
        crypto.EVP_EncryptInit_ex(ctx.get(), crypto.EVP_aes_256_gcm(), nullptr, m_key, nonce) == 1 &&
        crypto.EVP_EncryptUpdate(ctx.get(), nullptr, &length, context, static_cast<int>(contextSize)) == 1 &&
        crypto.EVP_EncryptUpdate(ctx.get(), cipher, &length, plain, kTextSize) == 1 &&
        crypto.EVP_EncryptFinal_ex(ctx.get(), cipher + length, &length) == 1 &&
        crypto.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    SecureZero(plain, sizeof(plain));
    if (!sealed)
        std::memset(out, 0, kSealedSize);
    return sealed;
}

bool CCredentialSeal::Unseal(const uint8_t* sealed, const uint8_t* context, size_t contextSize, std::string* text)
{
    text->clear();
    if (!LoadKey())
        return false;
    const uint8_t* nonce = sealed;
    const uint8_t* cipher = sealed + kNonceSize;
    uint8_t tag[kTagSize];
    std::memcpy(tag, cipher + kTextSize, kTagSize);
    uint8_t plain[kTextSize] = {};
    const CryptoLibrary& crypto = Crypto();
    CipherContext ctx(crypto.EVP_CIPHER_CTX_new());
    int length = 0;
    // The decrypted bytes are in plain before the tag has been checked; only EVP_DecryptFinal_ex
    // compares it, so nothing goes to the caller until that returns 1.
    bool opened = ctx && crypto.EVP_DecryptInit_ex(ctx.get(), crypto.EVP_aes_256_gcm(), nullptr, m_key, nonce) == 1 &&
        crypto.EVP_DecryptUpdate(ctx.get(), nullptr, &length, context, static_cast<int>(contextSize)) == 1 &&
        crypto.EVP_DecryptUpdate(ctx.get(), plain, &length, cipher, kTextSize) == 1 &&
        crypto.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
        crypto.EVP_DecryptFinal_ex(ctx.get(), plain + length, &length) == 1;
    if (opened)
        text->assign(reinterpret_cast<const char*>(plain), strnlen(reinterpret_cast<const char*>(plain), kTextSize));
    SecureZero(plain, sizeof(plain));
    return opened;
}
