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
#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

// The seconds the work took.
template <typename Work> double Seconds(Work&& work)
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
template <typename Ours, typename Anchor> void RunInterleaved(benchmark::State& state, Ours&& ours, Anchor&& anchor)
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

// The samples of one run of a side.
using Samples = std::vector<double>;

// The q-quantile of the values, the median for 0.5, the nearest rank otherwise; 0 for none.
inline double Quantile(std::vector<double> values, double q)
{
    if (values.empty() || q == 0.5)
        return Median(std::move(values));
    const size_t rank = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
    return values[rank];
}

// As RunInterleaved, for runs that each give many samples: ours and anchor append the samples of
// one run to the vector they are given (the seconds of each of many calls, or a share, such as a
// fraction of a core, with the unit "pct"). For each quantile (0.5: the median) the counters give
// both sides' quantile over all samples in the unit, their ratio, and the lowest and highest
// ratio of one iteration's pair; the median's counters have no prefix, another quantile's begin
// "p99_" and the like. An anchor that measured nothing gives no ratio. The benchmark's time is the
// time of our runs (use with ->UseManualTime()).
template <typename Ours, typename Anchor>
void RunInterleavedSamples(benchmark::State& state, Ours&& ours, Anchor&& anchor, const std::string& unit = "us",
                           std::initializer_list<double> quantiles = {0.5})
{
    std::vector<Samples> oursRuns, anchorRuns;
    bool oursFirst = true;
    for (auto _ : state) {
        Samples mine, theirs;
        double oursTime = 0;
        if (oursFirst) {
            oursTime = Seconds([&] { ours(mine); });
            anchor(theirs);
        } else {
            anchor(theirs);
            oursTime = Seconds([&] { ours(mine); });
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(oursTime);
        oursRuns.push_back(std::move(mine));
        anchorRuns.push_back(std::move(theirs));
    }
    const double scale = unit == "ns" ? 1e9 : unit == "ms" ? 1e3 : unit == "pct" ? 100 : 1e6;
    for (double q : quantiles) {
        const std::string prefix = q == 0.5 ? "" : "p" + std::to_string(static_cast<int>(q * 100 + 0.5)) + "_";
        Samples allOurs, allAnchor, ratios;
        for (size_t i = 0; i < oursRuns.size(); ++i) {
            allOurs.insert(allOurs.end(), oursRuns[i].begin(), oursRuns[i].end());
            allAnchor.insert(allAnchor.end(), anchorRuns[i].begin(), anchorRuns[i].end());
            const double anchorFigure = Quantile(anchorRuns[i], q);
            if (!oursRuns[i].empty() && anchorFigure > 0)
                ratios.push_back(Quantile(oursRuns[i], q) / anchorFigure);
        }
        const double oursFigure = Quantile(allOurs, q), anchorFigure = Quantile(allAnchor, q);
        state.counters[prefix + "ours_" + unit] = oursFigure * scale;
        state.counters[prefix + "anchor_" + unit] = anchorFigure * scale;
        if (anchorFigure > 0)
            state.counters[prefix + "ratio"] = oursFigure / anchorFigure;
        if (!ratios.empty()) {
            state.counters[prefix + "ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
            state.counters[prefix + "ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        }
    }
}

}  // namespace bench
