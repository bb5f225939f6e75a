// The session cipher: AES in CFB-128 mode over one message body at a time.
#pragma once

#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// Not thread-safe: its owner (an encrypted connection) uses it under that connection's lock.
// Every Encrypt and Decrypt starts again from the initialisation vector it is given, so two
// equal bodies under one key give equal cipher texts.
class CStreamCipher {
public:
    static constexpr int kMaxKeyLength = 32;
    static constexpr int kIvLength = 16;

    // defaultKey: the deployment's 32-byte default key, copied; the cipher starts on it.
    explicit CStreamCipher(const uint8_t* defaultKey);
    ~CStreamCipher();
    CStreamCipher(const CStreamCipher&) = delete;
    CStreamCipher& operator=(const CStreamCipher&) = delete;

    // Back to the default key (AES-256). Always true.
    bool ResetToDefault();
    // Makes a session key of 16, 24 or 32 bytes, copies it to key (room for 32) and makes it
    // the current key. Returns its length.
    int MakeKey(uint8_t* key);
    // Accepts only 16, 24 or 32 bytes; any other length keeps the current key and gives false.
    bool SetKey(const uint8_t* key, int length);
    int KeyLength() const { return m_keyLength; }

    // AES CFB-128 over length bytes from the 16-byte iv, starting at byte offset num (0 to 15)
    // of the first block. input and output may be the same buffer. False when the block cipher
    // failed: output is then not to be used.
    bool Encrypt(const uint8_t* input, uint8_t* output, int length, const uint8_t* iv, int num);
    bool Decrypt(const uint8_t* input, uint8_t* output, int length, const uint8_t* iv, int num);

private:
    bool Install(const uint8_t* key, int length);
    bool Run(bool encrypt, const uint8_t* input, uint8_t* output, int length, const uint8_t* iv, int num);
    bool EncryptBlocks(const uint8_t* input, uint8_t* output, int length, uint8_t* feedback);
    bool DecryptBlocks(const uint8_t* input, uint8_t* output, int length, uint8_t* feedback);

    uint8_t m_defaultKey[kMaxKeyLength];
    uint8_t m_key[kMaxKeyLength];
    int m_keyLength = 0;
    // The block cipher (AES-ECB, encrypting) keyed once per key. CFB needs only this direction:
    // each key-stream block is the block cipher of the previous cipher-text block (the vector
    // for the first), so no context has to be restarted per message, and decryption, whose
    // cipher text is known in advance, runs many blocks in one call.
    EVP_CIPHER_CTX* m_blocks;
};
