// The signed-in lobby's process tree left alone, with the development web site on and its crash
// sender running, children that ended counted: the share of a core and the wake-ups it uses and
// its memory, beside a bare Qt program showing one web view of the same page drawn as the lobby
// draws its pages; the same in a room, and for the game client at a table with the lobby's whole
// tree beside (run with a window manager: tests/support/xtest-run.sh build/bench/bench_lobby_idle).
#include "bench/Interleaved.h"
#include "bench/lobby/BareWebViewStart.h"
#include "bench/lobby/ProcessTree.h"
#include "tools/fixtures/LobbyDriver.h"
#include "tools/fixtures/LobbyInstall.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lobbyx;

constexpr int kIdleWindowMs = 5000;  // one idle sample: the CPU time used over this much wall time
constexpr int kSettleMs = 3000;  // after a page has loaded: scripts, caches and layout done
constexpr int32_t kRoom = 101;  // the sample game's first room
// The middle of the first seat's click area in the sample game's table cell (its table.ini).
constexpr QPoint kFirstSeat{53, 66};
// Where the signed-in lobby's main window holds its pages: the advert band at its fixed place, and
// the home page from its left and top edges to its right and bottom edges less these margins (the
// page as drawn in the main window; its width and height are the window's added to these).
constexpr QRect kAdvertBand{264, 40, 320, 50};
constexpr QRect kHomePage{371, 106, -371 - 7, -106 - 34};

// What was measured, as a person sees it, in the build's folder of shots.
void Save(const QImage& shot, const std::string& name)
{
    std::filesystem::create_directories(SHOTS_DIR);
    shot.save(QString::fromStdString(SHOTS_DIR "/" + name));
}

// The anchor program, showing web views (the arguments of bare_web_view, BareWebView.cpp); ended
// with the object.
class BareWebView {
public:
    BareWebView(std::vector<std::string> arguments, std::string home)
        : m_arguments(std::move(arguments)), m_home(std::move(home))
    {}
    BareWebView(std::string address, int width, int height, std::string home)
        : BareWebView({std::move(address), std::to_string(width), std::to_string(height)}, std::move(home))
    {}
    ~BareWebView()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Starts it with a fresh profile (as a fresh install's lobby has) and waits for its pages.
    bool Start()
    {
        m_pid = StartBareWebView(m_home, m_arguments);
        if (m_pid == 0)
            return false;
        m_window = FindWindow(m_pid, "bare web view loaded");
        if (m_window.empty())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        return true;
    }
    pid_t Pid() const { return m_pid; }
    // Its window as drawn, in the build's folder of shots under the name.
    void SaveShot(const std::string& name) const { Save(Grab(m_window), name); }

private:
    std::vector<std::string> m_arguments;
    std::string m_home;
    pid_t m_pid = 0;
    std::string m_window;
};

// One lobby for the whole run, as tools/run.sh starts it: the default install with its site,
// signed in as player1, and later seated at a table of the sample game.
class Session {
public:
    Session() : m_driver(m_lobby) { m_lobby.WithSite(); }

    // Signed in with the main window's pages loaded; false with *error when it cannot be.
    bool SignedIn(std::string* error)
    {
        if (!m_main.empty())
            return true;
        if (!std::getenv("DISPLAY") || !CanDriveDisplay()) {
            *error = "needs an X display with a window manager and xdotool (tests/support/xtest-run.sh)";
            return false;
        }
        EnsureGuiApp();
        if (!m_lobby.Prepare(error) || !m_lobby.InstallLibraries(error) || !WithCrashSender(error) ||
            !m_lobby.Start() || !m_driver.WaitLogin()) {
            *error = "the lobby did not show its login window " + *error;
            return false;
        }
        m_main = m_driver.SignIn("player1", "hall123");
        if (m_main.empty()) {
            *error = "the main window did not show";
            return false;
        }
        // The home page and the advert band are loaded once the site has served both.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < deadline &&
               (m_lobby.SiteLog().find("/index.html") == std::string::npos ||
                m_lobby.SiteLog().find("/ad.html") == std::string::npos))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        const QImage shot = Grab(m_main);
        m_mainSize = shot.size();
        Save(shot, "lobby_idle_main.png");
        return true;
    }

    // In the sample game's first room, its tables drawn; false with *error when it cannot be.
    bool InRoom(std::string* error)
    {
        if (m_table.x() >= 0)
            return true;
        if (!SignedIn(error))
            return false;
        Activate(m_main);
        const QPoint button = LobbyDriver::FirstEnterButton(
            WaitShot(m_main, [](const QImage& shot) { return LobbyDriver::FirstEnterButton(shot).x() >= 0; }));
        Click(m_main, 80, button.y() + 4, 2);
        const QImage room = WaitShot(m_main,
                                     [](const QImage& shot) { return FirstPixel(shot, kSampleTableColour).x() >= 0; });
        const QPoint table = FirstPixel(room, kSampleTableColour);
        if (table.x() < 0 || m_lobby.Hall().Rooms().Players(kRoom) != 1) {
            *error = "the room did not open";
            return false;
        }
        m_table = table;
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        return true;
    }

    // Seated at the first table of the sample game's first room, the game client's table window
    // shown with its pages loaded; false with *error when it cannot be.
    bool Seated(std::string* error)
    {
        if (m_client > 0)
            return true;
        if (!InRoom(error))
            return false;
        Activate(m_main);
        const QPoint table = m_table;
        Click(m_main, table.x() + kFirstSeat.x(), table.y() + kFirstSeat.y());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        std::string window;
        while (std::chrono::steady_clock::now() < deadline && window.empty()) {
            const std::vector<pid_t> clients = bench::ChildrenNamed(m_lobby.Pid(), "Parvio");
            m_client = clients.empty() ? 0 : clients.front();
            for (const std::string& shown : m_client > 0 ? VisibleWindows(m_client) : std::set<std::string>())
                if (Grab(shown).size() == QSize(640, 560))
                    window = shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (window.empty()) {
            *error = "the game client's table window did not show";
            m_client = 0;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        Save(Grab(window), "lobby_idle_table.png");
        return true;
    }

    // The crash sender beside the lobby, as an installed program folder has it: the lobby then
    // starts it and keeps it running, one more process of its tree.
    bool WithCrashSender(std::string* error)
    {
        std::error_code failed;
        std::filesystem::copy_file(std::string(HALL_DIR) + "/CrashSender", m_lobby.Folder() + "CrashSender",
                                   std::filesystem::copy_options::overwrite_existing, failed);
        if (failed)
            *error = "cannot copy the crash sender: " + failed.message();
        return !failed;
    }

    pid_t Lobby() const { return m_lobby.Pid(); }
    pid_t Client() const { return m_client; }
    std::string HomeAddress() const { return Configured("mainsite") + "index.html"; }
    std::string AdvertAddress() const { return "file://" + m_lobby.Folder() + "game/Sample/advert.html"; }
    // The bare web view's arguments for what the signed-in lobby shows of the web: a window of its
    // main window's size holding the home page and the advert band where the main window holds
    // them, at their sizes (after SignedIn).
    std::vector<std::string> LobbyPages() const
    {
        const std::string site = HomeAddress().substr(0, HomeAddress().rfind('/') + 1);
        const QRect home = kHomePage.adjusted(0, 0, m_mainSize.width(), m_mainSize.height());
        const auto place = [](const std::string& address, const QRect& rect) {
            return std::vector<std::string>{address, std::to_string(rect.x()), std::to_string(rect.y()),
                                            std::to_string(rect.width()), std::to_string(rect.height())};
        };
        std::vector<std::string> arguments{"--window", std::to_string(m_mainSize.width()),
                                           std::to_string(m_mainSize.height())};
        for (const auto& page : {place(HomeAddress(), home), place(site + Configured("advert"), kAdvertBand)})
            arguments.insert(arguments.end(), page.begin(), page.end());
        return arguments;
    }
    std::string AnchorHome() const { return m_lobby.Root() + "anchor-home"; }

private:
    // The text of the configuration's entry of the name (the first), as the program folder has it.
    std::string Configured(const std::string& name) const
    {
        std::smatch found;
        const std::string table = LobbyInstall::Read(m_lobby.Folder() + "stringtable.dat");
        std::regex_search(table, found, std::regex("\\b" + name + " = \"([^\"]*)\""));
        return found.empty() ? std::string() : found[1].str();
    }

    LobbyInstall m_lobby{HALL_DIR};
    LobbyDriver m_driver;
    std::string m_main;
    QPoint m_table{-1, -1};  // the first table's place in the main window, once in the room
    pid_t m_client = 0;
    QSize m_mainSize;  // the main window's, once signed in
};

// Made by the first benchmark that needs it, ended by main before the application's statics go.
std::unique_ptr<Session>& SessionHolder()
{
    static std::unique_ptr<Session> session;
    return session;
}

Session& TheSession()
{
    if (!SessionHolder())
        SessionHolder() = std::make_unique<Session>();
    return *SessionHolder();
}

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double Percent(double share)
{
    return share * 100;
}

// The machine's load over the last minute, given beside each figure: the shares of a core and the
// wake-ups grow with it (each wake-up costs more on a busy machine).
double LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    return load;
}

// Ours and the anchor measured over the same windows of wall time: the share of a core of each
// tree (medians, their ratio, the spread of ours) and the wake-ups a second of each. The lobby's
// own tree is given beside, when ours is another tree of it.
void MeasureIdle(benchmark::State& state, pid_t ours, pid_t anchor, pid_t lobby = 0)
{
    std::vector<double> oursShare, anchorShare, lobbyShare, oursWakeups, anchorWakeups, lobbyWakeups;
    for (auto _ : state) {
        const bench::Usage oursBefore = bench::TreeUsage(ours), anchorBefore = bench::TreeUsage(anchor);
        const bench::Usage lobbyBefore = lobby ? bench::TreeUsage(lobby) : bench::Usage();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleWindowMs));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bench::Usage::Thread oursUsed = bench::Used(oursBefore, bench::TreeUsage(ours));
        const bench::Usage::Thread anchorUsed = bench::Used(anchorBefore, bench::TreeUsage(anchor));
        state.SetIterationTime(wall);
        oursShare.push_back(oursUsed.cpuSeconds / wall);
        anchorShare.push_back(anchorUsed.cpuSeconds / wall);
        oursWakeups.push_back(oursUsed.switches / wall);
        anchorWakeups.push_back(anchorUsed.switches / wall);
        if (lobby) {
            const bench::Usage::Thread lobbyUsed = bench::Used(lobbyBefore, bench::TreeUsage(lobby));
            lobbyShare.push_back(lobbyUsed.cpuSeconds / wall);
            lobbyWakeups.push_back(lobbyUsed.switches / wall);
        }
    }
    const double oursMedian = bench::Median(oursShare), anchorMedian = bench::Median(anchorShare);
    state.counters["ours_pct"] = Percent(oursMedian);
    state.counters["ours_pct_min"] = Percent(*std::min_element(oursShare.begin(), oursShare.end()));
    state.counters["ours_pct_max"] = Percent(*std::max_element(oursShare.begin(), oursShare.end()));
    state.counters["anchor_pct"] = Percent(anchorMedian);
    if (anchorMedian > 0)
        state.counters["ratio"] = oursMedian / anchorMedian;
    state.counters["ours_wakeups_s"] = bench::Median(oursWakeups);
    // The mean over the whole run (six windows: 30 s, one turn of the lobby's 30-second refresh).
    state.counters["ours_wakeups_mean"] = Mean(oursWakeups);
    state.counters["ours_wakeups_min"] = *std::min_element(oursWakeups.begin(), oursWakeups.end());
    state.counters["ours_wakeups_max"] = *std::max_element(oursWakeups.begin(), oursWakeups.end());
    state.counters["anchor_wakeups_s"] = bench::Median(anchorWakeups);
    state.counters["processes"] = static_cast<double>(bench::ProcessTree(ours).size());
    if (lobby) {
        state.counters["lobby_tree_pct"] = Percent(bench::Median(lobbyShare));
        state.counters["lobby_tree_pct_max"] = Percent(*std::max_element(lobbyShare.begin(), lobbyShare.end()));
        state.counters["lobby_tree_wakeups_s"] = bench::Median(lobbyWakeups);
        state.counters["lobby_tree_wakeups_mean"] = Mean(lobbyWakeups);
        state.counters["lobby_tree_wakeups_min"] = *std::min_element(lobbyWakeups.begin(), lobbyWakeups.end());
        state.counters["lobby_tree_wakeups_max"] = *std::max_element(lobbyWakeups.begin(), lobbyWakeups.end());
    }
    state.counters["load"] = LoadAverage();
}

// The memory of ours and of a fresh anchor, in turns: each tree's resident pages counted once
// (bench::TreeResident; its own anonymous pages beside), medians, the ratio of the medians and its
// spread over the pairs. Beside, the proportional figures the machine gives (PSS: a page shared by
// n processes counts 1/n; pages the two trees or other programs share count in part, so they vary
// with what else runs) and the PSS of each program's own process (the browser's helper processes
// left out). The lobby's whole tree is given beside, when ours is another tree of it.
template <typename MakeAnchor>
void MeasureMemory(benchmark::State& state, pid_t ours, MakeAnchor makeAnchor, const std::string& anchorShot,
                   pid_t lobby = 0)
{
    std::vector<double> oursKiB, anchorKiB, oursOwnKiB, anchorOwnKiB, oursPssKiB, anchorPssKiB, lobbyKiB, ratios,
        oursMainKiB, anchorMainKiB;
    size_t oursProcesses = 0, anchorProcesses = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        bench::Resident mine, theirs;
        const auto measureOurs = [&] {
            mine = bench::TreeResident(ours);
            oursPssKiB.push_back(bench::TreePssKiB(ours, &oursProcesses));
            oursMainKiB.push_back(bench::ProcessPssKiB(ours));
            if (lobby)
                lobbyKiB.push_back(bench::TreeResident(lobby).kib);
        };
        if (oursFirst)
            measureOurs();
        {
            BareWebView run = makeAnchor();
            if (!run.Start()) {
                state.SkipWithError("the bare web view did not load its pages");
                return;
            }
            theirs = bench::TreeResident(run.Pid());
            if (ratios.empty())
                run.SaveShot(anchorShot);
            anchorPssKiB.push_back(bench::TreePssKiB(run.Pid(), &anchorProcesses));
            anchorMainKiB.push_back(bench::ProcessPssKiB(run.Pid()));
        }
        if (!oursFirst)
            measureOurs();
        oursFirst = !oursFirst;
        if (mine.kib == 0 || theirs.kib == 0) {
            state.SkipWithError("the pages' frames cannot be read (/proc/<pid>/pagemap needs CAP_SYS_ADMIN)");
            return;
        }
        oursKiB.push_back(mine.kib);
        anchorKiB.push_back(theirs.kib);
        oursOwnKiB.push_back(mine.ownKiB);
        anchorOwnKiB.push_back(theirs.ownKiB);
        ratios.push_back(mine.kib / theirs.kib);
    }
    const double oursMedian = bench::Median(oursKiB), anchorMedian = bench::Median(anchorKiB);
    state.counters["ours_mib"] = oursMedian / 1024;
    state.counters["anchor_mib"] = anchorMedian / 1024;
    state.counters["ratio"] = oursMedian / anchorMedian;
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["ours_own_mib"] = bench::Median(oursOwnKiB) / 1024;  // anonymous: heaps, stacks, pictures
    state.counters["anchor_own_mib"] = bench::Median(anchorOwnKiB) / 1024;
    const double oursPss = bench::Median(oursPssKiB), anchorPss = bench::Median(anchorPssKiB);
    state.counters["ours_pss_mib"] = oursPss / 1024;
    state.counters["anchor_pss_mib"] = anchorPss / 1024;
    state.counters["pss_ratio"] = anchorPss > 0 ? oursPss / anchorPss : 0;
    state.counters["ours_main_pss_mib"] = bench::Median(oursMainKiB) / 1024;  // the program's own process
    state.counters["anchor_main_pss_mib"] = bench::Median(anchorMainKiB) / 1024;
    state.counters["ours_processes"] = static_cast<double>(oursProcesses);
    state.counters["anchor_processes"] = static_cast<double>(anchorProcesses);
    if (lobby)
        state.counters["lobby_tree_mib"] = bench::Median(lobbyKiB) / 1024;
    state.counters["load"] = LoadAverage();
}

// Ours: the signed-in lobby's tree (the lobby, its web engine's processes) left alone. Anchor: the
// bare web view of the lobby's pages (Session::LobbyPages), running at the same time.
void BM_IdleLobby(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    if (!session.SignedIn(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BareWebView anchor(session.LobbyPages(), session.AnchorHome());
    if (!anchor.Start()) {
        state.SkipWithError("the bare web view did not load the lobby's pages");
        return;
    }
    MeasureIdle(state, session.Lobby(), anchor.Pid());
}
BENCHMARK(BM_IdleLobby)->Iterations(6)->UseManualTime()->Unit(benchmark::kSecond);

// Ours: the signed-in lobby's tree. Anchor: the bare web view of the lobby's pages.
void BM_LobbyMemory(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    if (!session.SignedIn(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    MeasureMemory(
        state, session.Lobby(), [&] { return BareWebView(session.LobbyPages(), session.AnchorHome()); },
        "lobby_idle_anchor.png");
}
BENCHMARK(BM_LobbyMemory)->Iterations(5)->Unit(benchmark::kSecond);

// Ours: the lobby's tree in the sample game's first room, not seated (the room pings its game
// server every 10 s). Anchor: the bare web view of the site's home page.
void BM_IdleLobbyInRoom(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    if (!session.InRoom(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BareWebView anchor(session.HomeAddress(), 760, 560, session.AnchorHome());
    if (!anchor.Start()) {
        state.SkipWithError("the bare web view did not load the home page");
        return;
    }
    MeasureIdle(state, session.Lobby(), anchor.Pid());
}
BENCHMARK(BM_IdleLobbyInRoom)->Iterations(6)->UseManualTime()->Unit(benchmark::kSecond);

// Ours: the game client's tree (the game client, its web engine's processes) at a table, waiting for
// a second player, left alone; the lobby's whole tree beside. Anchor: the bare web view of the
// game's advert page at the advert's size, running at the same time.
void BM_IdleGameClientAtTable(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    if (!session.Seated(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BareWebView anchor(session.AdvertAddress(), 180, 120, session.AnchorHome());
    if (!anchor.Start()) {
        state.SkipWithError("the bare web view did not load the advert page");
        return;
    }
    MeasureIdle(state, session.Client(), anchor.Pid(), session.Lobby());
}
BENCHMARK(BM_IdleGameClientAtTable)->Iterations(6)->UseManualTime()->Unit(benchmark::kSecond);

// Ours: the game client's tree at a table; the lobby's whole tree beside. Anchor: the bare web view
// of the game's advert page.
void BM_GameClientMemory(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    if (!session.Seated(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    MeasureMemory(
        state, session.Client(), [&] { return BareWebView(session.AdvertAddress(), 180, 120, session.AnchorHome()); },
        "lobby_idle_table_anchor.png", session.Lobby());
}
BENCHMARK(BM_GameClientMemory)->Iterations(5)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SessionHolder().reset();
    return 0;
}
