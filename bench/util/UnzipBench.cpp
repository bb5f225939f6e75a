// UnzipToFolder against the system's unzip program on one generated archive of about 50 MB in 2000 files.
#include "foundation/util/ZipReader.h"
#include "tools/testkit/ZipFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Times two ways of unpacking the same archive through one shared loop, RunExtraction. The archive
// is built on the first call to TheArchive, before that loop starts, and later calls reuse it.
// Each iteration extracts into the folder that Target names, then removes it with the clock
// stopped, so the next one starts with no output in place.
constexpr int kFiles = 2000;
constexpr size_t kFileBytes = 26 * 1024;

// Made once per run: a folder holding the archive; removed at exit.
class Archive {
public:
    Archive()
    {
        // mkdtemp replaces the X's in the string itself, so pattern must be writable and holds the
        // real folder name afterwards. On failure m_folder stays empty and m_ok ends up false
        // without a write being tried.
        std::string pattern = (fs::temp_directory_path() / "hall-bench-unzip-XXXXXX").string();
        m_folder = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
        // The fixed seed gives the same bytes in each run, so the timings of separate runs can be
        // compared.
        std::mt19937 random(12345);
        std::vector<ZipFixtureEntry> entries;
        entries.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            // Three quarters random bytes, one quarter text: deflate has real work both ways.
            std::string data(kFileBytes, ' ');
            for (size_t j = 0; j < kFileBytes * 3 / 4; ++j)
                data[j] = static_cast<char>(random());
            // The phrase is 24 characters long, so the index wraps before its terminator.
            for (size_t j = kFileBytes * 3 / 4; j < kFileBytes; ++j)
                data[j] = "player score table chat "[j % 24];
            entries.push_back(ZipFixtureEntry::File(
                "dir" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".dat", std::move(data)));
        }
        m_ok = !m_folder.empty() && WriteZipFixture(Path(), entries);
    }
    ~Archive()
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    bool Ok() const { return m_ok; }
    std::string Path() const { return m_folder + "bench.zip"; }
    std::string Target() const { return m_folder + "out"; }

private:
    std::string m_folder;
    bool m_ok = false;
};

Archive& TheArchive()
{
    static Archive archive;
    return archive;
}

template <typename Extract> void RunExtraction(benchmark::State& state, Extract extract)
{
    Archive& archive = TheArchive();
    if (!archive.Ok()) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    for (auto _ : state) {
        if (!extract(archive)) {
            state.SkipWithError("extraction failed");
            break;
        }
        state.PauseTiming();
        fs::remove_all(archive.Target());
        state.ResumeTiming();
    }
    // The rate counts unpacked bytes, 2000 * 26624 = 53248000 per iteration, not the archive's
    // size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileBytes));
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(archive.Path())) / (1 << 20);
}

void BM_UnzipToFolder(benchmark::State& state)
{
    RunExtraction(state, [](Archive& archive) { return UnzipToFolder(archive.Path(), archive.Target(), false); });
}
BENCHMARK(BM_UnzipToFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_SystemUnzip(benchmark::State& state)
{
    RunExtraction(state, [](Archive& archive) {
        std::string command = "unzip -q -o '" + archive.Path() + "' -d '" + archive.Target() + "'";
        // A shell that cannot find unzip exits with 127, so a missing program counts as a failure
        // and not as a very fast run.
        int status = std::system(command.c_str());
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    });
}
// The child's work is missing from this process's CPU time, so both benchmarks must go by
// wall-clock time.
BENCHMARK(BM_SystemUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
