// Lobby start to its login window shown, beside a bare Qt Widgets program showing one window (and,
// as a second reading, a program showing only the login window's widgets beside it); the
// private memory of the logged-in lobby with its main window and every process it started,
// beside the bare program's.
#include "bench/Interleaved.h"

#include "tests/support/HttpTestServer.h"
#include "tests/support/LobbyInstall.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sstream>
#include <spawn.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 30000;
// Window names on X are UTF-8 (narrow literals here are GBK).
const std::string kLoginTitle = reinterpret_cast<const char*>(u8"用户登录");

// Watches the display's top-level windows (no window manager: they are the root's children).
class MapWatcher {
public:
    MapWatcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_name = Atom("_NET_WM_NAME");
        m_utf8 = Atom("UTF8_STRING");
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }
    bool Ok() const { return m_root != 0; }

    // Waits for a window with the title to be mapped; false on time-out.
    bool WaitMapped(const std::string& title, int ms)
    {
        return WaitMappedWhere([&](const std::string& name) { return name == title; }, ms);
    }

    // Waits for a window whose title passes the test to be mapped; false on time-out.
    template <typename Pred>
    bool WaitMappedWhere(Pred pred, int ms)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                free(event);
                if (mapped && pred(Title(window)))
                    return true;
            }
            pollfd p{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&p, 1, 10);
        }
        return false;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        free(reply);
        return atom;
    }
    std::string Title(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_name, m_utf8, 0, 256), nullptr);
        std::string title;
        if (reply)
            title.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        free(reply);
        return title;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_name = 0, m_utf8 = 0;
};

// One connection for the whole run: without other clients between runs, the display would reset.
MapWatcher& Watcher()
{
    static MapWatcher watcher;
    return watcher;
}

// A window program of the benchmark's own (the bare window, by default), ended by its destructor.
struct BareWindow {
    explicit BareWindow(std::string path = BARE_WINDOW) : program(std::move(path)) {}
    std::string program;
    pid_t pid = 0;
    bool Start()
    {
        char* argv[] = {program.data(), nullptr};
        return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0;
    }
    ~BareWindow()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The process and every process below it (children, their children ...).
std::vector<pid_t> ProcessTree(pid_t root)
{
    std::map<pid_t, std::vector<pid_t>> children;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t end = line.rfind(')');  // the name may hold spaces and brackets
        if (end == std::string::npos)
            continue;
        std::istringstream rest(line.substr(end + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent)
            children[parent].push_back(static_cast<pid_t>(std::stol(name)));
    }
    std::vector<pid_t> tree{root};
    for (size_t at = 0; at < tree.size(); ++at)
        for (pid_t child : children[tree[at]])
            tree.push_back(child);
    return tree;
}

// The private memory (clean and dirty pages no other process maps) of a process tree, in KiB.
long PrivateKiB(const std::vector<pid_t>& processes)
{
    long total = 0;
    for (pid_t pid : processes) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line))
            if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

// False, with the benchmark skipped and why, when there is no display to watch or the lobby's
// program folder cannot be prepared.
bool ReadyToRun(benchmark::State& state, MapWatcher& watcher, LobbyInstall& lobby)
{
    std::string error;
    if (!watcher.Ok()) {
        state.SkipWithError("needs an X display without a window manager (xvfb-run -a)");
        return false;
    }
    // The libraries beside the program, as the program folder holds them: with the build's library
    // path instead, the dynamic linker would look there first for each library of the start.
    if (!lobby.Prepare(&error) || !lobby.InstallLibraries(&error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

// The bare program and the lobby started in turn (the lobby first in every other round), each
// timed from its start to its window shown; the counters give both medians and their ratio. As the
// default install does, the lobby checks for its update at start: a local server publishes the
// installed version. Thirty rounds: with ten, the ratio of one run to the next moved by a tenth and
// more on two processors shared with the X server.
void BM_LobbyStartToLoginWindow(benchmark::State& state)
{
    MapWatcher& watcher = Watcher();
    LobbyInstall lobby(HALL_DIR);
    HttpTestServer updates;
    updates.AddFile("/Update/Lobby/lobbyversion.ini",
                    LobbyInstall::Read(std::string(HALL_DIR) + "/../site/Update/Lobby/lobbyversion.ini"));
    lobby.WithUpdateServer(updates.Url("/"));
    if (!ReadyToRun(state, watcher, lobby))
        return;
    bool shown = true;
    bench::RunInterleaved(
        state,
        [&] {
            const double seconds = bench::Seconds([&] {
                shown = shown && lobby.Start() && watcher.WaitMapped(kLoginTitle, kWaitMs);
            });
            lobby.Stop();
            return seconds;
        },
        [&] {
            BareWindow anchor;
            return bench::Seconds([&] { shown = shown && anchor.Start() && watcher.WaitMapped("bare window", kWaitMs); });
        });
    if (!shown)
        state.SkipWithError("the login window or the bare window did not show");
    state.counters["update_checks"] = updates.RequestCount("/Update/Lobby/lobbyversion.ini");
}
BENCHMARK(BM_LobbyStartToLoginWindow)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// A second reading for the one above: a bare Qt program showing only the login window's widgets
// and texts, beside the bare window, in the same way. Its ratio is what showing that window costs
// any Qt program here, with none of the lobby's own start.
void BM_LoginWidgetsWindowBesideBareWindow(benchmark::State& state)
{
    MapWatcher& watcher = Watcher();
    if (!watcher.Ok()) {
        state.SkipWithError("needs an X display without a window manager (xvfb-run -a)");
        return;
    }
    bool shown = true;
    bench::RunInterleaved(
        state,
        [&] {
            BareWindow widgets(LOGIN_WIDGETS_WINDOW);
            return bench::Seconds([&] { shown = shown && widgets.Start() && watcher.WaitMapped(kLoginTitle, kWaitMs); });
        },
        [&] {
            BareWindow anchor;
            return bench::Seconds([&] { shown = shown && anchor.Start() && watcher.WaitMapped("bare window", kWaitMs); });
        });
    if (!shown)
        state.SkipWithError("the login widgets' window or the bare window did not show");
}
BENCHMARK(BM_LoginWidgetsWindowBesideBareWindow)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// xdotool on this process's display.
bool XdoTool(const std::string& arguments)
{
    return std::system(("LANG=C.UTF-8 timeout 20 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// The lobby signed in (typed into its login window) with its main window shown, beside the bare
// program with its window: the private memory of each with every process it started.
void BM_LoggedInLobbyMemory(benchmark::State& state)
{
    MapWatcher& watcher = Watcher();
    LobbyInstall lobby(HALL_DIR);
    if (!ReadyToRun(state, watcher, lobby))
        return;
    std::vector<double> bareKiB, lobbyKiB, ratios;
    size_t processes = 0;
    for (auto _ : state) {
        BareWindow anchor;
        if (!anchor.Start() || !watcher.WaitMapped("bare window", kWaitMs)) {
            state.SkipWithError("the bare window did not show");
            return;
        }
        if (!lobby.Start() || !watcher.WaitMapped(kLoginTitle, kWaitMs)) {
            state.SkipWithError("the login window did not show");
            return;
        }
        const std::string search = "search --all --sync --onlyvisible --pid " + std::to_string(lobby.Pid()) +
                                   " --name '^" + kLoginTitle + "$' windowfocus --sync ";
        XdoTool(search + "type --delay 10 player1");
        XdoTool("key Tab type --delay 10 hall123");
        XdoTool("key Return");
        // The lobby's next window after the login is its main window.
        if (!watcher.WaitMappedWhere([](const std::string& name) { return name != kLoginTitle; }, kWaitMs)) {
            state.SkipWithError("the main window did not show after the login");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));  // settled: pages built, records in
        const std::vector<pid_t> tree = ProcessTree(lobby.Pid());
        processes = tree.size();
        bareKiB.push_back(static_cast<double>(PrivateKiB({anchor.pid})));
        lobbyKiB.push_back(static_cast<double>(PrivateKiB(tree)));
        ratios.push_back(bareKiB.back() > 0 ? lobbyKiB.back() / bareKiB.back() : 0);
        lobby.Stop();
    }
    const double bare = bench::Median(bareKiB), signedIn = bench::Median(lobbyKiB);
    state.counters["bare_private_kib"] = bare;
    state.counters["lobby_private_kib"] = signedIn;
    state.counters["lobby_processes"] = static_cast<double>(processes);
    state.counters["ratio"] = bare > 0 ? signedIn / bare : 0;
    state.counters["ratio_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
}
BENCHMARK(BM_LoggedInLobbyMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
