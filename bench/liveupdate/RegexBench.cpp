// Benchmarks of the regular-expression engine: compiling and searching the update-server pattern.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>

#include "common/update/ServerAddressList.h"
#include "common/update/regex/RegexContext.h"
#include "common/update/regex/RegexMatcher.h"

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

// The searched texts: 0 a host name (no match: every start position is tried), 1 a dotted
// address (a match at once), 2 a 64 KB text without a match.
std::string SearchText(int64_t which)
{
    switch (which) {
    case 0:
        return "http://update.example-mirror.com:8080/Update/Games/";
    case 1:
        return "http://192.168.100.200:8080/Update/Games/";
    default:
        return std::string(1 << 16, 'x');
    }
}

void BM_SearchIpv4(benchmark::State& state)
{
    const CRegexMatcher matcher(kIpv4, 0);
    const std::string text = SearchText(state.range(0));
    CRegexContext context;
    for (auto _ : state) {
        benchmark::DoNotOptimize(matcher.Search(text.data(), static_cast<int32_t>(text.size()), -1, &context));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SearchIpv4)->Arg(0)->Arg(1)->Arg(2);

// The anchor: the standard library's engine on the same pattern and texts.
void BM_StdRegexIpv4(benchmark::State& state)
{
    const std::regex pattern(kIpv4);
    const std::string text = SearchText(state.range(0));
    std::smatch match;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::regex_search(text, match, pattern));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_StdRegexIpv4)->Arg(0)->Arg(1)->Arg(2);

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

}  // namespace

BENCHMARK_MAIN();
