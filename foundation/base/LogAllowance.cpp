// The bytes every program logging in one log folder may write there per day, counted together.
#include "LogAllowance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// How long a charge tries for the lock before it counts in its own process: others hold it for
// a read and a write, so only a stopped or hostile process holds it longer.
constexpr int kLockTries = 50;
constexpr auto kLockPause = std::chrono::microseconds(100);
// A grant of at most 16 KiB (what a killed process takes with it unwritten), and at most a 64th
// of the limit, so that writers sharing a small allowance take it in turns.
constexpr uint64_t kMaxGrant = 16 << 10;

}  // namespace

CLogAllowance::~CLogAllowance()
{
    Close();
}

bool CLogAllowance::Open(const std::string& monthFolder)
{
    Close();
    // Never through a link, never a fifo or another user's file someone left in its place.
    const int file = open((monthFolder + kFileName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          0666);
    if (file < 0)
        return false;
    struct stat info {};
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(file);
        return false;
    }
    m_file = file;
    return true;
}

void CLogAllowance::Close()
{
    GiveBack();
    if (m_file >= 0)
        close(m_file);
    m_file = -1;
}

void CLogAllowance::SetDay(int day)
{
    GiveBack();
    m_day = day;
    m_local = 0;
}

bool CLogAllowance::Charge(uint64_t bytes, uint64_t limit, bool grant)
{
    if (m_granted >= bytes) {
        m_granted -= bytes;
        return true;
    }
    if (m_file >= 0 && m_day > 0 && m_day < kSlots && Lock()) {
        const uint64_t count = ReadCount();
        const uint64_t need = bytes - m_granted;
        if (count > limit || limit - count < need) {
            Unlock();
            return false;
        }
        const uint64_t take = grant ? std::max(need, std::min({kMaxGrant, limit / 64, limit - count})) : need;
        const bool written = WriteCount(count + take);
        Unlock();
        if (written) {
            m_granted = m_granted + take - bytes;
            return true;
        }
    }
    // No shared count (no file, a lock held too long, a full disk): this process's own.
    if (m_local > limit || limit - m_local < bytes)
        return false;
    m_local += bytes;
    return true;
}

bool CLogAllowance::Lock()
{
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        if (flock(m_file, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        std::this_thread::sleep_for(kLockPause);
    }
    return false;
}

void CLogAllowance::Unlock()
{
    flock(m_file, LOCK_UN);
}

uint64_t CLogAllowance::ReadCount()
{
    uint64_t count = 0;  // a file too short (just made) counts 0
    const ssize_t got = pread(m_file, &count, sizeof count, static_cast<off_t>(sizeof count) * m_day);
    return got == static_cast<ssize_t>(sizeof count) ? count : 0;
}

bool CLogAllowance::WriteCount(uint64_t count)
{
    return pwrite(m_file, &count, sizeof count, static_cast<off_t>(sizeof count) * m_day) ==
        static_cast<ssize_t>(sizeof count);
}

void CLogAllowance::GiveBack()
{
    if (m_granted > 0 && m_file >= 0 && m_day > 0 && m_day < kSlots && Lock()) {
        const uint64_t count = ReadCount();
        WriteCount(count - std::min(count, m_granted));
        Unlock();
    }
    m_granted = 0;
}
