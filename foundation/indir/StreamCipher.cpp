// The session cipher: AES in CFB-128 mode over one message body at a time.
#include "StreamCipher.h"

#include "KeyGenerator.h"
#include "foundation/util/crypto/CryptoLibrary.h"

#include <cstring>

namespace {

constexpr int kBlock = 16;
constexpr int kChunkBlocks = 64;  // blocks decrypted per call of the block cipher

const EVP_CIPHER* CipherFor(int keyLength)
{
    switch (keyLength) {
    case 16:
        return Crypto().EVP_aes_128_ecb();
    case 24:
        return Crypto().EVP_aes_192_ecb();
    case 32:
        return Crypto().EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

// Plain or cipher text combined with key stream; input and output may be the same buffer.
void XorStream(const uint8_t* input, const uint8_t* stream, uint8_t* output, int length)
{
    for (int i = 0; i < length; ++i)
        output[i] = static_cast<uint8_t>(input[i] ^ stream[i]);
}

}  // namespace

CStreamCipher::CStreamCipher(const uint8_t* defaultKey) : m_blocks(Crypto().EVP_CIPHER_CTX_new())
{
    std::memcpy(m_defaultKey, defaultKey, kMaxKeyLength);
    ResetToDefault();
}

CStreamCipher::~CStreamCipher()
{
    Crypto().EVP_CIPHER_CTX_free(m_blocks);
    SecureZero(m_key, sizeof(m_key));
    SecureZero(m_defaultKey, sizeof(m_defaultKey));
}

bool CStreamCipher::ResetToDefault()
{
    Install(m_defaultKey, kMaxKeyLength);
    return true;
}

int CStreamCipher::MakeKey(uint8_t* key)
{
    int length = CKeyGenerator::Instance().NextKeyLength();
    CKeyGenerator::Instance().NextKeyBytes(length, key);
    Install(key, length);
    return length;
}

bool CStreamCipher::SetKey(const uint8_t* key, int length)
{
    if (!CipherFor(length))
        return false;
    return Install(key, length);
}

bool CStreamCipher::Install(const uint8_t* key, int length)
{
    const EVP_CIPHER* cipher = CipherFor(length);
    if (!m_blocks || !cipher)
        return false;
    std::memmove(m_key, key, static_cast<size_t>(length));
    m_keyLength = length;
    return Crypto().EVP_EncryptInit_ex(m_blocks, cipher, nullptr, m_key, nullptr) == 1 &&
        Crypto().EVP_CIPHER_CTX_set_padding(m_blocks, 0) == 1;
}

bool CStreamCipher::Encrypt(const uint8_t* input, uint8_t* output, int length, const uint8_t* iv, int num)
{
    return Run(true, input, output, length, iv, num);
}

bool CStreamCipher::Decrypt(const uint8_t* input, uint8_t* output, int length, const uint8_t* iv, int num)
{
    return Run(false, input, output, length, iv, num);
}

bool CStreamCipher::Run(bool encrypt, const uint8_t* input, uint8_t* output, int length, const uint8_t* iv, int num)
{
    if (length <= 0)
        return true;
    if (!m_blocks)
        return false;  // the context could not be made
    uint8_t feedback[kBlock];
    std::memcpy(feedback, iv, kBlock);
    // A start inside the first block uses the vector's remaining bytes as key stream, as the
    // block cipher's own CFB routine does; the stream then goes on from the updated vector.
    int n = num & (kBlock - 1);
    while (n != 0 && length > 0) {
        uint8_t in = *input++;
        uint8_t out = static_cast<uint8_t>(feedback[n] ^ in);
        feedback[n] = encrypt ? out : in;
        *output++ = out;
        --length;
        n = (n + 1) & (kBlock - 1);
    }
    if (length == 0)
        return true;
    return encrypt ? EncryptBlocks(input, output, length, feedback) : DecryptBlocks(input, output, length, feedback);
}

// Block after block: each key-stream block needs the cipher text just made.
bool CStreamCipher::EncryptBlocks(const uint8_t* input, uint8_t* output, int length, uint8_t* feedback)
{
    const auto encryptUpdate = Crypto().EVP_EncryptUpdate;
    while (length > 0) {
        uint8_t stream[kBlock];
        int written = 0;
        if (encryptUpdate(m_blocks, stream, &written, feedback, kBlock) != 1)
            return false;
        int take = length < kBlock ? length : kBlock;
        if (take == kBlock) {
            // Made in a block of its own, which cannot alias the input: the loop then runs as
            // one vector operation. The cipher text feeds the next block.
            uint8_t block[kBlock];
            XorStream(input, stream, block, kBlock);
            std::memcpy(output, block, kBlock);
            std::memcpy(feedback, block, kBlock);
        } else {
            XorStream(input, stream, output, take);
        }
        input += take;
        output += take;
        length -= take;
    }
    return true;
}

// The cipher text is all there: the key stream of a whole chunk comes from one call.
bool CStreamCipher::DecryptBlocks(const uint8_t* input, uint8_t* output, int length, uint8_t* feedback)
{
    uint8_t feed[kChunkBlocks * kBlock];
    uint8_t stream[kChunkBlocks * kBlock];
    while (length > 0) {
        int bytes = length < static_cast<int>(sizeof(feed)) ? length : static_cast<int>(sizeof(feed));
        int blocks = (bytes + kBlock - 1) / kBlock;
        std::memcpy(feed, feedback, kBlock);
        std::memcpy(feed + kBlock, input, static_cast<size_t>((blocks - 1) * kBlock));
        if (bytes == static_cast<int>(sizeof(feed)))
            std::memcpy(feedback, input + bytes - kBlock, kBlock);  // before an in-place output overwrites it
        int written = 0;
        if (Crypto().EVP_EncryptUpdate(m_blocks, stream, &written, feed, blocks * kBlock) != 1)
            return false;
        XorStream(input, stream, output, bytes);
        input += bytes;
        output += bytes;
        length -= bytes;
    }
    return true;
}
