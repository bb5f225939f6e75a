// How often threads of this process woke up, as the system counts it, by thread name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// The context switches (voluntary and not) of every thread of this process whose name is one
// of the names ("" names the threads that were given an empty name). A thread that sleeps on
// its queue adds one per wake-up; one that polls adds one per poll.
uint64_t ThreadWakeups(std::initializer_list<const char*> names);
