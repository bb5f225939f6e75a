// HasSensitiveWord on a 200-byte chat line with 10,000 words, side by side with strstr per word.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using HasSensitiveWordFn = const char* (*)(const char*);

constexpr int kWordCount = 10000;
constexpr int kLineChars = 100;  // two-byte characters: 200 bytes

struct Random {
    uint32_t x = 2463534242u;
    uint32_t Next()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    // A GB2312 hanzi: first byte 0xB0-0xF7, second 0xA1-0xFE.
    void AppendHanzi(std::string* out)
    {
        out->push_back(static_cast<char>(0xB0 + Next() % 0x48));
        out->push_back(static_cast<char>(0xA1 + Next() % 0x5E));
    }
};

// The word list (2 to 4 characters each), the chat line (clean, so both sides read all of it)
// and the module loaded from a copy beside that list.
struct Fixture {
    std::vector<std::string> words;
    std::string line;
    HasSensitiveWordFn check = nullptr;
    std::string folder;

    Fixture()
    {
        Random random;
        for (int i = 0; i < kWordCount; ++i) {
            std::string word;
            int chars = 2 + static_cast<int>(random.Next() % 3);
            for (int c = 0; c < chars; ++c)
                random.AppendHanzi(&word);
            words.push_back(word);
        }
        do {
            line.clear();
            for (int c = 0; c < kLineChars; ++c)
                random.AppendHanzi(&line);
        } while (StrstrCheck(line.c_str()));

        char pattern[] = "/tmp/hall-lexbench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
        std::ofstream list(folder + "/lexguard.txt", std::ios::binary);
        for (const std::string& w : words)
            list << w << "\n";
        list.close();
        fs::copy_file(LEXGUARD_MODULE, folder + "/liblexguard.so");
        void* handle = dlopen((folder + "/liblexguard.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            check = reinterpret_cast<HasSensitiveWordFn>(dlsym(handle, "HasSensitiveWord"));
        if (check)
            check("");  // builds the automaton outside the timed loop
    }
    ~Fixture()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    const char* StrstrCheck(const char* text) const
    {
        for (const std::string& w : words) {
            if (std::strstr(text, w.c_str()))
                return w.c_str();
        }
        return nullptr;
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_HasSensitiveWord(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.check) {
        state.SkipWithError("liblexguard.so could not be loaded");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(f.check(f.line.c_str()));
}

void BM_StrstrPerWord(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.StrstrCheck(f.line.c_str()));
}

}  // namespace

BENCHMARK(BM_HasSensitiveWord)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StrstrPerWord)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
