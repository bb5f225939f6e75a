// How long a test waits for an event that is bound to come, counted so that a loaded machine
// stretches it, and how far a sanitizer build stretches the time bounds tests check.
#pragma once

// Long enough for a step that takes milliseconds alone to take seconds in a sanitizer build; a
// passing test never waits it out. It is counted in the time a runnable thread would have had a
// processor (EventDeadline), so a machine with more work than processors lengthens it, up to
// kMostStretch times. Waits that expect nothing to happen keep their own short spans.
constexpr int kEventDeadlineMs = 30000;
constexpr int kMostStretch = 8;

// How many times longer a sanitizer build takes than the programs' own build, for the time bounds
// a test checks (a parser that refuses quickly, a program that ends within two seconds): they
// hold for the programs as built, and stretch by this in a sanitizer build.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizerSlowdown = 10;
#else
constexpr int kSanitizerSlowdown = 1;
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sched.h>
#include <thread>

// The share of a processor a runnable thread has when the machine has that many runnable threads
// and the thread may run on that many processors: 1 while there are enough processors for all,
// else their count over the threads, never below 1 / kMostStretch.
inline double ProcessorShareOf(int runnable, int processors)
{
    if (runnable <= processors)
        return 1.0;
    return std::max(1.0 / kMostStretch, static_cast<double>(processors) / runnable);
}

// The share a runnable thread of this process has now: the kernel's count of runnable threads
// (/proc/loadavg) over the processors the process may run on. All of the machine's threads are
// counted, so a process held to some processors of a machine busy elsewhere is taken for slower
// than it is, which only lengthens its waits.
inline double ProcessorShare()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    int runnable = 0;
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        // "0.52 0.58 0.59 3/467 12345": the averages, then runnable/all.
        if (std::fscanf(load, "%*f %*f %*f %d", &runnable) != 1)
            runnable = 0;
        std::fclose(load);
    }
    return ProcessorShareOf(runnable, processors);
}

// Not thread-safe; one per wait. A span of ms that runs out at the pace of the processor share:
// on an idle machine after ms, on a machine with three times more runnable threads than
// processors after about three times as long. A program that hangs still fails its wait, while a
// slow machine does not make a passing one fail. The share is ProcessorShare but for a test of
// the deadline itself.
class EventDeadline {
public:
    explicit EventDeadline(int ms = kEventDeadlineMs, double (*share)() = ProcessorShare)
        : m_left(std::chrono::milliseconds(ms)), m_share(share), m_last(std::chrono::steady_clock::now())
    {}
    // True once the span has run out. Each call counts the time since the last one at the share
    // the machine gives now: callers ask at least every second or so.
    bool Passed()
    {
        const auto now = std::chrono::steady_clock::now();
        m_left -= std::chrono::duration_cast<std::chrono::nanoseconds>((now - m_last) * m_share());
        m_last = now;
        return m_left <= std::chrono::nanoseconds::zero();
    }

private:
    std::chrono::nanoseconds m_left;
    double (*const m_share)();
    std::chrono::steady_clock::time_point m_last;
};

// Polls done() every pollMs until it holds, at most ms (an EventDeadline); done()'s last answer.
// For a thread that runs no event loop (a UI thread pumps its events while it waits: PumpUntil).
// The default pace suits a done() that starts a program or grabs a window.
template <typename Done> bool WaitUntil(Done done, int ms = kEventDeadlineMs, int pollMs = 50)
{
    EventDeadline deadline(ms);
    while (!done()) {
        if (deadline.Passed())
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

// Waits on changed (a condition variable, lock held as for its wait_for) until done() holds, at most
// ms (an EventDeadline); done()'s last answer. For a thread that waits on another's condition
// variable: its own wait_for would be a wall-clock span that a loaded machine does not lengthen.
template <typename Condition, typename Lock, typename Done>
bool WaitOn(Condition& changed, Lock& lock, int ms, Done done)
{
    EventDeadline deadline(ms);
    while (!done()) {
        if (deadline.Passed())
            return done();
        changed.wait_for(lock, std::chrono::milliseconds(100));
    }
    return true;
}
template <typename Condition, typename Lock, typename Done> bool WaitOn(Condition& changed, Lock& lock, Done done)
{
    return WaitOn(changed, lock, kEventDeadlineMs, done);
}
