// What a caller pays for one log line while four threads log at once, measured per call, beside
// an anchor (a line pushed on a locked queue of strings); and how many lines reach the file when
// they come 5 microseconds apart.
#include "bench/Interleaved.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

const char kLine[] = "CLobbyClient::OnMsg pid = 18002, a line of the usual length for this log";
using Clock = std::chrono::steady_clock;

std::string BenchFolder()
{
    return (std::filesystem::temp_directory_path() / "hall-bench-log").string() + "/";
}

void StartLog()
{
    std::filesystem::create_directories(BenchFolder());
    SetModulePath(BenchFolder());
    LogInit("bench", 1, LOG_INFO, nullptr);
}

void StopLog()
{
    LogClose();
    std::filesystem::remove_all(BenchFolder());
    SetModulePath("");
}

// Per-call times of every thread, for the median and the 99th percentile of the whole run.
std::mutex g_samplesLock;
std::vector<double> g_samples;

template <typename Call> void MeasureCalls(benchmark::State& state, Call call)
{
    std::vector<double> mine;
    mine.reserve(1 << 20);
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        call();
        mine.push_back(std::chrono::duration<double, std::nano>(Clock::now() - begin).count());
    }
    std::lock_guard<std::mutex> lock(g_samplesLock);
    g_samples.insert(g_samples.end(), mine.begin(), mine.end());
}

void ReportSamples(benchmark::State& state)
{
    std::lock_guard<std::mutex> lock(g_samplesLock);
    if (!g_samples.empty()) {
        std::sort(g_samples.begin(), g_samples.end());
        state.counters["median_ns"] = g_samples[g_samples.size() / 2];
        state.counters["p99_ns"] = g_samples[g_samples.size() * 99 / 100];
    }
    g_samples.clear();
}

// The anchor: the least a queued log line can cost, a string pushed on a locked queue.
std::mutex g_anchorLock;
std::deque<std::string> g_anchorQueue;

void BM_AnchorLockedQueue(benchmark::State& state)
{
    MeasureCalls(state, [] {
        std::lock_guard<std::mutex> lock(g_anchorLock);
        g_anchorQueue.emplace_back(kLine);
        if (g_anchorQueue.size() > 1024)
            g_anchorQueue.pop_front();
    });
    if (state.thread_index() == 0) {
        ReportSamples(state);
        g_anchorQueue.clear();
    }
}
BENCHMARK(BM_AnchorLockedQueue)->Threads(4)->UseRealTime()->Iterations(250000);

void BM_LogPassingLevel(benchmark::State& state)
{
    if (state.thread_index() == 0)
        StartLog();
    MeasureCalls(state, [] { Log(LOG_INFO, kLine); });
    if (state.thread_index() == 0) {
        ReportSamples(state);
        StopLog();
    }
}
BENCHMARK(BM_LogPassingLevel)->Threads(4)->UseRealTime()->Iterations(250000);

// 1,000,000 lines, 5 microseconds apart, from one thread: the share that reaches the file.
// A sample is one run's share; the median of the runs with the 10th and 90th percentiles.
void BM_LogDeliveryAtFiveMicroseconds(benchmark::State& state)
{
    const int lines = 1000000;
    bench::Samples shares;
    for (auto _ : state) {
        StartLog();
        Clock::time_point next = Clock::now();
        for (int i = 0; i < lines; ++i) {
            Clock::time_point now;
            while ((now = Clock::now()) < next) {}
            // A sender held up by the machine goes on 5 us apart; it does not catch up in a burst.
            next = std::max(next, now) + std::chrono::microseconds(5);
            Log(LOG_INFO, kLine);
        }
        LogWaitIdle(10000);
        LogClose();
        size_t written = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(BenchFolder() + "log")) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream file(entry.path());
            std::string line;
            while (std::getline(file, line))
                ++written;
        }
        shares.push_back(100.0 * static_cast<double>(written) / lines);
        std::filesystem::remove_all(BenchFolder());
        SetModulePath("");
    }
    state.counters["written_pct"] = bench::Quantile(shares, 0.5);
    state.counters["written_pct_p10"] = bench::Quantile(shares, 0.1);
    state.counters["written_pct_p90"] = bench::Quantile(shares, 0.9);
}
BENCHMARK(BM_LogDeliveryAtFiveMicroseconds)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
