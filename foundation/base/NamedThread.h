// A thread with a name, a run operation and a cooperative stop.
#pragma once

#include "CritSec.h"
#include "ManualEvent.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// Start, Stop and IsRunning are safe from any thread; they serialise on the object's lock.
// Threads are never killed: Stop clears the running flag, waits for Run to return, and when
// that takes longer than the given time warns on standard error and goes on waiting.
// A derived class must call Stop in its own destructor, before its members go away.
class CNamedThread {
public:
    explicit CNamedThread(std::string name);
    virtual ~CNamedThread();
    CNamedThread(const CNamedThread&) = delete;
    CNamedThread& operator=(const CNamedThread&) = delete;

    bool Start();
    void Stop(uint32_t ms);
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    const std::string& Name() const { return m_name; }

protected:
    // The thread's body; it returns soon after IsRunning turns false.
    virtual void Run() = 0;
    // Called by Stop on the stopping thread right after IsRunning turned false: a body that
    // sleeps on its own queue or event wakes it here.
    virtual void WakeForStop() {}

private:
    void ThreadProc();

    std::thread m_thread;
    std::string m_name;
    std::atomic<bool> m_running{false};
    CCritSec m_lock;
    CManualEvent m_finished;
};
