// Work spread over a few short-lived threads: the task thread's way to use every core.
#pragma once

#include <cstddef>
#include <functional>

// Runs work(i) for every i below count on up to threads threads, the caller's among them, and
// returns once every call has returned. Calls run side by side in no set order, so the work
// must touch nothing another call touches, except through its own locks. Threads are joined.
void RunInParallel(size_t count, size_t threads, const std::function<void(size_t)>& work);
