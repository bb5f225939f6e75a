// A program's end by exit() while its main window's loop runs: its threads stop before anything goes.
#include "ExitHook.h"

#include "Messaging.h"
#include "WinApp.h"

#include "foundation/base/Log.h"

#include <utility>

// exit() destroys the calling thread's thread-local objects before it runs a single exit handler or
// destroys a single static object, so the hook runs from the destructor of one on the UI thread. As
// an exit handler it would run only after every static object made after its registration (made on
// first use while the loop ran) had gone, whatever the threads it stops still did with them.
struct ExitTrigger {
    CExitHook* armed = nullptr;
    ~ExitTrigger()
    {
        if (CExitHook* hook = std::exchange(armed, nullptr))
            hook->Run();
    }
};

namespace {
thread_local ExitTrigger t_exitTrigger;
}  // namespace

CExitHook::CExitHook(Ending ending) : m_ending(std::move(ending))
{
    AssertUiThread("CExitHook");
    t_exitTrigger.armed = this;
}

CExitHook::~CExitHook()
{
    if (t_exitTrigger.armed == this)
        t_exitTrigger.armed = nullptr;
}

void CExitHook::Run()
{
    EndMessagingAtExit();
    if (m_ending.stopThreads)
        m_ending.stopThreads();
    LogWaitIdle(m_ending.logWaitMs);
    Log(LOG_WARN | LOG_KEEP, DisplayLost() ? m_ending.displayLostLine : m_ending.otherLine);
    LogWaitIdle(m_ending.logWaitMs);
    LogClose();
}
