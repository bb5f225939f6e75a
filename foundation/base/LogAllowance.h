// The bytes every program logging in one log folder may write there per day, counted together.
#pragma once

#include <cstdint>
#include <string>

// Each month folder of a log folder holds a small file of counts, one per day of the month: the
// bytes the programs took for that day's log lines and their console copies. A writer takes the
// bytes in grants of some kilobytes under a short advisory lock (never waited on for long: a lock
// it cannot get soon is passed over), spends them without the lock, and gives back what is left
// when it stops or the day ends. A process killed with a grant leaves it counted, never the
// other way round. Where the file cannot be kept, the counting stays in this process.
// Thread contract: one thread (the log writer's) uses an object; other processes and objects
// share the file only under its lock.
class CLogAllowance {
public:
    static constexpr const char* kFileName = ".logbytes";
    // Slot d (eight bytes at 8 * d) counts day d of the month (1-31); slot 0 is not used.
    static constexpr int kSlots = 32;

    CLogAllowance() = default;
    ~CLogAllowance();
    CLogAllowance(const CLogAllowance&) = delete;
    CLogAllowance& operator=(const CLogAllowance&) = delete;

    // Shares the counts of the month folder (its path ends in "/"), giving back what is left of
    // the grant of the folder before; false when the counts cannot be shared, and the counting
    // goes on in this process.
    bool Open(const std::string& monthFolder);
    // Gives back what is left of the grant and stops sharing.
    void Close();
    bool Shared() const { return m_file >= 0; }
    // The day of the month (1-31) later charges count for; the grant of another day is given back.
    void SetDay(int day);
    // Takes bytes for the day, as long as the day's count stays at most limit; false, and nothing
    // taken, when it would not. grant: bytes may be taken ahead, so that most charges are made
    // without the lock; without it exactly the bytes are taken.
    bool Charge(uint64_t bytes, uint64_t limit, bool grant);

private:
    bool Lock();
    void Unlock();
    uint64_t ReadCount();
    bool WriteCount(uint64_t count);
    void GiveBack();

    int m_file = -1;
    int m_day = 0;
    uint64_t m_granted = 0;  // taken from the day's shared count and not yet spent
    uint64_t m_local = 0;  // the day's count while it is not shared
};
