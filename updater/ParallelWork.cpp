// Work spread over a few short-lived threads: the task thread's way to use every core.
#include "updater/ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void RunInParallel(size_t count, size_t threads, const std::function<void(size_t)>& work)
{
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < std::min(threads, count); ++i)
        helpers.emplace_back(run);
    run();
    for (std::thread& helper : helpers)
        helper.join();
}
