// The test hall's own AES CFB-128 body cipher, written apart from the production one.
#include "SimCipher.h"

#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

namespace hallsim {

// Encrypts and decrypts whole message bodies with AES through OpenSSL, under a key that can be
// replaced while the starting vector stays fixed. Encrypt and Decrypt share Run, which makes a
// fresh context for each body, so no stream state passes from one body to the next. Both ends
// therefore need only agree on the current key.
SimCipher::SimCipher(const SimKeys& keys) : m_keys(keys)
{
    Reset();
}

void SimCipher::Reset()
{
    std::memcpy(m_key, m_keys.key, 32);
    m_length = 32;
}

bool SimCipher::SetKey(const uint8_t* key, int length)
{
    // Run picks the AES variant from m_length, so only these sizes may be stored.
    if (length != 16 && length != 24 && length != 32)
        return false;
    std::memcpy(m_key, key, static_cast<size_t>(length));
    m_length = length;
    return true;
}

std::vector<uint8_t> SimCipher::Encrypt(const uint8_t* body, int length) const
{
    return Run(body, length, true);
}

std::vector<uint8_t> SimCipher::Decrypt(const uint8_t* body, int length) const
{
    return Run(body, length, false);
}

std::vector<uint8_t> SimCipher::Run(const uint8_t* body, int length, bool encrypt) const
{
    std::vector<uint8_t> out(static_cast<size_t>(length > 0 ? length : 0));
    // An empty body returns before the pointer is used, so null with length 0 is allowed.
    if (out.empty())
        return out;
    const char* name = m_length == 16 ? "AES-128-CFB" : m_length == 24 ? "AES-192-CFB" : "AES-256-CFB";
    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(EVP_CIPHER_fetch(nullptr, name, nullptr),
                                                                   &EVP_CIPHER_free);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0;
    int tail = 0;
    // CFB works as a stream without padding, so the output is exactly as long as the input.
    if (!cipher || !context ||
        EVP_CipherInit_ex2(context.get(), cipher.get(), m_key, m_keys.iv, encrypt ? 1 : 0, nullptr) != 1 ||
        EVP_CipherUpdate(context.get(), out.data(), &written, body, length) != 1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + written, &tail) != 1)
        throw std::runtime_error("hallsim: cipher failure");
    return out;
}

}  // namespace hallsim
