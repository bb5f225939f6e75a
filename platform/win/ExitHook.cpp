// A program's end by exit() while its main window's loop runs: its threads stop before anything goes.
#include "ExitHook.h"

#include "Messaging.h"
#include "WinApp.h"

#include "foundation/base/Log.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<CExitHook*> g_armed{nullptr};
}  // namespace

CExitHook::CExitHook(Ending ending) : m_ending(std::move(ending))
{
    AssertUiThread("CExitHook");
    // The log exists before the handler, so that its own end comes after the hook's. Registered
    // last of the exit handlers, the hook runs first.
    LogWaitIdle(0);
    static const bool registered = std::atexit(&CExitHook::RunArmed) == 0;
    if (registered)
        g_armed = this;
}

CExitHook::~CExitHook()
{
    CExitHook* self = this;
    g_armed.compare_exchange_strong(self, nullptr);
}

void CExitHook::RunArmed()
{
    if (CExitHook* hook = g_armed.exchange(nullptr))
        hook->Run();
}

void CExitHook::Run()
{
    EndMessagingAtExit();
    if (m_ending.stopThreads)
        m_ending.stopThreads();
    LogWaitIdle(m_ending.logWaitMs);
    Log(LOG_WARN, DisplayLost() ? m_ending.displayLostLine : m_ending.otherLine);
    LogWaitIdle(m_ending.logWaitMs);
    LogClose();
}
