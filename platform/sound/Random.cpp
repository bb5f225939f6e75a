// A small random-number generator: the sound engine's pick from a list, and the game client's.
#include "Random.h"

#include <ctime>
#include <x86intrin.h>

#include "foundation/base/Clock.h"

CRandom::CRandom()
{
    Seed();
}

void CRandom::Seed()
{
    m_seed = static_cast<uint32_t>(std::time(nullptr)) * static_cast<uint32_t>(GetTickMs()) *
        static_cast<uint32_t>(__rdtsc());
}

int CRandom::Next(int n)
{
    m_seed = m_seed * 214013u + 2531011u;
    return static_cast<int>((m_seed >> 16) & 0x7FFF) % n;
}
