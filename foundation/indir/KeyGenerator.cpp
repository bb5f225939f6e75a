// The multiply-with-carry generator that makes session key bytes.
#include "KeyGenerator.h"

#include <chrono>
#include <mutex>
#include <random>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

// Deals out key bytes from two 16-bit multiply-with-carry words, and key lengths from a separate
// xorshift state. One lock guards both, since callers share a single instance. Bytes are cut from
// a 32-bit word that is renewed after its fourth byte.
std::mutex g_lock;

uint64_t TimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

}  // namespace

CKeyGenerator& CKeyGenerator::Instance()
{
    static CKeyGenerator* generator = new CKeyGenerator();
    return *generator;
}

void CKeyGenerator::Seed(uint32_t z, uint32_t w)
{
    std::lock_guard<std::mutex> lock(g_lock);
    m_z = z;
    m_w = w;
    // Marks the word as used up, so no byte of the old sequence follows the new seed.
    m_index = 4;
    m_seeded = true;
}

// Runs with g_lock already held by the caller; the mutex is not recursive, so locking here would
// deadlock.
void CKeyGenerator::Step()
{
    // The low half is multiplied, the high half is the carry: 0x00010002 gives 36969 * 2 + 1 =
    // 73939.
    m_z = 36969u * (m_z & 65535u) + (m_z >> 16);
    m_w = 18000u * (m_w & 65535u) + (m_w >> 16);
    m_word = (m_z << 16) + m_w;
    m_index = 0;
}

void CKeyGenerator::NextKeyBytes(int count, uint8_t* target)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!m_seeded) {
        uint64_t tsc = TimeStampCounter();
        m_w = static_cast<uint32_t>(tsc);
        m_z = static_cast<uint32_t>(tsc >> 32);
        m_seeded = true;
    }
    for (int i = 0; i < count; ++i) {
        if (m_index == 4)
            Step();
        // A word 0x11223344 gives 0x44, 0x33, 0x22, 0x11.
        target[i] = static_cast<uint8_t>(m_word >> (8 * m_index));
        ++m_index;
    }
}

int CKeyGenerator::NextKeyLength()
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Zero means unseeded; the final 1 bit keeps the seed nonzero, as xorshift would never leave
    // zero.
    if (m_lengthState == 0)
        m_lengthState = (static_cast<uint64_t>(std::random_device{}()) << 32) | std::random_device{}() | 1;
    // xorshift64: enough to spread the three lengths, and private to this generator.
    m_lengthState ^= m_lengthState << 13;
    m_lengthState ^= m_lengthState >> 7;
    m_lengthState ^= m_lengthState << 17;
    static const int kLengths[3] = {16, 24, 32};
    return kLengths[m_lengthState % 3];
}
