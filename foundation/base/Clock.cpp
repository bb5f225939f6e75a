// The wall clock and the tick counter of the process, which tests may replace.
#include "Clock.h"

#include <atomic>
#include <chrono>

namespace {

class CSystemClock : public IClock {
public:
    int64_t UnixSeconds() override
    {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
    uint64_t TickMs() override
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

// Never destroyed: threads still read it while the process ends without stopping them (Qt ends
// it with exit() when the X connection breaks, and the static objects go while the network
// threads run).
union NeverDestroyed {
    CSystemClock clock;
    constexpr NeverDestroyed() : clock() {}
    ~NeverDestroyed() {}
};
NeverDestroyed g_system;
constinit std::atomic<IClock*> g_clock{&g_system.clock};

}  // namespace

void SetClock(IClock* clock)
{
    g_clock.store(clock ? clock : &g_system.clock);
}

int64_t GetUnixSeconds()
{
    return g_clock.load()->UnixSeconds();
}

uint64_t GetTickMs()
{
    return g_clock.load()->TickMs();
}

uint64_t TickWaitMs(uint64_t tickMs)
{
    return g_clock.load()->RealMsFor(tickMs);
}
