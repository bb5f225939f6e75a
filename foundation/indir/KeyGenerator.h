// The multiply-with-carry generator that makes session key bytes.
#pragma once

#include <cstdint>

// One process-wide generator shared by every cipher. Safe from any thread: takes its own lock.
// The words are seeded from the processor's time-stamp counter at the first use, unless Seed
// came first; bytes are taken from each output word least significant first, and a word's
// unused bytes carry over to the next call.
class CKeyGenerator {
public:
    static CKeyGenerator& Instance();

    // Fills target with count generator bytes.
    void NextKeyBytes(int count, uint8_t* target);
    // A session key length: 16, 24 or 32, from a private generator (never the C library's rand).
    int NextKeyLength();
    // Sets the two words and restarts at a fresh word; for tests and reproducible runs.
    void Seed(uint32_t z, uint32_t w);

private:
    CKeyGenerator() = default;
    void Step();

    uint32_t m_z = 0;
    uint32_t m_w = 0;
    uint32_t m_word = 0;
    int m_index = 4;  // 4: the current word is used up, the next byte steps the generator
    bool m_seeded = false;
    uint64_t m_lengthState = 0;
};
