// The test hall's own AES CFB-128 body cipher, written apart from the production one.
#pragma once

#include <cstdint>
#include <vector>

namespace hallsim {

// The deployment values both ends must share.
struct SimKeys {
    uint8_t key[32];  // the default key (AES-256)
    uint8_t iv[16];  // the vector every body starts from
};

// Not thread-safe; a link guards its cipher with its own lock.
class SimCipher {
public:
    explicit SimCipher(const SimKeys& keys);
    // Back to the default key.
    void Reset();
    // Takes 16, 24 or 32 bytes; false (key unchanged) for any other length.
    bool SetKey(const uint8_t* key, int length);
    int KeyLength() const { return m_length; }
    std::vector<uint8_t> Encrypt(const uint8_t* body, int length) const;
    std::vector<uint8_t> Decrypt(const uint8_t* body, int length) const;

private:
    std::vector<uint8_t> Run(const uint8_t* body, int length, bool encrypt) const;

    SimKeys m_keys;
    uint8_t m_key[32];
    int m_length = 32;
};

}  // namespace hallsim
