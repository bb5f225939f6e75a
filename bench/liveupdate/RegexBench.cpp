// Benchmarks of the regular-expression engine: compiling and searching the update-server pattern.
#include <benchmark/benchmark.h>

#include <string>

#include "lobby/liveupdate/ServerAddressList.h"
#include "lobby/liveupdate/regex/RegexContext.h"
#include "lobby/liveupdate/regex/RegexMatcher.h"

namespace {

const char* const kIpv4 =
    "((25[0-5])|(2[0-4]\\d)|(1\\d\\d)|([1-9]\\d)|\\d)(\\.((25[0-5])|(2[0-4]\\d)|(1\\d\\d)|([1-9]\\d)|\\d)){3}";

void BM_CompileIpv4(benchmark::State& state)
{
    for (auto _ : state) {
        CRegexMatcher matcher(kIpv4, 0);
        benchmark::DoNotOptimize(matcher.GetMaxGroupNumber());
    }
}
BENCHMARK(BM_CompileIpv4);

// A host name (no match: every start position is tried) and an address (match at once).
void BM_SearchIpv4(benchmark::State& state)
{
    const CRegexMatcher matcher(kIpv4, 0);
    const std::string text = state.range(0) == 0 ? "http://update.example-mirror.com:8080/Update/Games/"
                                                 : "http://192.168.100.200:8080/Update/Games/";
    CRegexContext context;
    for (auto _ : state) {
        benchmark::DoNotOptimize(matcher.Search(text.data(), static_cast<int32_t>(text.size()), -1, &context));
    }
}
BENCHMARK(BM_SearchIpv4)->Arg(0)->Arg(1);

// A long text with no match, to show the search stays linear in the text.
void BM_SearchLongText(benchmark::State& state)
{
    const CRegexMatcher matcher(kIpv4, 0);
    const std::string text(static_cast<size_t>(state.range(0)), 'x');
    CRegexContext context;
    for (auto _ : state) {
        benchmark::DoNotOptimize(matcher.Search(text.data(), static_cast<int32_t>(text.size()), -1, &context));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SearchLongText)->Arg(1 << 10)->Arg(1 << 16);

void BM_ServerList(benchmark::State& state)
{
    std::vector<UpdateServerEntry> entries;
    for (int i = 0; i < 8; ++i) {
        entries.push_back({"", "http://mirror" + std::to_string(i) + ".example.com/", 1, 0});
        entries.push_back({"", "http://10.0.0." + std::to_string(i) + "/", i % 2, 0});
    }
    for (auto _ : state) {
        CServerAddressList list(entries, 1, 7);
        benchmark::DoNotOptimize(list.PopNext());
    }
}
BENCHMARK(BM_ServerList);

} // namespace

BENCHMARK_MAIN();
