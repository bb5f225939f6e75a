// The programs left alone as a player leaves them: the share of a core the lobby's whole process
// tree uses, signed in, in a room, and seated at a table (the lobby's tree then holds the game
// client's too), beside an anchor that shows the same pages; and the memory each holds.
//
// The clock of the idle figures: the CPU time the tree used over one minute of wall time, read
// from a control group of the tree's own (bench::CpuGroup), which counts every process the lobby
// started and each one that ended meanwhile (a `ping`, a helper of the web engine), its bursts
// included: a minute holds two turns of the lobby's 30-second refresh. Where no control group can
// be made, the tree's live threads are counted with its ended children's times (counted_by_group
// 0). A figure is the mean of whole minutes.
// The anchor: a bare Qt program (bare_web_view) in a control group of its own, showing the same
// pages at the same places and sizes in windows of the same sizes, with a label that repaints the
// seconds once a second as the lobby's online-time clock does (at a table: the game client's
// advert page in a second window, too). It runs beside ours; the minutes of the two are taken in
// the order ours, anchor, anchor, ours, so that a change of the machine's load falls on both.
// Counters: each side's mean share of a core (pct), its lowest and highest minute, the ratio of
// the means and the lowest and highest ratio of a pair, the wake-ups a second of each side's live
// threads, and the machine's load. Beside them, each minute's profile goes to standard error: the
// threads that used the most (by process and thread name) and the tree's ended children.
// Run with a window manager: tests/support/xtest-run.sh build/bench/bench_lobby_idle.
#include "bench/Interleaved.h"
#include "bench/lobby/BareWebViewStart.h"
#include "bench/lobby/ProcessTree.h"
#include "tools/fixtures/LobbyDriver.h"
#include "tools/fixtures/LobbyInstall.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lobbyx;

constexpr int kIdleMinuteMs = 60000;  // one idle figure: the CPU time used over this much wall time
constexpr int kSettleMs = 3000;  // after a page has loaded: scripts, caches and layout done
constexpr int32_t kRoom = 101;  // the sample game's first room
// The middle of the first seat's click area in the sample game's table cell (its table.ini).
constexpr QPoint kFirstSeat{53, 66};
// Where the signed-in lobby's main window holds its pages: the advert band at its fixed place, and
// the home page from its left and top edges to its right and bottom edges less these margins (the
// page as drawn in the main window; its width and height are the window's added to these).
constexpr QRect kAdvertBand{264, 40, 320, 50};
constexpr QRect kHomePage{371, 106, -371 - 7, -106 - 34};
// The online-time clock: its size, and its place from the main window's right and bottom edges.
constexpr QSize kClockSize{135, 20};
constexpr int kClockFromRight = 140, kClockFromBottom = 25;
// The game client's table window, and its advert page's place in it.
constexpr QSize kTableWindow{640, 560};
constexpr QRect kTableAdvert{450, 10, 180, 120};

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
        m_pid = m_group->Inside([&] { return StartBareWebView(m_home, m_arguments); });
        if (m_pid == 0)
            return false;
        m_window = FindWindow(m_pid, "bare web view loaded");
        if (m_window.empty())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        return true;
    }
    pid_t Pid() const { return m_pid; }
    // Its processes, those that ended included, once started.
    const bench::CpuGroup& Group() const { return *m_group; }
    // Its window as drawn, in the build's folder of shots under the name.
    void SaveShot(const std::string& name) const { Save(Grab(m_window), name); }

private:
    std::vector<std::string> m_arguments;
    std::string m_home;
    std::unique_ptr<bench::CpuGroup> m_group = std::make_unique<bench::CpuGroup>("anchor");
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
            !m_group.Inside([&] { return m_lobby.Start(); }) || !m_driver.WaitLogin()) {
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
                if (Grab(shown).size() == kTableWindow)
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
    // Every process of the lobby's tree, those that ended included.
    const bench::CpuGroup& Group() const { return m_group; }
    const std::string& MainWindow() const { return m_main; }
    pid_t Client() const { return m_client; }
    std::string HomeAddress() const { return Configured("mainsite") + "index.html"; }
    std::string AdvertAddress() const { return "file://" + m_lobby.Folder() + "game/Sample/advert.html"; }
    // The bare web view's arguments for what the signed-in lobby shows: a window of its main
    // window's size holding the home page and the advert band where the main window holds them, at
    // their sizes, and the online-time clock at its place (after SignedIn). Seated, a second window
    // of the table window's size holds the game's advert page at its size.
    std::vector<std::string> LobbyPages(bool seated = false) const
    {
        const std::string site = HomeAddress().substr(0, HomeAddress().rfind('/') + 1);
        const QRect home = kHomePage.adjusted(0, 0, m_mainSize.width(), m_mainSize.height());
        const auto place = [](const QRect& rect) {
            return std::vector<std::string>{std::to_string(rect.x()), std::to_string(rect.y()),
                                            std::to_string(rect.width()), std::to_string(rect.height())};
        };
        std::vector<std::string> arguments{"--window", std::to_string(m_mainSize.width()),
                                           std::to_string(m_mainSize.height())};
        const auto add = [&](std::string first, const QRect& rect) {
            arguments.push_back(std::move(first));
            for (std::string& number : place(rect))
                arguments.push_back(std::move(number));
        };
        add(HomeAddress(), home);
        add(site + Configured("advert"), kAdvertBand);
        add("--clock",
            QRect(m_mainSize.width() - kClockFromRight, m_mainSize.height() - kClockFromBottom, kClockSize.width(),
                  kClockSize.height()));
        if (seated) {
            arguments.insert(arguments.end(),
                             {"--window", std::to_string(kTableWindow.width()), std::to_string(kTableWindow.height())});
            add(AdvertAddress(), kTableAdvert);
        }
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

    bench::CpuGroup m_group{"lobby"};  // made before the lobby starts, removed after it has gone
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

// One side of an idle figure: its control group, and the root of its tree for the wake-ups (and
// for the CPU time where there is no group).
struct IdleSide {
    const bench::CpuGroup& group;
    pid_t root;

    // The CPU seconds used so far: by the group, else by the tree's live threads and its ended
    // children (bench::TreeUsage).
    double CpuSeconds() const
    {
        if (group.Ok())
            return group.CpuSeconds();
        double seconds = 0;
        const bench::Usage usage = bench::TreeUsage(root);
        for (const auto& [tid, thread] : usage.threads)
            seconds += thread.cpuSeconds;
        for (const auto& [pid, ended] : usage.endedChildrenSeconds)
            seconds += ended;
        return seconds;
    }
};

// The name of a thread of the tree as "process/thread" (as /proc gives both), for the profile.
std::string ThreadName(pid_t tid)
{
    const auto first = [](const std::string& path) {
        std::ifstream file(path);
        std::string line;
        std::getline(file, line);
        return line;
    };
    const std::string status = "/proc/" + std::to_string(tid) + "/status";
    std::ifstream lines(status);
    pid_t process = tid;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Tgid:", 0) == 0)
            process = std::atoi(line.c_str() + 5);
    return first("/proc/" + std::to_string(process) + "/comm") + "/" + first("/proc/" + std::to_string(tid) + "/comm");
}

// Where a minute went, on standard error: the share of a core of the threads that used the most
// (those of one name summed), and what the tree's ended children used. A profile of the minute,
// not a figure of it.
void PrintProfile(const char* sideName, const bench::Usage& before, const bench::Usage& after, double wall)
{
    std::map<std::string, double> byName;
    for (const auto& [tid, now] : after.threads) {
        const auto then = before.threads.find(tid);
        const double used = now.cpuSeconds - (then == before.threads.end() ? 0 : then->second.cpuSeconds);
        if (used > 0)
            byName[ThreadName(tid)] += used;
    }
    for (const auto& [pid, now] : after.endedChildrenSeconds) {
        const auto then = before.endedChildrenSeconds.find(pid);
        const double used = now - (then == before.endedChildrenSeconds.end() ? 0 : then->second);
        if (used > 0)
            byName["ended children of " + ThreadName(pid)] += used;
    }
    std::vector<std::pair<double, std::string>> ranked;
    for (const auto& [name, seconds] : byName)
        ranked.emplace_back(seconds, name);
    std::sort(ranked.rbegin(), ranked.rend());
    std::string line = std::string(sideName) + " minute, % of a core:";
    char figure[32];
    for (size_t i = 0; i < ranked.size() && i < 10; ++i) {
        std::snprintf(figure, sizeof(figure), " %.3f", ranked[i].first / wall * 100);
        line += " " + ranked[i].second + figure;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// One minute of one side left alone: its share of a core and its live threads' wake-ups a second.
std::pair<double, double> IdleMinute(const char* sideName, const IdleSide& side)
{
    const bench::Usage before = bench::TreeUsage(side.root);
    const double cpuBefore = side.CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMinuteMs));
    const double cpu = side.CpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bench::Usage after = bench::TreeUsage(side.root);
    PrintProfile(sideName, before, after, wall);
    return {cpu / wall, bench::Used(before, after).switches / wall};
}

// Each iteration is a pair of minutes, ours then the anchor's, and the next pair the other way
// round (ours, anchor, anchor, ours). See the top of the file for the counters.
void MeasureIdle(benchmark::State& state, const IdleSide& ours, const IdleSide& anchor)
{
    std::vector<double> oursShare, anchorShare, oursWakeups, anchorWakeups, ratios, loads;
    bool oursFirst = true;
    for (auto _ : state) {
        std::pair<double, double> mine, theirs;
        if (oursFirst) {
            mine = IdleMinute("ours", ours);
            theirs = IdleMinute("anchor", anchor);
        } else {
            theirs = IdleMinute("anchor", anchor);
            mine = IdleMinute("ours", ours);
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(2 * kIdleMinuteMs / 1000.0);
        oursShare.push_back(mine.first);
        anchorShare.push_back(theirs.first);
        oursWakeups.push_back(mine.second);
        anchorWakeups.push_back(theirs.second);
        if (theirs.first > 0)
            ratios.push_back(mine.first / theirs.first);
        loads.push_back(LoadAverage());
    }
    const double oursMean = Mean(oursShare), anchorMean = Mean(anchorShare);
    state.counters["ours_pct"] = Percent(oursMean);
    state.counters["ours_pct_min"] = Percent(*std::min_element(oursShare.begin(), oursShare.end()));
    state.counters["ours_pct_max"] = Percent(*std::max_element(oursShare.begin(), oursShare.end()));
    state.counters["anchor_pct"] = Percent(anchorMean);
    state.counters["anchor_pct_min"] = Percent(*std::min_element(anchorShare.begin(), anchorShare.end()));
    state.counters["anchor_pct_max"] = Percent(*std::max_element(anchorShare.begin(), anchorShare.end()));
    if (anchorMean > 0)
        state.counters["ratio"] = oursMean / anchorMean;
    if (!ratios.empty()) {
        state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    }
    state.counters["ours_wakeups_s"] = Mean(oursWakeups);
    state.counters["anchor_wakeups_s"] = Mean(anchorWakeups);
    state.counters["ours_processes"] = static_cast<double>(ours.group.Ok() ? ours.group.Processes().size()
                                                                           : bench::ProcessTree(ours.root).size());
    state.counters["counted_by_group"] = ours.group.Ok() && anchor.group.Ok() ? 1 : 0;
    state.counters["load"] = Mean(loads);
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

// Ours: the signed-in lobby's tree (the lobby, its web engine's processes, the crash sender) left
// alone. Anchor: the bare web view of the lobby's pages and clock (Session::LobbyPages).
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
    anchor.SaveShot("lobby_idle_anchor_pages.png");
    MeasureIdle(state, {session.Group(), session.Lobby()}, {anchor.Group(), anchor.Pid()});
}
BENCHMARK(BM_IdleLobby)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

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

// Ours: the lobby's whole tree in the sample game's first room, not seated (the room measures the
// round trip to its game server every 10 s). Anchor: the bare web view of the lobby's pages and
// clock, as signed in: the lobby keeps both pages.
void BM_IdleLobbyInRoom(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    if (!session.InRoom(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BareWebView anchor(session.LobbyPages(), session.AnchorHome());
    if (!anchor.Start()) {
        state.SkipWithError("the bare web view did not load the lobby's pages");
        return;
    }
    Save(Grab(session.MainWindow()), "lobby_idle_room.png");
    MeasureIdle(state, {session.Group(), session.Lobby()}, {anchor.Group(), anchor.Pid()});
}
BENCHMARK(BM_IdleLobbyInRoom)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

// Ours: the lobby's whole tree with the game client's (its web engine's processes too) seated at
// a table, waiting for a second player. Anchor: the bare web view of the lobby's pages and clock
// and, in a window of the table window's size, the game's advert page.
void BM_IdleAtTable(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    if (!session.Seated(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BareWebView anchor(session.LobbyPages(true), session.AnchorHome());
    if (!anchor.Start()) {
        state.SkipWithError("the bare web view did not load the pages");
        return;
    }
    MeasureIdle(state, {session.Group(), session.Lobby()}, {anchor.Group(), anchor.Pid()});
}
BENCHMARK(BM_IdleAtTable)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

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
