// A recursive lock held by scope, as every shared structure of the foundation uses it.
#pragma once

#include <mutex>

// Safe from any thread. Recursive: the owning thread may enter it again.
// Also BasicLockable (lock/unlock), so standard condition variables can wait on it.
class CCritSec {
public:
    CCritSec() = default;
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Enters the lock on construction and leaves it on destruction.
class CAutoLock {
public:
    explicit CAutoLock(CCritSec& lock) : m_lock(&lock) { m_lock->Lock(); }
    explicit CAutoLock(CCritSec* lock) : m_lock(lock) { m_lock->Lock(); }
    ~CAutoLock() { m_lock->Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CCritSec* m_lock;
};
