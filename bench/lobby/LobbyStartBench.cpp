// Lobby start to its login window drawn whole, with the development web site on, beside a bare Qt
// program showing only the login window's widgets and a bare Qt program showing one window, in
// one run (run on an X display without a window manager: xvfb-run -a build/bench/bench_lobby_start).
// Each side's clock runs from its process's spawn (the start counted on all three) to the first
// grab of its window that matches its finished frame (bench/lobby/FinishedFrame.h): a window mapped
// black or half drawn does not count. The time from the login to the main window drawn is in
// bench_player_waits, beside its anchor.
#include "bench/Interleaved.h"
#include "bench/lobby/FinishedFrame.h"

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

    // Waits for a window with the title to be mapped; the window, 0 on time-out.
    xcb_window_t WaitMapped(const std::string& title, int ms)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                free(event);
                if (mapped && Title(window) == title)
                    return window;
            }
            pollfd p{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&p, 1, 10);
        }
        return 0;
    }

    // The window's picture as the display holds it (24-bit colour); null when it has gone.
    QImage Grab(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_connection,
                                                                    xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry)
            return {};
        xcb_get_image_reply_t* image = xcb_get_image_reply(m_connection,
                                                           xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                                         window, 0, 0, geometry->width,
                                                                         geometry->height, ~0u),
                                                           nullptr);
        QImage picture;
        if (image && image->depth == 24 &&
            xcb_get_image_data_length(image) >= static_cast<int>(geometry->width * geometry->height * 4))
            picture = QImage(xcb_get_image_data(image), geometry->width, geometry->height, QImage::Format_RGB32).copy();
        free(image);
        free(geometry);
        return picture;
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

// Each side's time from its start to its window drawn whole, in runs taken in turn: each round runs
// the three once, each round's order turned by one from the last, so that a change of the machine's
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

// From a start (the clock's, taken before the spawn) to the window of the title drawn whole: its
// grab matches the finished frame; in a warm-up round (the frame still warming), to the window
// painted all over and holding still, which the frame then takes. The seconds; 0 when it did not
// come.
double ToWindowDrawn(MapWatcher& watcher, const std::string& title, bench::FinishedFrame* finished,
                     Clock::time_point start)
{
    const xcb_window_t window = watcher.WaitMapped(title, kWaitMs);
    const auto deadline = start + std::chrono::milliseconds(kWaitMs);
    QImage last;
    while (window && Clock::now() < deadline) {
        const QImage shot = watcher.Grab(window);
        if (!finished->Warming()) {
            if (finished->Matches(shot))
                return std::chrono::duration<double>(Clock::now() - start).count();
            continue;
        }
        if (!bench::PaintedAllOver(shot))
            continue;
        if (!last.isNull() && bench::Differing(last, shot) <= bench::kCaretPixels) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // More grabs, so that what moves on its own (a caret) differs among them.
            finished->Add(shot);
            for (int i = 0; i < 8; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                finished->Add(watcher.Grab(window));
            }
            finished->EndRun();
            return seconds;
        }
        last = shot;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return 0;
}

// The lobby of the default install with its development web site (as tools/run.sh starts it: the
// lobby checks the site for its update at start), a bare Qt program showing only the login
// window's widgets and texts, and a bare Qt program showing one window, each timed from its
// spawn to its window drawn whole (ToWindowDrawn), after two warm-up rounds that take each window's
// finished frame. The benchmark's time is the lobby's; "ratio" is the lobby's median over the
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
    bench::FinishedFrame lobbyFrame, widgetsFrame, bareFrame;
    const auto lobbyRun = [&] {
        const auto start = Clock::now();
        const double seconds = lobby.Start() ? ToWindowDrawn(watcher, kLoginTitle, &lobbyFrame, start) : 0;
        lobby.Stop();
        shown = shown && seconds > 0;
        return seconds;
    };
    const auto widgetsRun = [&] {
        BareWindow widgets(LOGIN_WIDGETS_WINDOW);
        const auto start = Clock::now();
        const double seconds = widgets.Start() ? ToWindowDrawn(watcher, kLoginTitle, &widgetsFrame, start) : 0;
        shown = shown && seconds > 0;
        return seconds;
    };
    const auto bareRun = [&] {
        BareWindow anchor;
        const auto start = Clock::now();
        const double seconds = anchor.Start() ? ToWindowDrawn(watcher, "bare window", &bareFrame, start) : 0;
        shown = shown && seconds > 0;
        return seconds;
    };
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        lobbyRun();
        widgetsRun();
        bareRun();
    }
    StartTimes times;
    int round = 0;
    for (auto _ : state) {
        for (int side = 0; side < 3; ++side) {
            switch ((round + side) % 3) {
            case 0:
                times.lobby.push_back(lobbyRun());
                state.SetIterationTime(std::max(times.lobby.back(), 1e-6));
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
        state.SkipWithError("the login window, the widgets' window or the bare window did not show drawn");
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

}  // namespace

BENCHMARK_MAIN();
