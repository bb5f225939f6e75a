// OpenSSL's libcrypto, loaded by the first call that needs it.
#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstddef>

// The functions the programs call, each under its OpenSSL name.
#define HALL_CRYPTO_FUNCTIONS(X)                                                                                       \
    X(OPENSSL_init_crypto)                                                                                             \
    X(RAND_bytes)                                                                                                      \
    X(EVP_CIPHER_CTX_new)                                                                                              \
    X(EVP_CIPHER_CTX_free)                                                                                             \
    X(EVP_CIPHER_CTX_ctrl)                                                                                             \
    X(EVP_CIPHER_CTX_set_padding)                                                                                      \
    X(EVP_EncryptInit_ex)                                                                                              \
    X(EVP_EncryptUpdate)                                                                                               \
    X(EVP_EncryptFinal_ex)                                                                                             \
    X(EVP_DecryptInit_ex)                                                                                              \
    X(EVP_DecryptUpdate)                                                                                               \
    X(EVP_DecryptFinal_ex)                                                                                             \
    X(EVP_aes_128_ecb)                                                                                                 \
    X(EVP_aes_192_ecb)                                                                                                 \
    X(EVP_aes_256_ecb)                                                                                                 \
    X(EVP_aes_256_gcm)

struct CryptoLibrary {
#define HALL_CRYPTO_MEMBER(name) decltype(&::name) name;
    HALL_CRYPTO_FUNCTIONS(HALL_CRYPTO_MEMBER)
#undef HALL_CRYPTO_MEMBER
};

// The library's functions, loaded on the first call (from any thread; later calls return at once)
// and set up without an exit clean-up. When the library or one of them cannot be loaded, every
// function fails as OpenSSL reports a failure (0 or null) and the reason is written to standard
// error once.
const CryptoLibrary& Crypto();

// Overwrites memory that held a key or a plain text with zeros the compiler keeps; needs no library.
void SecureZero(void* data, size_t size);
