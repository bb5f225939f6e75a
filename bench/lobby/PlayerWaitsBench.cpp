// What a player waits for, each wait timed on both sides from the real input to the first frame a
// player sees whole, beside a bare Qt program doing the same drawing (run with a window manager:
// tests/support/xtest-run.sh build/bench/bench_player_waits). Whole: a grab of the window matches
// its finished frame (FinishedFrame), so a window mapped black, half drawn or still showing an
// older picture does not count. Every process of the path is included (the lobby, the hall, the
// game client and its web engine); the anchors run in the environment the programs get and keep
// their home from run to run, as the programs do.
// - Sign-in (BM_LoginToMainWindowPainted): ours from the click on the login window's button to the
//   main window whole but for its web pages; anchor: skin_pictures_window --after-click, started
//   beforehand, from the click in its small window to its window of the skin's pictures whole.
//   Neither side's process start is timed.
// - Entering a room (BM_EnterRoom): the double click on a room to its tables drawn, beside a bare
//   program started then, drawing the same table pictures.
// - Sitting down (BM_SeatToTableWindow): ours from the click on a seat to the table window whole
//   with its board ("window": but for the advert panel, where the page comes later; "page": the
//   advert page in it too); anchors started at the same moment: skin_pictures_window drawing the
//   table skin's pictures at the table window's size, and skin_pictures_page_window drawing them
//   with the advert page at the advert panel's place.
// - Memory (BM_LobbyMemory): the signed-in lobby's tree before and after a room visit, USS and PSS,
//   beside a bare web view of the same pages.
#include "bench/Interleaved.h"
#include "bench/lobby/BareWebViewStart.h"
#include "bench/lobby/DisplayProbe.h"
#include "bench/lobby/FinishedFrame.h"
#include "bench/lobby/ProcessTree.h"
#include "tools/fixtures/LobbyDriver.h"
#include "tools/fixtures/LobbyInstall.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace lobbyx;
using bench::FinishedFrame;
using bench::PaintedAllOver;
using Clock = std::chrono::steady_clock;

constexpr int32_t kRoom = 101;  // the sample game's first room
constexpr int32_t kPlayer = 10001;  // player1's number
constexpr QPoint kFirstSeat{53, 66};  // the first seat's click area in the sample game's table cell
constexpr QSize kTableWindow{640, 560};  // the sample game's table window
// The table window's advert panel (the sample game's advert1: 180 x 120 at the right, below the
// title), where its picture shows until the page has loaded.
constexpr QRect kAdvertPanel{454, 32, 180, 120};
// Where the signed-in lobby's main window holds its pages: the advert band at its fixed place, and
// the home page from its left and top edges to its right and bottom edges less these margins.
constexpr QRect kAdvertBand{264, 40, 320, 50};
constexpr QRect kHomePage{371, 106, -371 - 7, -106 - 34};
constexpr int kSettleMs = 3000;  // after the pages have loaded: scripts, caches and layout done
constexpr int kStillMs = 1000;  // a finished frame: the same picture this long apart

// The machine's load over the last minute, given beside each figure.
double LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    return load;
}

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void SaveShot(const QImage& shot, const std::string& name)
{
    std::filesystem::create_directories(SHOTS_DIR);
    shot.save(QString::fromStdString(SHOTS_DIR "/" + name));
}

// One connection to the display for the whole run: without other clients between runs, the display
// would reset.
bench::DisplayProbe& Display()
{
    static bench::DisplayProbe display;
    return display;
}

// Which of a process's windows a wait looks at: by title, by size, or both (empty: any).
struct WindowOf {
    std::string title;
    QSize size;
};

// Grabs the process's window (looked for through the display each time, DisplayProbe) until a grab
// passes the test or the deadline; *shot: the last grab of it.
template <typename Test>
bool WaitFrame(pid_t pid, const WindowOf& which, Test test, Clock::time_point deadline, QImage* shot)
{
    while (Clock::now() < deadline) {
        bool grabbed = false;
        for (const auto& [window, title] : Display().Windows(pid)) {
            if (!which.title.empty() && title != which.title)
                continue;
            const QImage grab = Grab(std::to_string(window));
            if (!which.size.isEmpty() && grab.size() != which.size)
                continue;
            grabbed = true;
            *shot = grab;
            if (test(grab))
                return true;
        }
        if (!grabbed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Waits for the process's window to hold still, painted all over and passing the test: the same
// picture (but for a caret) in two grabs kStillMs apart; then grabs it kMoreGrabs times more,
// kMoreGrabsMs apart, so that what moves on its own (a clock, an animation) differs among them.
// Each frame given takes all these grabs as one warm-up run. The still picture; null when it did
// not come.
constexpr int kMoreGrabs = 8, kMoreGrabsMs = 250;
template <typename Test>
QImage WaitFinished(pid_t pid, const WindowOf& which, Test test, std::initializer_list<FinishedFrame*> frames)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    const auto painted = [&](const QImage& grab) { return PaintedAllOver(grab) && test(grab); };
    QImage last, still;
    while (still.isNull() && Clock::now() < deadline) {
        QImage shot;
        if (!WaitFrame(pid, which, painted, deadline, &shot))
            return {};
        if (!last.isNull() && Differing(last, shot) <= kCaretPixels)
            still = shot;
        last = shot;
        if (still.isNull())
            std::this_thread::sleep_for(std::chrono::milliseconds(kStillMs));
    }
    if (still.isNull())
        return {};
    for (FinishedFrame* frame : frames)
        frame->Add(still);
    for (int i = 0; i < kMoreGrabs; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kMoreGrabsMs));
        QImage shot;
        if (!WaitFrame(pid, which, painted, deadline, &shot))
            return {};
        for (FinishedFrame* frame : frames)
            frame->Add(shot);
    }
    for (FinishedFrame* frame : frames)
        frame->EndRun();
    return still;
}

bool AnyFrame(const QImage&)
{
    return true;
}

// An anchor program of the benchmark's own, ended with the object.
class Anchor {
public:
    Anchor(std::string program, std::vector<std::string> arguments, std::string home)
        : m_program(std::move(program)), m_arguments(std::move(arguments)), m_home(std::move(home))
    {}
    ~Anchor() { Stop(); }
    Anchor(const Anchor&) = delete;
    Anchor& operator=(const Anchor&) = delete;

    bool Start() { return (m_pid = StartAnchor(m_program, m_arguments, m_home, false)) > 0; }
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = 0;
    }
    pid_t Pid() const { return m_pid; }

private:
    std::string m_program;
    std::vector<std::string> m_arguments;
    std::string m_home;
    pid_t m_pid = 0;
};

// The pictures of a skin folder and the folders in it, as a program reading that skin reads them.
std::vector<std::string> SkinPictures(const std::string& folder)
{
    std::vector<std::string> pictures;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string extension = item.path().extension().string();
        if (item.is_regular_file() && (extension == ".bmp" || extension == ".png"))
            pictures.push_back(item.path().string());
    }
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

std::vector<std::string> PicturesArguments(std::vector<std::string> options, QSize size,
                                           const std::vector<std::string>& pictures)
{
    options.push_back(std::to_string(size.width()));
    options.push_back(std::to_string(size.height()));
    options.insert(options.end(), pictures.begin(), pictures.end());
    return options;
}

// The anchor started at the clock's start, to its window of the size whole (its finished frame);
// the seconds, 0 when it did not come. Without a finished frame yet, its frame once it holds still
// becomes one (a warm-up run).
double AnchorRun(const std::string& program, const std::vector<std::string>& arguments, const std::string& home,
                 QSize size, FinishedFrame* finished, const std::string& shotName)
{
    const auto start = Clock::now();
    Anchor anchor(program, arguments, home);
    if (!anchor.Start())
        return 0;
    const WindowOf which{"", size};
    if (finished->Warming()) {
        const QImage shot = WaitFinished(anchor.Pid(), which, AnyFrame, {finished});
        if (shot.isNull())
            return 0;
        SaveShot(shot, shotName);
        return Since(start);
    }
    QImage shot;
    const bool whole = WaitFrame(
        anchor.Pid(), which, [&](const QImage& grab) { return finished->Matches(grab); },
        start + std::chrono::milliseconds(kWaitMs), &shot);
    const double seconds = Since(start);
    if (!whole)
        SaveShot(shot, "not_whole_" + shotName);
    return whole ? seconds : 0;
}

// Median, lowest and highest of the ratios of one iteration's pair, with both medians.
void RatioCounters(benchmark::State& state, const std::string& name, const std::vector<double>& ours,
                   const std::vector<double>& anchor)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < anchor.size(); ++i)
        if (anchor[i] > 0)
            ratios.push_back(ours[i] / anchor[i]);
    const double anchorMedian = bench::Median(anchor);
    state.counters[name + "_ms"] = bench::Median(ours) * 1000;
    state.counters[name + "_anchor_ms"] = anchorMedian * 1000;
    if (anchorMedian > 0)
        state.counters[name + "_ratio"] = bench::Median(ours) / anchorMedian;
    if (!ratios.empty()) {
        state.counters[name + "_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters[name + "_ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    }
}

// The warm-up runs of each side before the timed ones: the first two make the finished frames.
constexpr int kWarmUpRuns = 2;

// Runs ours and the anchor in turn, ours first, then the anchor first, and so on, after the
// warm-up runs of each; each side returns its seconds (0: it failed). The timed figures go to
// *ours and *anchor.
template <typename Ours, typename AnchorSide>
bool RunInTurn(benchmark::State& state, Ours&& ours, AnchorSide&& anchor, std::vector<double>* oursTimes,
               std::vector<double>* anchorTimes)
{
    for (int i = 0; i < kWarmUpRuns; ++i)
        if (ours() <= 0 || anchor() <= 0)
            return false;
    bool oursFirst = true, ok = true;
    for (auto _ : state) {
        double mine = 0, theirs = 0;
        if (oursFirst) {
            mine = ours();
            theirs = anchor();
        } else {
            theirs = anchor();
            mine = ours();
        }
        oursFirst = !oursFirst;
        ok = ok && mine > 0 && theirs > 0;
        state.SetIterationTime(mine > 0 ? mine : 1e-6);
        oursTimes->push_back(mine);
        anchorTimes->push_back(theirs);
    }
    return ok;
}

// Whether each page area of the shot shows its page's holder (one colour, as before the page has
// come) or what the finished frame shows there: not black, not what was on the screen before.
bool PagesPlainOrDrawn(const QImage& grabbed, const FinishedFrame& finished, const std::vector<QRect>& pages)
{
    const QImage shot = grabbed.convertToFormat(QImage::Format_RGB32);
    for (const QRect& page : pages) {
        const QRect inside = page & shot.rect();
        const QRgb holder = shot.pixel(inside.topLeft());
        bool plain = qGray(holder) > 32, drawn = true;
        for (int y = inside.top(); y <= inside.bottom() && (plain || drawn); ++y)
            for (int x = inside.left(); x <= inside.right() && (plain || drawn); ++x) {
                plain = plain && shot.pixel(x, y) == holder;
                drawn = drawn && finished.FramePixel(x, y) == (shot.pixel(x, y) & 0xFFFFFF);
            }
        if (!plain && !drawn)
            return false;
    }
    return true;
}

// Ours: the click on the login window's button to the main window whole (its finished frame: the
// main window once its pages have loaded and settled; its pages' areas, which the web engine
// draws later in its own processes, must show their plain holders or the pages), the lobby of the default install with
// its development web site, started afresh for each run. The login window is active, the account typed and the pointer
// on its button before the clock starts, as a player's is; the clock starts as the press and release reach the display,
// made from this process (DisplayProbe). Anchor: skin_pictures_window
// --after-click with the skin's pictures at the main window's size, started beforehand with its
// small window active and the pointer on it, from the click to its window whole. Neither side's
// process start is timed.
void BM_LoginToMainWindowPainted(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") || !CanDriveDisplay() || !Display().Ok()) {
        state.SkipWithError("needs an X display with a window manager, XTEST and xdotool (tests/support/xtest-run.sh)");
        return;
    }
    EnsureGuiApp();
    LobbyInstall lobby(HALL_DIR);
    lobby.WithSite();
    LobbyDriver driver(lobby);
    std::string error;
    if (!lobby.Prepare(&error) || !lobby.InstallLibraries(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    FinishedFrame main, pictures;
    std::vector<double> mapped;  // when the main window was first seen on the screen
    const auto pages = [](QSize size) {
        return std::vector<QRect>{kAdvertBand, kHomePage.adjusted(0, 0, size.width(), size.height())};
    };
    // Left out of the main window's frame besides: the online-time clock of the status bar (its
    // text grows as it counts) and the member star beside the nickname, which the warm-up runs
    // showed otherwise than the timed ones.
    const auto volatileAreas = [](QSize size) {
        return std::vector<QRect>{QRect(size.width() - 200, size.height() - 34, 200, 34), QRect(116, 96, 48, 48)};
    };
    const auto ours = [&]() -> double {
        if (!lobby.Start() || !driver.WaitLogin() || !driver.TypeLogin("player1", "hall123") ||
            !Activate(driver.Login())) {
            std::fprintf(stderr, "the login window did not take the account\n");
            lobby.Stop();
            return 0;
        }
        Display().MovePointer(static_cast<xcb_window_t>(std::stoul(driver.Login())), driver.Left() + 60,
                              driver.Top() + 208);
        std::this_thread::sleep_for(std::chrono::milliseconds(kStillMs));  // a player's moment
        const WindowOf which{kMainTitle, QSize()};
        const auto start = Clock::now();
        Display().Click();
        double seconds = 0;
        QImage shot;
        if (main.Warming()) {  // a warm-up run: the pages loaded, then the frame holds still
            const auto served = Clock::now() + std::chrono::milliseconds(kWaitMs);
            while (Clock::now() < served &&
                   (lobby.SiteLog().find("/index.html") == std::string::npos ||
                    lobby.SiteLog().find("/ad.html") == std::string::npos))
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
            shot = WaitFinished(lobby.Pid(), which, AnyFrame, {&main});
            if (!shot.isNull()) {
                for (const QRect& page : pages(shot.size()))
                    main.LeaveOut(page);
                for (const QRect& area : volatileAreas(shot.size()))
                    main.LeaveOut(area);
                SaveShot(shot, "login_main_finished.png");
                seconds = Since(start);
            }
        } else {
            std::optional<Clock::time_point> seen;
            const bool whole = WaitFrame(
                lobby.Pid(), which,
                [&](const QImage& grab) {
                    if (!seen)
                        seen = Clock::now();
                    return main.Matches(grab) && PagesPlainOrDrawn(grab, main, pages(grab.size()));
                },
                start + std::chrono::milliseconds(kWaitMs), &shot);
            seconds = whole ? Since(start) : 0;
            if (seen)
                mapped.push_back(std::chrono::duration<double>(*seen - start).count());
            SaveShot(shot, whole ? "login_main_painted.png" : "not_whole_login_main.png");
            if (!whole) {
                const QRect differs = main.Mismatch(shot);
                std::fprintf(stderr, "the main window differed from its finished frame in %d,%d %dx%d\n", differs.x(),
                             differs.y(), differs.width(), differs.height());
            }
        }
        lobby.Stop();
        return seconds;
    };
    const auto anchor = [&]() -> double {
        const QSize size = main.Size();
        Anchor run(SKIN_PICTURES_WINDOW,
                   PicturesArguments({"--after-click"}, size, SkinPictures(lobby.Folder() + "resource")),
                   lobby.Root() + "anchor-home");
        QImage small;
        if (!run.Start() ||
            !WaitFrame(run.Pid(), {"skin pictures login", QSize()}, PaintedAllOver,
                       Clock::now() + std::chrono::milliseconds(kWaitMs), &small))
            return 0;
        const xcb_window_t login = Display().Find(run.Pid(), "skin pictures login");
        Activate(std::to_string(login));
        Display().MovePointer(login, 180, 118);
        std::this_thread::sleep_for(std::chrono::milliseconds(kStillMs));
        const WindowOf which{"skin pictures", size};
        const auto start = Clock::now();
        Display().Click();
        if (pictures.Warming()) {
            const QImage shot = WaitFinished(run.Pid(), which, AnyFrame, {&pictures});
            if (shot.isNull())
                return 0;
            SaveShot(shot, "login_anchor_finished.png");
            return Since(start);
        }
        QImage shot;
        const bool whole = WaitFrame(
            run.Pid(), which, [&](const QImage& grab) { return pictures.Matches(grab); },
            start + std::chrono::milliseconds(kWaitMs), &shot);
        return whole ? Since(start) : 0;
    };
    std::vector<double> oursTimes, anchorTimes;
    if (!RunInTurn(state, ours, anchor, &oursTimes, &anchorTimes))
        state.SkipWithError("the main window or the pictures' window did not show whole");
    RatioCounters(state, "paint", oursTimes, anchorTimes);
    state.counters["seen_ms"] = bench::Median(mapped) * 1000;
    state.counters["left_out_pct"] = main.LeftOut() * 100;
    state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_LoginToMainWindowPainted)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// The anchor of entering a room: a bare Qt program reading the pictures and showing them in a window
// of the size given, from its start to its window painted.
double PicturesRun(const std::vector<std::string>& pictures, QSize size, const std::string& home, bool* ok)
{
    const auto start = Clock::now();
    Anchor anchor(SKIN_PICTURES_WINDOW, PicturesArguments({}, size, pictures), home);
    if (!anchor.Start()) {
        *ok = false;
        return 0;
    }
    QImage shot;
    // Its one paint fills the background first, so it is done once its last corner has that colour.
    const bool painted = WaitFrame(
        anchor.Pid(), {"skin pictures", size},
        [](const QImage& grab) {
            return (grab.pixel(grab.width() - 1, grab.height() - 1) & 0xFFFFFF) == 0xE8EEF4 && Drawn(grab);
        },
        start + std::chrono::milliseconds(kWaitMs), &shot);
    const double seconds = Since(start);
    if (!painted)
        std::fprintf(stderr, "the pictures' window did not show painted\n");
    *ok = *ok && painted;
    return seconds;
}

// One lobby for the whole run, signed in as player1; it enters the sample game's first room.
class Session {
public:
    Session() : m_driver(m_lobby) { m_lobby.WithSite(); }

    bool SignedIn(std::string* error)
    {
        if (!m_main.empty())
            return true;
        if (!std::getenv("DISPLAY") || !CanDriveDisplay() || !Display().Ok()) {
            *error = "needs an X display with a window manager, XTEST and xdotool (tests/support/xtest-run.sh)";
            return false;
        }
        EnsureGuiApp();
        if (!m_lobby.Prepare(error) || !m_lobby.InstallLibraries(error) || !m_lobby.Start() || !m_driver.WaitLogin()) {
            *error = "the lobby did not show its login window " + *error;
            return false;
        }
        m_main = m_driver.SignIn("player1", "hall123");
        if (m_main.empty()) {
            *error = "the main window did not show";
            return false;
        }
        // The home page and the advert band are loaded once the site has served both.
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        while (Clock::now() < deadline &&
               (m_lobby.SiteLog().find("/index.html") == std::string::npos ||
                m_lobby.SiteLog().find("/ad.html") == std::string::npos))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        m_mainSize = Grab(m_main).size();
        return true;
    }

    // From the double click on the sample game's first room in the game list to the room's
    // tables drawn (the room page shot in *room); 0 when they did not come.
    double EnterRoom(QImage* room)
    {
        Activate(m_main);
        const QPoint button = LobbyDriver::FirstEnterButton(
            WaitShot(m_main, [](const QImage& shot) { return LobbyDriver::FirstEnterButton(shot).x() >= 0; }));
        // The double click's two clicks are made from this process (DisplayProbe), the clock
        // started as the second is sent: the player's wait starts there.
        Display().MovePointer(static_cast<xcb_window_t>(std::stoul(m_main)), 80, button.y() + 4);
        Display().Click();
        const auto start = Clock::now();
        Display().Click();
        const auto deadline = start + std::chrono::milliseconds(kWaitMs);
        bool drawn = false;
        while (!drawn && Clock::now() < deadline)
            drawn = FirstPixel(*room = Grab(m_main), kSampleTableColour).x() >= 0;
        const double seconds = Since(start);
        m_room = *room;
        m_table = FirstPixel(m_room, kSampleTableColour);
        m_visits += drawn;
        return drawn ? seconds : 0;
    }

    // Leaves the room by its tab's close box; true once the hall has the player out of it.
    bool LeaveRoom()
    {
        Activate(m_main);
        Click(m_main, kRoomTabCloseX, m_room.height() - kTabsFromBottom);
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        while (Clock::now() < deadline && m_lobby.Hall().Rooms().Players(kRoom) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        m_room = QImage();
        return m_lobby.Hall().Rooms().Players(kRoom) == 0;
    }

    bool InRoom(std::string* error)
    {
        if (!m_room.isNull())
            return true;
        if (!SignedIn(error))
            return false;
        QImage room;
        if (EnterRoom(&room) <= 0) {
            *error = "the room did not open";
            return false;
        }
        return true;
    }

    // Back in the main window after a room visit (entered, its tables drawn, left by its tab).
    bool AfterRoomVisit(std::string* error)
    {
        if (!InRoom(error))
            return false;
        if (!LeaveRoom()) {
            *error = "the room did not close";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        return true;
    }
    int Visits() const { return m_visits; }

    std::string GamePicture(const std::string& name) const { return m_lobby.Folder() + "game/Sample/" + name; }

    // The click on the first seat to the table window whole (*window: but for its advert panel;
    // *page: with its advert page too), then the game client is ended and the seat left free for
    // the next run; false when the window did not come. Without finished frames yet, the window
    // once its page has loaded and it holds still becomes one (a warm-up run; *window and *page
    // are then the time to it).
    bool SitDown(FinishedFrame* board, FinishedFrame* whole, double* window, double* page)
    {
        *window = *page = 0;
        Activate(m_main);
        Display().MovePointer(static_cast<xcb_window_t>(std::stoul(m_main)), m_table.x() + kFirstSeat.x(),
                              m_table.y() + kFirstSeat.y());
        pid_t client = 0;
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::milliseconds(kWaitMs);
        Display().Click();
        // Looked for every 2 ms rather than without a pause: a loop reading the tree all the time
        // would take a core from the lobby and the game client, which the anchors do not share.
        while (client <= 0 && Clock::now() < deadline) {
            const std::vector<pid_t> clients = bench::ChildrenNamed(m_lobby.Pid(), "Parvio");
            client = clients.empty() ? 0 : clients.front();
            if (client <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_lastExec = client > 0 ? Since(start) : 0;
        const WindowOf which{"", kTableWindow};
        QImage shot;
        if (whole->Warming()) {
            shot = WaitFinished(client, which, AdvertPageDrawn, {whole, board});
            if (!shot.isNull()) {
                board->LeaveOut(kAdvertPanel);
                *window = *page = Since(start);
            }
        } else {
            // The first frame painted all over, and where it differs from the finished one: what
            // the player sees before the window is whole.
            QImage early;
            double earlyAt = 0;
            if (WaitFrame(
                    client, which,
                    [&](const QImage& grab) {
                        if (early.isNull() && PaintedAllOver(grab)) {
                            early = grab;
                            earlyAt = Since(start);
                        }
                        if (*window == 0 && board->Matches(grab))
                            *window = Since(start);

                        return *window > 0 && whole->Matches(grab);
                    },
                    deadline, &shot))
                *page = Since(start);
            if (!early.isNull()) {
                SaveShot(early, "seat_table_first_painted.png");
                const QRect differs = board->Mismatch(early);
                std::fprintf(stderr,
                             "seat: the game client running at %.0f ms, painted at %.0f ms, whole but the advert at "
                             "%.0f ms, with it at %.0f ms; the first painted frame differed in %d,%d %dx%d\n",
                             m_lastExec * 1000, earlyAt * 1000, *window * 1000, *page * 1000, differs.x(), differs.y(),
                             differs.width(), differs.height());
            }
        }
        SaveShot(shot, *page > 0 ? "seat_table.png" : "not_whole_seat_table.png");
        if (client > 0)
            kill(client, SIGTERM);
        // The seat is free once the game client has ended and the hall has the player standing.
        int32_t table = 0, seat = 0;
        const auto free = Clock::now() + std::chrono::milliseconds(kWaitMs);
        while (Clock::now() < free &&
               (!bench::ChildrenNamed(m_lobby.Pid(), "Parvio").empty() ||
                m_lobby.Hall().Rooms().SeatOf(kRoom, kPlayer, &table, &seat)))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return *window > 0 && *page > 0;
    }

    // Whether the table window's advert panel shows the sample game's advert page: its background
    // is blue, the panel's own picture brown.
    static bool AdvertPageDrawn(const QImage& shot)
    {
        int blue = 0, all = 0;
        for (int y = kAdvertPanel.top() + 10; y < kAdvertPanel.bottom() - 5; y += 5)
            for (int x = kAdvertPanel.left() + 6; x < kAdvertPanel.right() - 6; x += 6) {
                const QRgb pixel = shot.pixel(x, y);
                blue += qBlue(pixel) > qRed(pixel) + 30;
                ++all;
            }
        return shot.size() == kTableWindow && blue * 3 > all;
    }

    pid_t Lobby() const { return m_lobby.Pid(); }
    double LastExec() const { return m_lastExec; }
    QSize MainSize() const { return m_mainSize; }
    std::string Folder() const { return m_lobby.Folder(); }
    std::string AdvertAddress() const { return "file://" + m_lobby.Folder() + "game/Sample/advert.html"; }
    std::string AnchorHome() const { return m_lobby.Root() + "anchor-home"; }
    std::string HomeAddress() const { return Configured("mainsite") + "index.html"; }

    // The bare web view's arguments for what the signed-in lobby shows of the web: a window of its
    // main window's size holding the home page and the advert band where the main window holds
    // them, at their sizes.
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
    QSize m_mainSize;
    QImage m_room;
    QPoint m_table{-1, -1};
    int m_visits = 0;  // rooms entered
    double m_lastExec = 0;  // the last seat click to the game client's process seen by its name
};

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

// The tables a room page shows: its columns times its rows of desk-coloured cells, each counted
// as a run of that colour of at least 100 pixels across the first cell's top edge and down its
// left edge.
int TablesShown(const QImage& room)
{
    const QPoint first = FirstPixel(room, kSampleTableColour);
    if (first.x() < 0)
        return 0;
    const auto runs = [&](QPoint at, QPoint step) {
        int count = 0, run = 0;
        for (; room.rect().contains(at); at += step) {
            run = room.pixel(at) == kSampleTableColour ? run + 1 : 0;
            count += run == 100;
        }
        return count;
    };
    return runs(first + QPoint(0, 3), QPoint(1, 0)) * runs(first + QPoint(3, 0), QPoint(0, 1));
}

// Ours: the double click on the sample game's first room in the game list (timed from its second
// click, as the player's wait starts there) to its tables drawn in the main window (the room's
// page made, its players and tables come from the hall, and drawn);
// the room is left by its tab's close box between runs. Anchor: a bare Qt program drawing the same
// table pictures (a desk and two chairs for each table the room showed) in a window of the main
// window's size, from its start to its window painted. Runs in turn.
void BM_EnterRoom(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    if (!session.SignedIn(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bool ok = true;
    QSize size(1000, 700);
    std::vector<std::string> pictures;
    bench::RunInterleaved(
        state,
        [&] {
            QImage room;
            const double seconds = session.EnterRoom(&room);
            ok = ok && seconds > 0 && session.LeaveRoom();
            if (!room.isNull() && pictures.empty()) {
                size = room.size();
                SaveShot(room, "room_tables.png");
                for (int i = TablesShown(room); i > 0; --i)
                    for (const char* name : {"desk.png", "chair.png", "chair.png"})
                        pictures.push_back(session.GamePicture(name));
            }
            return seconds;
        },
        [&] { return PicturesRun(pictures, size, session.AnchorHome(), &ok); });
    if (!ok)
        state.SkipWithError("the room's tables or the pictures' window did not show drawn");
    state.counters["tables"] = static_cast<double>(pictures.size() / 3);
    state.counters["load"] = LoadAverage();
}

// Ours: the click on a free seat of a room to the game client's table window whole: "window" but for
// its advert panel (the game client's start, its link to the lobby, the board's and the panels'
// first paint), "page" with the advert page drawn in the panel too (the web engine started and the
// page loaded). Anchors, started at the same moment in turn with ours: skin_pictures_window drawing
// the table skin's pictures (the game's skin folder) in a window of the table window's size, to
// its window whole ("window_anchor"); skin_pictures_page_window drawing them with the advert page at
// the advert panel's place, to its window whole with the page ("page_anchor"). Each ratio is the
// medians' ratio, its _min and _max the spread of the pairs. exec_ms: from the click to the game
// client's process seen (the lobby's and the hall's share of ours).
void BM_SeatToTableWindow(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    if (!session.InRoom(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::string> skin = SkinPictures(session.GamePicture("skin"));
    const std::vector<std::string> page = {"--page",
                                           session.AdvertAddress(),
                                           std::to_string(kAdvertPanel.x()),
                                           std::to_string(kAdvertPanel.y()),
                                           std::to_string(kAdvertPanel.width()),
                                           std::to_string(kAdvertPanel.height())};
    FinishedFrame board, whole, pictures, picturesWithPage;
    std::vector<double> window, withPage, windowAnchor, pageAnchor, exec;
    const auto ours = [&]() -> double {
        double drawn = 0, paged = 0;
        // Asked before the run: the last warm-up run ends the warming, and its figure (which waits
        // for the window to hold still) is not a timed one.
        const bool warming = whole.Warming();
        if (!session.SitDown(&board, &whole, &drawn, &paged))
            return 0;
        if (!warming) {
            window.push_back(drawn);
            withPage.push_back(paged);
            exec.push_back(session.LastExec());
        }
        return drawn;
    };
    const auto anchor = [&]() -> double {
        const bool warming = pictures.Warming();
        const double drawn = AnchorRun(SKIN_PICTURES_WINDOW, PicturesArguments({}, kTableWindow, skin),
                                       session.AnchorHome(), kTableWindow, &pictures, "seat_anchor.png");
        const double paged = AnchorRun(SKIN_PICTURES_PAGE_WINDOW, PicturesArguments(page, kTableWindow, skin),
                                       session.AnchorHome(), kTableWindow, &picturesWithPage, "seat_page_anchor.png");
        if (!warming) {
            windowAnchor.push_back(drawn);
            pageAnchor.push_back(paged);
            std::fprintf(stderr, "seat anchors: window whole at %.0f ms, with the page at %.0f ms\n", drawn * 1000,
                         paged * 1000);
        }
        return drawn > 0 && paged > 0 ? drawn : 0;
    };
    std::vector<double> oursTimes, anchorTimes;
    if (!RunInTurn(state, ours, anchor, &oursTimes, &anchorTimes))
        state.SkipWithError("the table window, its advert page or an anchor's window did not show whole");
    RatioCounters(state, "window", window, windowAnchor);
    RatioCounters(state, "page", withPage, pageAnchor);
    state.counters["exec_ms"] = bench::Median(exec) * 1000;
    state.counters["left_out_pct"] = whole.LeftOut() * 100;
    state.counters["load"] = LoadAverage();
}

// The signed-in lobby's memory, ours and a fresh anchor's in turn, each read from the kernel's
// summary of each process (smaps_rollup): the USS of the tree (the pages only one of its processes
// maps: what ending it gives back) and of the main process alone (the lobby's own private memory;
// the bare web view's own), and the PSS of both (shared pages in part). Ours: the lobby's tree
// (the lobby, its web engine's processes, with the development web site), its pages loaded and
// settled; argument 0 before any room visit, 1 after room visits (the sample game's first room
// entered, its tables drawn and left by its tab: once, or as often as BM_EnterRoom did before). Anchor: bare_web_view
// holding the home page and the advert band at the main window's size and places, its pages loaded and settled.
void BM_LobbyMemory(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    const bool visit = state.range(0) == 1;
    if (!session.SignedIn(&error) || (visit && session.Visits() == 0 && !session.AfterRoomVisit(&error))) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!visit && session.Visits() > 0) {
        state.SkipWithError("the lobby has visited a room already (run this one first)");
        return;
    }
    std::vector<double> tree[2], main[2], treePss[2], mainPss[2], treeRatios, mainRatios;
    size_t processes[2] = {0, 0};
    const auto measure = [&](int side, pid_t pid) {
        const bench::Rollup all = bench::TreeRollup(pid, &processes[side]), own = bench::ProcessRollup(pid);
        tree[side].push_back(all.ussKiB / 1024);
        treePss[side].push_back(all.pssKiB / 1024);
        main[side].push_back(own.ussKiB / 1024);
        mainPss[side].push_back(own.pssKiB / 1024);
    };
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst)
            measure(0, session.Lobby());
        {
            Anchor anchor(BARE_WEB_VIEW, session.LobbyPages(), session.AnchorHome());
            QImage shot;
            if (!anchor.Start() ||
                !WaitFrame(anchor.Pid(), {"bare web view loaded", QSize()}, AnyFrame,
                           Clock::now() + std::chrono::milliseconds(kWaitMs), &shot)) {
                state.SkipWithError("the bare web view did not load the lobby's pages");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
            measure(1, anchor.Pid());
            if (treeRatios.empty())
                SaveShot(Grab(std::to_string(Display().Find(anchor.Pid(), "bare web view loaded"))),
                         "memory_anchor.png");
        }
        if (!oursFirst)
            measure(0, session.Lobby());
        oursFirst = !oursFirst;
        treeRatios.push_back(tree[0].back() / tree[1].back());
        mainRatios.push_back(main[0].back() / main[1].back());
    }
    const auto figure = [&](const std::string& name, const std::vector<double>* values,
                            const std::vector<double>* ratios) {
        const double ours = bench::Median(values[0]), anchor = bench::Median(values[1]);
        state.counters["ours_" + name + "_mib"] = ours;
        state.counters["anchor_" + name + "_mib"] = anchor;
        state.counters[name + "_ratio"] = anchor > 0 ? ours / anchor : 0;
        if (ratios) {
            state.counters[name + "_ratio_min"] = *std::min_element(ratios->begin(), ratios->end());
            state.counters[name + "_ratio_max"] = *std::max_element(ratios->begin(), ratios->end());
        }
    };
    figure("uss", tree, &treeRatios);
    figure("main_uss", main, &mainRatios);
    figure("pss", treePss, nullptr);
    figure("main_pss", mainPss, nullptr);
    state.counters["room_visits"] = session.Visits();
    state.counters["ours_processes"] = static_cast<double>(processes[0]);
    state.counters["anchor_processes"] = static_cast<double>(processes[1]);
    state.counters["load"] = LoadAverage();
}

}  // namespace

// In this order, on one lobby: its memory before any room visit is read before the first room is
// entered, and again after the rooms' runs.
BENCHMARK(BM_LobbyMemory)->Arg(0)->Iterations(4)->Unit(benchmark::kSecond);
BENCHMARK(BM_EnterRoom)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LobbyMemory)->Arg(1)->Iterations(4)->Unit(benchmark::kSecond);
BENCHMARK(BM_SeatToTableWindow)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SessionHolder().reset();
    return 0;
}
