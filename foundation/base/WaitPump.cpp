// The hook through which a waiting UI thread keeps serving messages sent to it from other threads.
#include "WaitPump.h"

#include <atomic>
#include <thread>

namespace {
std::atomic<WaitPumpFn> g_pump{nullptr};
std::atomic<std::thread::id> g_pumpThread{};
}  // namespace

void SetWaitPump(WaitPumpFn pump)
{
    g_pumpThread.store(pump ? std::this_thread::get_id() : std::thread::id{});
    g_pump.store(pump);
}

bool IsWaitPumpThread()
{
    return g_pump.load() != nullptr && g_pumpThread.load() == std::this_thread::get_id();
}

void RunWaitPump()
{
    if (!IsWaitPumpThread())
        return;
    if (WaitPumpFn pump = g_pump.load())
        pump();
}
