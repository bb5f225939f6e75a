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
