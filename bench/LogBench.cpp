// What a caller pays for one log line while four threads log at once.
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_LogPassingLevel(benchmark::State& state)
{
    static std::string folder;
    if (state.thread_index() == 0) {
        folder = (std::filesystem::temp_directory_path() / "hall-bench-log").string();
        std::filesystem::create_directories(folder);
        SetModulePath(folder);
        LogInit("bench", 1, LOG_INFO, nullptr);
    }
    for (auto _ : state)
        Log(LOG_INFO, "CLobbyClient::OnMsg pid = 18002, a line of the usual length for this log");
    if (state.thread_index() == 0) {
        LogClose();
        std::filesystem::remove_all(folder);
        SetModulePath("");
    }
}
BENCHMARK(BM_LogPassingLevel)->Threads(4)->UseRealTime();

}  // namespace
