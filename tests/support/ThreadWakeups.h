// How often threads of this process woke up, as the system counts it, by thread name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// The times every thread of this process whose name is one of the names ("" names the threads
// that were given an empty name) went to sleep, which is once per wake-up: a thread that sleeps on
// its queue adds one per wake-up, one that polls one per poll. A running thread that a busy
// machine preempts did not wake up, so those switches are not counted.
uint64_t ThreadWakeups(std::initializer_list<const char*> names);
