// Lobby start to its login window shown, with the development web site on, beside a bare Qt
// program showing only the login window's widgets and a bare Qt program showing one window, in
// one run; the time from the login to the main window shown.
#include "bench/Interleaved.h"

#include "tools/fixtures/LobbyInstall.h"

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
#include <thread>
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
    template <typename Pred> bool WaitMappedWhere(Pred pred, int ms)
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

// Each side's time from its start to its window shown, in runs taken in turn: each round runs the
// three once, each round's order turned by one from the last, so that a change of the machine's
// load falls on all three.
struct StartTimes {
    std::vector<double> lobby, widgets, bare;
};

// Median, lowest and highest of the per-round ratios of two sides.
void RatioCounters(benchmark::State& state, const std::string& name, const std::vector<double>& ours,
                   const std::vector<double>& anchor)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < anchor.size(); ++i)
        ratios.push_back(anchor[i] > 0 ? ours[i] / anchor[i] : 0);
    if (ratios.empty())
        return;
    const double anchorMedian = bench::Median(anchor);
    state.counters[name] = anchorMedian > 0 ? bench::Median(ours) / anchorMedian : 0;
    state.counters[name + "_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[name + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

// The lobby of the default install with its development web site (as tools/run.sh starts it: the
// lobby checks the site for its update at start), a bare Qt program showing only the login
// window's widgets and texts, and a bare Qt program showing one window, each timed from its start
// to its window shown. The benchmark's time is the lobby's; "ratio" is the lobby's median over the
// bare window's, "widgets_ratio" the widgets' over the bare window's (what showing that window
// costs any Qt program here) and "lobby_widgets_ratio" the lobby's over the widgets'. Thirty
// rounds: with ten, the ratio of one run to the next moved by a tenth and more on two processors
// shared with the X server.
void BM_LobbyStartToLoginWindow(benchmark::State& state)
{
    MapWatcher& watcher = Watcher();
    LobbyInstall lobby(HALL_DIR);
    lobby.WithSite();
    if (!ReadyToRun(state, watcher, lobby))
        return;
    bool shown = true;
    const auto lobbyRun = [&] {
        const double seconds = bench::Seconds(
            [&] { shown = shown && lobby.Start() && watcher.WaitMapped(kLoginTitle, kWaitMs); });
        lobby.Stop();
        return seconds;
    };
    const auto widgetsRun = [&] {
        BareWindow widgets(LOGIN_WIDGETS_WINDOW);
        return bench::Seconds([&] { shown = shown && widgets.Start() && watcher.WaitMapped(kLoginTitle, kWaitMs); });
    };
    const auto bareRun = [&] {
        BareWindow anchor;
        return bench::Seconds([&] { shown = shown && anchor.Start() && watcher.WaitMapped("bare window", kWaitMs); });
    };
    StartTimes times;
    int round = 0;
    for (auto _ : state) {
        for (int side = 0; side < 3; ++side) {
            switch ((round + side) % 3) {
            case 0:
                times.lobby.push_back(lobbyRun());
                state.SetIterationTime(times.lobby.back());
                break;
            case 1:
                times.widgets.push_back(widgetsRun());
                break;
            default:
                times.bare.push_back(bareRun());
                break;
            }
        }
        ++round;
    }
    if (!shown)
        state.SkipWithError("the login window, the widgets' window or the bare window did not show");
    state.counters["lobby_ms"] = bench::Median(times.lobby) * 1000;
    state.counters["widgets_ms"] = bench::Median(times.widgets) * 1000;
    state.counters["bare_ms"] = bench::Median(times.bare) * 1000;
    RatioCounters(state, "ratio", times.lobby, times.bare);
    RatioCounters(state, "widgets_ratio", times.widgets, times.bare);
    RatioCounters(state, "lobby_widgets_ratio", times.lobby, times.widgets);
    const std::string log = lobby.SiteLog();
    int checks = 0;
    for (size_t at = log.find("lobbyversion.ini"); at != std::string::npos; at = log.find("lobbyversion.ini", at + 1))
        ++checks;
    state.counters["update_checks"] = checks;
}
BENCHMARK(BM_LobbyStartToLoginWindow)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// xdotool on this process's display.
bool XdoTool(const std::string& arguments)
{
    return std::system(("LANG=C.UTF-8 timeout 20 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// From Return in the login window to the main window shown, as the default install runs with its
// development web site (the main window's pages and advert load from it). The argument is how long
// the login window stays after the account and password are typed, before Return: 0, or the few
// seconds a person takes. The counters give the median, the fastest and the slowest sign-in.
void BM_LoginToMainWindow(benchmark::State& state)
{
    MapWatcher& watcher = Watcher();
    LobbyInstall lobby(HALL_DIR);
    lobby.WithSite();
    if (!ReadyToRun(state, watcher, lobby))
        return;
    std::vector<double> times;
    for (auto _ : state) {
        if (!lobby.Start() || !watcher.WaitMapped(kLoginTitle, kWaitMs)) {
            state.SkipWithError("the login window did not show");
            return;
        }
        const std::string search = "search --all --sync --onlyvisible --pid " + std::to_string(lobby.Pid()) +
            " --name '^" + kLoginTitle + "$' windowfocus --sync ";
        XdoTool(search + "type --delay 10 player1");
        XdoTool("key Tab type --delay 10 hall123");
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        bool shown = false;
        const double seconds = bench::Seconds([&] {
            XdoTool("key Return");
            shown = watcher.WaitMappedWhere([](const std::string& name) { return name != kLoginTitle; }, kWaitMs);
        });
        if (!shown) {
            state.SkipWithError("the main window did not show after the login");
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
        lobby.Stop();
    }
    state.counters["median_ms"] = bench::Median(times);
    state.counters["min_ms"] = times.empty() ? 0 : *std::min_element(times.begin(), times.end());
    state.counters["max_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
}
BENCHMARK(BM_LoginToMainWindow)->Arg(0)->Arg(5000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
