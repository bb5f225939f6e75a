// A small random-number generator: the sound engine's pick from a list, and the game client's.
#pragma once

#include <cstdint>

// Linear-congruential (214013, 2531011). Not shared between threads.
class CRandom {
public:
    CRandom();
    virtual ~CRandom() = default;
    // Seeds from the time, the tick count and the processor's time-stamp counter, so two
    // generators made in the same millisecond still differ.
    void Seed();
    // A value from 0 to n - 1 for n >= 1.
    int Next(int n);

private:
    uint32_t m_seed = 0;
};
