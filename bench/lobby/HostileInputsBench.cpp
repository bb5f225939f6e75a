// What the hostile inputs of a rogue hall, tampered program folders and game files cost the real
// Lobby, measured as they were when found: the time until the lobby ends or shows its login
// window, the processor time it spends, its memory (run on an X display: xvfb-run -a
// build/bench/bench_hostile_inputs). HOSTILE_HALL_DIR names another build's program folder, to
// measure that one the same way; with HOSTILE_KEEP set the lobbies' folders (their logs) are kept.
#include "tools/fixtures/LobbyDriver.h"
#include "tools/fixtures/LobbyInstall.h"
#include "tools/fixtures/RogueHall.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kArea = 1;
constexpr int32_t kPlayer = 10001;  // player1's number
constexpr int32_t kRoom = 101;  // the sample game's first room

std::string ProgramFolder()
{
    const char* other = std::getenv("HOSTILE_HALL_DIR");
    return other && *other ? other : HALL_DIR;
}

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The resident memory of the process, in MB; 0 once it has gone.
double RssMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The processor time the process has used, in seconds.
double CpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(end + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One lobby from a copy of the program folder measured, with its development hall.
class Subject {
public:
    Subject() : m_install(ProgramFolder())
    {
        if (std::getenv("HOSTILE_KEEP"))
            m_install.Keep();
    }

    bool Prepare(const std::function<void(LobbyInstall&)>& tamper = nullptr)
    {
        std::string error;
        if (!m_install.Prepare(&error) || !m_install.InstallLibraries(&error))
            return false;
        if (tamper)
            tamper(m_install);
        return true;
    }
    bool Start()
    {
        m_started = Clock::now();
        return m_install.Start();
    }
    // Signs in as player1 and waits for the main window; its window id, or empty.
    std::string SignIn()
    {
        lobbyx::LobbyDriver driver(m_install);
        return driver.WaitLogin() ? driver.SignIn("player1", "hall123") : std::string();
    }
    // Double-clicks the sample game's first room in the game list until the hall has the player.
    bool EnterRoom(const std::string& main)
    {
        lobbyx::Activate(main);
        const QPoint button = lobbyx::LobbyDriver::FirstEnterButton(lobbyx::WaitShot(
            main, [](const QImage& shot) { return lobbyx::LobbyDriver::FirstEnterButton(shot).x() >= 0; }));
        if (button.x() < 0)
            return false;
        lobbyx::Click(main, 80, button.y() + 4, 2);
        return WaitUntil([&] { return m_install.Hall().Rooms().Players(kRoom) == 1; });
    }
    // True while the process runs; once it ended, its end is kept.
    bool Alive()
    {
        if (m_ended)
            return false;
        int status = 0;
        if (waitpid(m_install.Pid(), &status, WNOHANG) != m_install.Pid())
            return true;
        m_ended = true;
        m_endedAfter = Since(m_started);
        m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return false;
    }
    // Watches the lobby for seconds (or until it ends): the largest memory seen.
    double Watch(double seconds)
    {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        double largest = 0;
        while (Clock::now() < until && Alive()) {
            largest = std::max(largest, RssMb(m_install.Pid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return largest;
    }
    // Waits until the lobby has used no processor time for a second, at most seconds.
    void WaitIdle(double seconds)
    {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        double last = -1;
        while (Clock::now() < until && Alive()) {
            const double now = CpuSeconds(m_install.Pid());
            if (now - last < 0.05)
                return;
            last = now;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    void Report(benchmark::State& state, double seconds)
    {
        Alive();
        state.SetIterationTime(seconds);
        state.counters["survived"] = m_ended ? 0 : 1;
        state.counters["ended_after_s"] = m_ended ? m_endedAfter : 0;
        state.counters["signal"] = m_signal;
    }

    LobbyInstall m_install;
    Clock::time_point m_started;
    bool m_ended = false;
    double m_endedAfter = 0;
    int m_signal = 0;
};

bool Usable(benchmark::State& state)
{
    if (!lobbyx::CanDriveDisplay()) {
        state.SkipWithError("needs an X display and xdotool (xvfb-run -a)");
        return false;
    }
    lobbyx::EnsureGuiApp();
    return true;
}

// 20,000 results of a purchase nobody made (each reaches the mall's script, which shows a box):
// whether the lobby survives the next two minutes, its memory, and how many of the mall's boxes
// are open then (each inside the one before).
void BM_AnswersNobodyAskedFor(benchmark::State& state)
{
    if (!Usable(state))
        return;
    for (auto _ : state) {
        Subject lobby;
        std::string main;
        if (!lobby.Prepare() || !lobby.Start() || (main = lobby.SignIn()).empty()) {
            state.SkipWithError("the lobby did not sign in");
            return;
        }
        const auto start = Clock::now();
        for (int i = 0; i < 20000; ++i)
            lobby.m_install.Hall().Coin().Role().Push(6, hallsim::ResultBody(28208, 0, i));
        state.counters["rss_mb"] = lobby.Watch(120);
        std::vector<std::string> windows;
        if (lobby.Alive())
            RunXdotool("search --all --onlyvisible --pid " + std::to_string(lobby.m_install.Pid()), 300, &windows);
        state.counters["open_boxes"] = windows.empty()
            ? 0
            : static_cast<double>(windows.size() - 1);  // not the main window
        lobby.Report(state, Since(start));
    }
}
BENCHMARK(BM_AnswersNobodyAskedFor)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// After its answer to the lobby's one shop request (made as the player signs in), the coin server
// sends this many lists of ten new items, each marked complete: the processor time the lobby
// spends in the next minute, whether it survives, its memory.
void BM_ShopListWithoutEnd(benchmark::State& state)
{
    if (!Usable(state))
        return;
    const int lists = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Subject lobby;
        if (!lobby.Prepare() || !lobby.Start() || lobby.SignIn().empty())
            return state.SkipWithError("the lobby did not sign in");
        hallsim::HallRole& coin = lobby.m_install.Hall().Coin().Role();
        if (!WaitUntil([&] { return coin.Latest() && coin.Latest()->CountOf(28103) > 0; }))
            return state.SkipWithError("the lobby asked for no shop list");
        const auto start = Clock::now();
        const double cpuBefore = CpuSeconds(lobby.m_install.Pid());
        for (int32_t list = 0; list < lists; ++list)
            coin.Push(28104, rogue::ShopBatch(1, 1, 1000 + list * 10, 10, kArea));
        const double rss = lobby.Watch(60 - Since(start));
        state.counters["busy_s_of_60"] = lobby.Alive() ? CpuSeconds(lobby.m_install.Pid()) - cpuBefore : 0;
        state.counters["rss_mb"] = rss;
        lobby.Report(state, Since(start));
    }
}
BENCHMARK(BM_ShopListWithoutEnd)->Arg(1500)->Arg(6000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// 2,000,000 gifts (20,000 lists of 100) in the room: memory once read, then a right click on the
// player's own row of the room's list: the seconds until its menu shows and the memory it adds.
void BM_GiftListWithoutEnd(benchmark::State& state)
{
    if (!Usable(state))
        return;
    for (auto _ : state) {
        Subject lobby;
        std::string main;
        if (!lobby.Prepare() || !lobby.Start() || (main = lobby.SignIn()).empty() || !lobby.EnterRoom(main))
            return state.SkipWithError("the lobby did not enter the room");
        const QImage room = lobbyx::WaitShot(
            main, [](const QImage& shot) { return lobbyx::FirstPixel(shot, lobbyx::kSampleTableColour).x() >= 0; });
        const QPoint table = lobbyx::FirstPixel(room, lobbyx::kSampleTableColour);
        const QPoint row(room.width() - 150, table.y() - 2);  // the first row of the room's player list
        const auto start = Clock::now();
        for (int32_t list = 0; list < 20000; ++list)
            lobby.m_install.Hall().Game().Push(18011, rogue::GiftList(list * 100, 100));
        lobby.WaitIdle(600);
        const double read = RssMb(lobby.m_install.Pid());
        state.counters["rss_after_gifts_mb"] = read;
        const auto click = Clock::now();
        const std::string menu = lobbyx::RightClickMenu(lobby.m_install.Pid(), main, row, 120000);
        state.counters["menu_s"] = menu.empty() ? -1 : Since(click);
        state.counters["menu_adds_mb"] = RssMb(lobby.m_install.Pid()) - read;
        lobby.Report(state, Since(start));
    }
}
BENCHMARK(BM_GiftListWithoutEnd)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The sample game's table.ini with a huge seat count (0) or cell (1): the room is opened, then
// memory and processor time over the next 40 seconds.
void BM_TableLayoutPastItsBounds(benchmark::State& state)
{
    if (!Usable(state))
        return;
    const bool cell = state.range(0) == 1;
    for (auto _ : state) {
        Subject lobby;
        const bool prepared = lobby.Prepare([cell](LobbyInstall& install) {
            std::ofstream ini(install.Folder() + "game/Sample/table.ini", std::ios::app);
            ini << (cell ? "\nroom.gridsize = { width = 46000, height = 46000 }\n" : "\nroom.playernum = 2147483647\n");
        });
        std::string main;
        if (!prepared || !lobby.Start() || (main = lobby.SignIn()).empty())
            return state.SkipWithError("the lobby did not sign in");
        const double rssBefore = RssMb(lobby.m_install.Pid());
        const double cpuBefore = CpuSeconds(lobby.m_install.Pid());
        lobby.EnterRoom(main);
        const auto start = Clock::now();
        const double rss = lobby.Watch(40);
        state.counters["rss_mb"] = rss;
        state.counters["grew_mb_per_s"] = (rss - rssBefore) / 40.0;
        state.counters["busy_s"] = lobby.Alive() ? CpuSeconds(lobby.m_install.Pid()) - cpuBefore : 0;
        lobby.Report(state, Since(start));
    }
}
BENCHMARK(BM_TableLayoutPastItsBounds)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The seconds from the lobby's start until it shows a window, with a tampered program folder: an
// 80-byte loop of unpack at the end of stringtable.dat (0), the same loop at the start of the login
// package's onload.lua (1), or 100 log lines of 1 MB there (2). The window is the login window or
// the box that says what failed to load (login_window 1 or 0). At most 400 seconds.
void BM_LoginWindowAfterUncountedWork(benchmark::State& state)
{
    if (!Usable(state))
        return;
    const int64_t kind = state.range(0);
    const std::string loop = "local t = {} for i = 1, 7990 do t[i] = i end while true do unpack(t) end\n";
    for (auto _ : state) {
        Subject lobby;
        const bool prepared = lobby.Prepare([&](LobbyInstall& install) {
            if (kind == 0) {
                std::ofstream(install.Folder() + "stringtable.dat", std::ios::app) << "\n" << loop;
                return;
            }
            const std::string onload = install.Folder() + "XAR/NewLobby/onload.lua";
            const std::string script = LobbyInstall::Read(onload);
            const std::string logged = "local log = GetObject('Quarn.Log') local big = string.rep('x', 1024 * 1024)\n"
                                       "for i = 1, 100 do log:LOGI(big) end\n";
            std::ofstream(onload, std::ios::binary)
                << (kind == 1 ? loop.substr(0, loop.size() - 1) + " " : logged) << script;
        });
        if (!prepared || !lobby.Start())
            return state.SkipWithError("the lobby did not start");
        const auto until = Clock::now() + std::chrono::seconds(400);
        while (lobbyx::VisibleWindows(lobby.m_install.Pid()).empty() && lobby.Alive() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double shown = Since(lobby.m_started);
        state.counters["first_window_s"] = shown;
        state.counters["login_window"] = lobbyx::FindWindow(lobby.m_install.Pid(), lobbyx::kLoginTitle, 2000).empty()
            ? 0
            : 1;
        lobby.Report(state, shown);
    }
}
BENCHMARK(BM_LoginWindowAfterUncountedWork)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
