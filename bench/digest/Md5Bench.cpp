// Md5Hex of a 64 MB buffer, side by side with the system's md5sum on the same bytes.
#include "foundation/util/Md5.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t kSize = 64u << 20;

// 64 MB of pseudo-random bytes without a zero byte (Md5Hex stops at the first zero).
const std::string& Buffer()
{
    static const std::string buffer = [] {
        std::string bytes(kSize, '\0');
        uint32_t x = 2463534242u;
        for (char& c : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x % 255 + 1);
        }
        return bytes;
    }();
    return buffer;
}

// The buffer in a temporary file, removed at exit.
const std::string& BufferFile()
{
    static const std::string path = [] {
        std::string name = "/tmp/hall-md5bench-XXXXXX";
        int fd = mkstemp(name.data());
        const std::string& bytes = Buffer();
        size_t done = 0;
        while (fd >= 0 && done < bytes.size()) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        if (fd >= 0)
            close(fd);
        return name;
    }();
    return path;
}

struct RemoveFileAtExit {
    ~RemoveFileAtExit() { std::remove(BufferFile().c_str()); }
};

void BM_Md5Hex64MB(benchmark::State& state)
{
    const std::string& bytes = Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(Md5Hex(bytes.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

void BM_Md5sum64MB(benchmark::State& state)
{
    const std::string& path = BufferFile();
    static RemoveFileAtExit cleanup;  // made after the path, so it is destroyed before it
    for (auto _ : state) {
        pid_t child = fork();
        if (child == 0) {
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            execlp("md5sum", "md5sum", path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("md5sum failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

}  // namespace

BENCHMARK(BM_Md5Hex64MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Md5sum64MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
