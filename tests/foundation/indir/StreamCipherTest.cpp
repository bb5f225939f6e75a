// The session cipher against the NIST CFB-128 vectors, and its key maker.
#include "foundation/indir/KeyGenerator.h"
#include "foundation/indir/StreamCipher.h"
#include "tools/hallsim/SimCipher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads two digits at a time, so "2b7e" gives 0x2b, 0x7e. An odd last digit is dropped, and
// std::stoi throws on a pair it cannot read at all.
std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

const uint8_t kZeroKey[32] = {};

// Key and cipher text are hex text. The key's length picks the AES variant: 32, 48 or 64 digits
// make 16, 24 or 32 bytes.
struct NistCase {
    const char* name;
    const char* key;
    const char* cipherText;
};

// SP 800-38A F.3.13 to F.3.18: CFB128-AES128/192/256, encrypt and decrypt.
const NistCase kNist[] = {
    {"AES128", "2b7e151628aed2a6abf7158809cf4f3c",
     "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
     "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
    {"AES192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a"
     "2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa042ae8fba584b09ff"},
    {"AES256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
     "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471"},
};
// Four 16-byte blocks, shared by the three cases, so the feedback from one block into the next is
// checked as well as the first block.
const char kNistPlain[] = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                          "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kNistIv[] = "000102030405060708090a0b0c0d0e0f";

TEST(StreamCipher, NistCfb128VectorsForAllKeySizes)
{
    std::vector<uint8_t> plain = Hex(kNistPlain);
    std::vector<uint8_t> iv = Hex(kNistIv);
    for (const NistCase& c : kNist) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> key = Hex(c.key);
        std::vector<uint8_t> expected = Hex(c.cipherText);
        CStreamCipher cipher(kZeroKey);
        ASSERT_TRUE(cipher.SetKey(key.data(), static_cast<int>(key.size())));
        std::vector<uint8_t> out(plain.size());
        // The same iv goes to Decrypt below, so a call that advanced the caller's vector in place
        // would make the second check fail.
        ASSERT_TRUE(cipher.Encrypt(plain.data(), out.data(), static_cast<int>(out.size()), iv.data(), 0));
        EXPECT_EQ(out, expected);
        std::vector<uint8_t> back(out.size());
        // Decrypts the published cipher text rather than out, so an error common to both
        // directions cannot cancel itself out.
        ASSERT_TRUE(cipher.Decrypt(expected.data(), back.data(), static_cast<int>(back.size()), iv.data(), 0));
        EXPECT_EQ(back, plain);
    }
}

TEST(StreamCipher, EveryBodyStartsFromTheVector)
{
    std::vector<uint8_t> iv = Hex(kNistIv);
    CStreamCipher cipher(kZeroKey);
    // 100 bytes are six blocks and 4 bytes more. Ending inside a block means that any position or
    // feedback kept from the first call would change the second result.
    std::vector<uint8_t> body(100, 0x5A), first(100), second(100);
    cipher.Encrypt(body.data(), first.data(), 100, iv.data(), 0);
    cipher.Encrypt(body.data(), second.data(), 100, iv.data(), 0);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, body);

    uint8_t untouched = 0x77;
    EXPECT_TRUE(cipher.Encrypt(&untouched, &untouched, 0, iv.data(), 0));
    EXPECT_EQ(untouched, 0x77);
}

// A round trip alone would also pass with a wrong but symmetric cipher, hence the comparison with
// a second implementation under the same key and vector.
TEST(StreamCipher, RoundTripsInPlaceAtOddLengthsAndMatchesTheTestHall)
{
    uint8_t defaultKey[32];
    for (int i = 0; i < 32; ++i)
        defaultKey[i] = static_cast<uint8_t>(i * 7 + 3);
    hallsim::SimKeys keys;
    std::memcpy(keys.key, defaultKey, 32);
    for (int i = 0; i < 16; ++i)
        keys.iv[i] = static_cast<uint8_t>(0xF0 - i);
    CStreamCipher cipher(defaultKey);
    hallsim::SimCipher independent(keys);
    // The lengths lie on and beside block edges: 15, 16 and 17 surround one block, and 4084 is 255
    // blocks and 4 bytes.
    for (int length : {1, 15, 16, 17, 31, 1024, 1040, 2048, 4084}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> plain(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            plain[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 31);
        std::vector<uint8_t> buffer = plain;
        // Source and target are the same buffer, so plain stays apart as the input for the other
        // cipher and as the reference for the round trip.
        cipher.Encrypt(buffer.data(), buffer.data(), length, keys.iv, 0);
        EXPECT_EQ(buffer, independent.Encrypt(plain.data(), length));
        cipher.Decrypt(buffer.data(), buffer.data(), length, keys.iv, 0);
        EXPECT_EQ(buffer, plain);
    }
}

TEST(StreamCipher, InvalidKeyLengthKeepsThePreviousKey)
{
    std::vector<uint8_t> iv = Hex(kNistIv);
    std::vector<uint8_t> key = Hex(kNist[0].key);
    CStreamCipher cipher(kZeroKey);
    ASSERT_TRUE(cipher.SetKey(key.data(), 16));
    // The array holds 20 bytes while the loop also passes 33, so the test relies on SetKey judging
    // the length before it reads the key.
    uint8_t twenty[20] = {1, 2, 3};
    for (int length : {0, 8, 20, 33}) {
        EXPECT_FALSE(cipher.SetKey(twenty, length));
        EXPECT_EQ(cipher.KeyLength(), 16);
    }
    // KeyLength shows only the size. Encrypting the vector again shows that the bytes of the
    // 16-byte key also survived the refusals.
    std::vector<uint8_t> plain = Hex(kNistPlain), out(plain.size());
    cipher.Encrypt(plain.data(), out.data(), static_cast<int>(out.size()), iv.data(), 0);
    EXPECT_EQ(out, Hex(kNist[0].cipherText));

    EXPECT_TRUE(cipher.ResetToDefault());
    EXPECT_EQ(cipher.KeyLength(), 32);
}

TEST(StreamCipher, StartOffsetUsesTheVectorBytesAsKeyStream)
{
    std::vector<uint8_t> iv = Hex(kNistIv);
    CStreamCipher cipher(kZeroKey);
    uint8_t plain[20], out[20], back[20];
    for (int i = 0; i < 20; ++i)
        plain[i] = static_cast<uint8_t>(0xA0 + i);
    // Offset 13 leaves three vector bytes, 13 to 15, as key stream: out[0] is 0xA0 ^ 0x0D = 0xAD.
    // The other 17 bytes need fresh key stream and are checked only by the round trip.
    cipher.Encrypt(plain, out, 20, iv.data(), 13);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], plain[i] ^ iv[static_cast<size_t>(13 + i)]);
    cipher.Decrypt(out, back, 20, iv.data(), 13);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 20), std::vector<uint8_t>(plain, plain + 20));
}

TEST(StreamCipher, MadeKeysHaveTheThreeLengthsAndBecomeCurrent)
{
    std::vector<uint8_t> iv = Hex(kNistIv);
    std::set<int> lengths;
    // One call shows one length, so the set is gathered over many makers and must end up holding
    // 16, 24 and 32.
    for (int i = 0; i < 200; ++i) {
        CStreamCipher maker(kZeroKey);
        uint8_t key[32];
        int length = maker.MakeKey(key);
        lengths.insert(length);
        ASSERT_EQ(maker.KeyLength(), length);
        // The copy knows only the bytes and length MakeKey handed out. Equal output therefore
        // shows that the maker itself now encrypts with that same key.
        CStreamCipher copy(kZeroKey);
        ASSERT_TRUE(copy.SetKey(key, length));
        uint8_t plain[16] = {9}, a[16], b[16];
        maker.Encrypt(plain, a, 16, iv.data(), 0);
        copy.Encrypt(plain, b, 16, iv.data(), 0);
        ASSERT_EQ(0, std::memcmp(a, b, 16));
    }
    EXPECT_EQ(lengths, (std::set<int>{16, 24, 32}));
}

TEST(StreamCipher, MakingKeysLeavesTheLibraryRandomSequenceAlone)
{
    std::srand(4242);
    int expected[3] = {std::rand(), std::rand(), std::rand()};
    // Seeding again restarts the sequence. If MakeKey drew from std::rand or reseeded it, the
    // values read after each call would no longer match expected.
    std::srand(4242);
    int seen[3];
    for (int& value : seen) {
        CStreamCipher cipher(kZeroKey);
        uint8_t key[32];
        cipher.MakeKey(key);
        value = std::rand();
    }
    EXPECT_EQ(std::vector<int>(seen, seen + 3), std::vector<int>(expected, expected + 3));
}

// The crypto library keeps its state while the process exits: a link's thread may still set keys
// and encrypt then (the lobby ends from Qt's exit() when its display is lost).
TEST(StreamCipher, ACipherInUseWhileTheProcessExitsMeetsTheLibraryWhole)
{
    // Whether the exit and the cipher calls collide is a matter of timing, so the race is run
    // several times.
    for (int run = 0; run < 5; ++run) {
        // The exit happens in a child, so the test process survives it and can read the outcome
        // from the status.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CStreamCipher cipher(kZeroKey);
            std::atomic<bool> started{false};
            // The thread uses cipher and started by reference. That holds during the exit because
            // std::exit does not destroy the locals of the calling function.
            std::thread link([&] {
                uint8_t key[32] = {1, 2, 3};
                uint8_t body[256] = {};
                const uint8_t iv[16] = {};
                for (uint8_t round = 0;; ++round) {
                    key[0] = round;
                    // The key length cycles with round: 32, 24, 16. A failed call leaves through
                    // _exit, which skips the exit handlers and reports status 3.
                    if (!cipher.SetKey(key, 32 - 8 * (round % 3)) || !cipher.Encrypt(body, body, sizeof body, iv, 0))
                        _exit(3);
                    started = true;
                }
            });
            // Waits for one complete SetKey and Encrypt, so that the exit begins while the thread
            // is already at work.
            while (!started)
                std::this_thread::yield();
            link.detach();
            // Unlike _exit, this runs the exit handlers and static destructors, and the detached
            // thread keeps calling the cipher meanwhile.
            std::exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << ": status " << status;
    }
}

TEST(KeyGenerator, MultiplyWithCarryWordsAndCarriedBytes)
{
    CKeyGenerator& generator = CKeyGenerator::Instance();
    // The generator is a shared instance, so it is seeded first to make the words below
    // predictable.
    generator.Seed(1, 1);
    // z = 36969, w = 18000: the word (36969 << 16) + 18000 = 0x90690000 + 0x4650, least significant byte first.
    uint8_t first[2];
    generator.NextKeyBytes(2, first);
    EXPECT_EQ(first[0], 0x50);
    EXPECT_EQ(first[1], 0x46);
    uint8_t next[6];
    // Six bytes are the two left over from the first word and the four of a second one.
    generator.NextKeyBytes(6, next);
    EXPECT_EQ(next[0], 0x69);  // the rest of the first word comes before a new one
    EXPECT_EQ(next[1], 0x90);
    // Second step: z = 36969 * 36969 + 0, w = 18000 * 18000 + 0.
    uint32_t z = 36969u * 36969u, w = 18000u * 18000u;
    // The shift keeps only the low 16 bits of z, 0x4B11. With w = 0x134FD900 the word is
    // 0x5E60D900, so the bytes expected are 0x00, 0xD9, 0x60, 0x5E.
    uint32_t word = (z << 16) + w;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(next[2 + i], static_cast<uint8_t>(word >> (8 * i)));
}

}  // namespace
