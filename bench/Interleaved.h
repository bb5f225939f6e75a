// Our code beside its anchor in one benchmark: runs taken in turn, medians, ratio and spread.
#pragma once

// Each iteration times one run of each, in the order ours, anchor, then anchor, ours, and so on,
// so that a change of the machine's load falls on both. The benchmark's time is ours; the
// counters are both medians (ms), the ratio of the medians and the lowest and highest ratio of
// one iteration's pair (the spread). A run returns its own time in seconds, so that what it
// builds before and tears down after is not timed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// The seconds the work took.
template <typename Work>
double Seconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Use with ->UseManualTime().
template <typename Ours, typename Anchor>
void RunInterleaved(benchmark::State& state, Ours&& ours, Anchor&& anchor)
{
    std::vector<double> oursTimes, anchorTimes, ratios;
    bool oursFirst = true;
    for (auto _ : state) {
        double oursTime = 0, anchorTime = 0;
        if (oursFirst) {
            oursTime = ours();
            anchorTime = anchor();
        } else {
            anchorTime = anchor();
            oursTime = ours();
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(oursTime);
        oursTimes.push_back(oursTime);
        anchorTimes.push_back(anchorTime);
        ratios.push_back(anchorTime > 0 ? oursTime / anchorTime : 0);
    }
    const double oursMedian = Median(oursTimes), anchorMedian = Median(anchorTimes);
    state.counters["ours_ms"] = oursMedian * 1000;
    state.counters["anchor_ms"] = anchorMedian * 1000;
    state.counters["ratio"] = anchorMedian > 0 ? oursMedian / anchorMedian : 0;
    state.counters["ratio_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
}

}  // namespace bench
