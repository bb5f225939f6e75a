// The share of a core a signed-in lobby uses while nobody touches it, beside a bare Qt Widgets
// program showing one window (run on an X display: xvfb-run -a build/bench/bench_lobby_idle).
// Each process is counted with every process it started.
#include "bench/Interleaved.h"
#include "tests/support/LobbyInstall.h"

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWindowMs = 2000;  // one sample: the CPU time used over this much wall time
// Window names on X are UTF-8 (narrow literals here are GBK).
const std::string kLoginTitle = reinterpret_cast<const char*>(u8"用户登录");
const std::string kMainTitle = reinterpret_cast<const char*>(u8"游戏大厅");

// xdotool on this process's display, given at most 30 s; true when it succeeded.
bool XdoTool(const std::string& arguments)
{
    return std::system(("LANG=C.UTF-8 timeout 30 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Waits for a visible window of the process with exactly this title.
bool WaitWindow(pid_t pid, const std::string& title)
{
    return XdoTool("search --sync --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" + title + "$'");
}

// The process and every process below it.
std::set<pid_t> ProcessTree(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> parents;  // pid, parent
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const pid_t pid = std::atoi(entry->d_name);
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t end = line.rfind(')');  // the name may hold blanks
            if (end == std::string::npos)
                continue;
            char state = 0;
            int parent = 0;
            if (std::sscanf(line.c_str() + end + 1, " %c %d", &state, &parent) == 2)
                parents.emplace_back(pid, parent);
        }
        closedir(proc);
    }
    std::set<pid_t> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents)
            if (tree.count(parent) && tree.insert(pid).second)
                grew = true;
    }
    return tree;
}

// Nanoseconds on a CPU of every live thread of the process and its descendants.
double CpuSeconds(pid_t root)
{
    uint64_t ns = 0;
    for (pid_t pid : ProcessTree(root)) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR* dir = opendir(tasks.c_str());
        if (!dir)
            continue;
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            uint64_t onCpu = 0;
            if (schedstat >> onCpu)
                ns += onCpu;
        }
        closedir(dir);
    }
    return static_cast<double>(ns) / 1e9;
}

// The share of one core the process tree used over one window of wall time.
double CoreShare(pid_t root)
{
    const double before = CpuSeconds(root);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(kWindowMs));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (CpuSeconds(root) - before) / wall;
}

// The anchor program, ended with its object.
class BareWindow {
public:
    ~BareWindow()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Start()
    {
        char program[] = BARE_WINDOW;
        char* argv[] = {program, nullptr};
        return posix_spawn(&m_pid, program, nullptr, nullptr, argv, environ) == 0 && WaitWindow(m_pid, "bare window");
    }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = 0;
};

// Ours: the lobby signed in (typed into its login window) with its main window shown, left
// alone. Anchor: the bare program with its window. A sample is one window's share of a core.
void BM_IdleLobbyVersusBareWindow(benchmark::State& state)
{
    LobbyInstall lobby(HALL_DIR);
    std::string error;
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display (xvfb-run -a)");
        return;
    }
    // The libraries beside the program, as the program folder holds them.
    if (!lobby.Prepare(&error) || !lobby.InstallLibraries(&error) || !lobby.Start() ||
        !WaitWindow(lobby.Pid(), kLoginTitle)) {
        state.SkipWithError(("the lobby did not show its login window " + error).c_str());
        return;
    }
    XdoTool("search --all --onlyvisible --pid " + std::to_string(lobby.Pid()) + " --name '^" + kLoginTitle +
            "$' windowfocus --sync type --delay 10 player1");
    XdoTool("key Tab type --delay 10 hall123");
    XdoTool("key Return");
    BareWindow anchor;
    if (!WaitWindow(lobby.Pid(), kMainTitle) || !anchor.Start()) {
        state.SkipWithError("the main window or the bare window did not show");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));  // settled: pages built, records in
    bench::RunInterleavedSamples(
        state, [&](bench::Samples& s) { s.push_back(CoreShare(lobby.Pid())); },
        [&](bench::Samples& s) { s.push_back(CoreShare(anchor.Pid())); }, "pct");
}
BENCHMARK(BM_IdleLobbyVersusBareWindow)->Iterations(8)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
