// How long a test waits for an event that is bound to come, and how far a sanitizer build stretches
// the time bounds tests check.
#pragma once

// Long enough for a sanitizer build on a loaded two-core machine, where a step that takes
// milliseconds alone can take seconds; a passing test never waits it out. Waits that expect
// nothing to happen keep their own short spans.
constexpr int kEventDeadlineMs = 30000;

// How many times longer a sanitizer build takes than the programs' own build, for the time bounds
// a test checks (a parser that refuses quickly, a program that ends within two seconds): they
// hold for the programs as built, and stretch by this in a sanitizer build.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizerSlowdown = 10;
#else
constexpr int kSanitizerSlowdown = 1;
#endif

#include <chrono>
#include <thread>

// Polls done() every pollMs until it holds, at most ms; done()'s last answer. For a thread that
// runs no event loop (a UI thread pumps its events while it waits: PumpUntil). The default pace
// suits a done() that starts a program or grabs a window.
template <typename Done>
bool WaitUntil(Done done, int ms = kEventDeadlineMs, int pollMs = 50)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}
