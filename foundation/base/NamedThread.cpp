// A thread with a name, a run operation and a cooperative stop.
#include "NamedThread.h"

#include "Diagnostics.h"

#include <pthread.h>
#include <system_error>

CNamedThread::CNamedThread(std::string name) : m_name(std::move(name)) {}

CNamedThread::~CNamedThread()
{
    Stop(1000);
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

bool CNamedThread::Start()
{
    CAutoLock lock(m_lock);
    // A thread that stopped itself is still to be joined before the object starts again.
    if (!IsRunning() && m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    if (m_thread.joinable() || IsRunning()) {
        Diagnose("thread start failed\n");
        return false;
    }
    m_finished.Reset();
    m_running.store(true, std::memory_order_release);
    try {
        m_thread = std::thread(&CNamedThread::ThreadProc, this);
    } catch (const std::system_error&) {
        Diagnose("thread create failed\n");
        m_running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void CNamedThread::Stop(uint32_t ms)
{
    CAutoLock lock(m_lock);
    if (!IsRunning())
        return;
    m_running.store(false, std::memory_order_release);
    WakeForStop();
    // Stopped from its own body: Run returns when the caller unwinds; the next Start joins it.
    if (m_thread.get_id() == std::this_thread::get_id())
        return;
    if (!m_finished.WaitUnlocked(m_lock, ms)) {
        DiagnoseFormat("Warning: thread %s did not stop within %u ms, waiting for it\n", m_name.c_str(), ms);
        while (!m_finished.WaitUnlocked(m_lock, 100)) {}
    }
    m_thread.join();
}

void CNamedThread::ThreadProc()
{
    DiagnoseFormat("Info: thread %s is running\n", m_name.c_str());
    pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
    try {
        Run();
    } catch (...) {}
    CAutoLock lock(m_lock);
    m_finished.Set();
}
