// What a player waits for, beside bare Qt programs doing the same drawing: from the login to the
// main window painted, beside a bare program showing the skin's pictures; from the double click
// on a room to its tables drawn, beside a bare program drawing the same table pictures; in a room,
// from the click on a seat to the game client's table window drawn, beside a bare program showing one web
// view of the game's advert page (run with a window manager: tests/support/xtest-run.sh
// build/bench/bench_player_waits).
#include "bench/Interleaved.h"
#include "bench/lobby/BareWebViewStart.h"
#include "bench/lobby/DisplayProbe.h"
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
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace lobbyx;
using Clock = std::chrono::steady_clock;

constexpr int32_t kRoom = 101;  // the sample game's first room
constexpr int32_t kPlayer = 10001;  // player1's number
constexpr QPoint kFirstSeat{53, 66};  // the first seat's click area in the sample game's table cell
constexpr QSize kTableWindow{640, 560};  // the sample game's table window

// The machine's load over the last minute, given beside each figure.
double LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    return load;
}

// A picture of a window once it is drawn: more than one colour, and not the black of a window
// mapped before its first paint.
bool DrawnNotBlack(const QImage& shot)
{
    if (shot.isNull() || !Drawn(shot))
        return false;
    int black = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            black += (shot.pixel(x, y) & 0xFFFFFF) == 0;
    return black < (shot.width() / 4) * (shot.height() / 4) / 2;
}

// The drawn visible window of the size given among the process's windows (any size when empty);
// empty while there is none.
std::string DrawnWindowOf(pid_t pid, QSize size, const std::string& title = "")
{
    std::vector<std::string> lines;
    RunXdotool("search --all --onlyvisible --pid " + std::to_string(pid) +
                   (title.empty() ? "" : " --name '^" + title + "$'"),
               20, &lines);
    for (const std::string& window : lines) {
        const QImage shot = Grab(window);
        if ((size.isEmpty() || shot.size() == size) && DrawnNotBlack(shot))
            return window;
    }
    return {};
}

// Whether the table window's advert panel (its right-hand column's top, 180 x 120) shows the
// sample game's advert page: its background is blue, the panel's own picture brown.
bool AdvertPageDrawn(const QImage& shot)
{
    int blue = 0, all = 0;
    for (int y = 40; y < 145; y += 5)
        for (int x = 462; x < 630; x += 6) {
            const QRgb pixel = shot.pixel(x, y);
            blue += qBlue(pixel) > qRed(pixel) + 30;
            ++all;
        }
    return shot.size() == kTableWindow && blue * 3 > all;
}

// The anchor: a bare Qt program showing one web view of the address at the size given, from its
// start to its page drawn; a fresh profile each run, as the game client's first start has.
double BareWebViewRun(const std::string& address, QSize size, const std::string& home, bool* ok)
{
    std::filesystem::remove_all(home);  // outside the time: a run's profile may be large
    const auto start = Clock::now();
    const pid_t pid = StartBareWebView(home, address, size.width(), size.height());
    if (pid == 0) {
        *ok = false;
        return 0;
    }
    const auto deadline = start + std::chrono::milliseconds(kWaitMs);
    bool drawn = false;
    while (!drawn && Clock::now() < deadline)
        drawn = !DrawnWindowOf(pid, QSize(), "bare web view loaded").empty();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    *ok = *ok && drawn;
    return seconds;
}

// A window painted all over: no more than a trace of the black a window shows where it has not
// been painted yet. The black is counted first, on every third pixel of every third row: a grab
// still black then costs little, so that both sides are grabbed again soon.
bool PaintedAllOver(const QImage& grabbed)
{
    if (grabbed.isNull())
        return false;
    const QImage shot = grabbed.convertToFormat(QImage::Format_RGB32);
    int black = 0, all = 0;
    for (int y = 0; y < shot.height(); y += 3) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); x += 3) {
            black += qRed(row[x]) < 8 && qGreen(row[x]) < 8 && qBlue(row[x]) < 8;
            ++all;
        }
    }
    return black * 100 < all && Drawn(shot);
}

// A left click where the pointer is, sent by an xdotool left to run on its own; its process id (0
// when it did not start), for the caller to wait for.
pid_t StartClick()
{
    char program[] = "xdotool", command[] = "click", button[] = "1";
    char* argv[] = {program, command, button, nullptr};
    pid_t pid = 0;
    return posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0 ? pid : 0;
}

// The anchors of the sign-in and of entering a room: a bare Qt program reading the pictures and
// showing them in a window of the size given; its process id, or 0.
pid_t StartPictures(const std::vector<std::string>& pictures, QSize size)
{
    std::vector<std::string> args = {SKIN_PICTURES_WINDOW, std::to_string(size.width()), std::to_string(size.height())};
    args.insert(args.end(), pictures.begin(), pictures.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// The pictures' window painted: its one paint fills the background first, so it is done once its
// last corner has that colour.
bool PicturesPainted(const QImage& shot)
{
    return !shot.isNull() && (shot.pixel(shot.width() - 1, shot.height() - 1) & 0xFFFFFF) == 0xE8EEF4 && Drawn(shot);
}

void EndPictures(pid_t pid, bool painted, bool* ok)
{
    if (!painted)
        std::fprintf(stderr, "the pictures' window did not show painted\n");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    *ok = *ok && painted;
}

// The anchor's start to its window painted, the window looked for with xdotool.
double PicturesRun(const std::vector<std::string>& pictures, QSize size, bool* ok)
{
    const auto start = Clock::now();
    const pid_t pid = StartPictures(pictures, size);
    if (pid == 0) {
        *ok = false;
        return 0;
    }
    const auto deadline = start + std::chrono::milliseconds(kWaitMs);
    bool painted = false;
    while (!painted && Clock::now() < deadline) {
        std::vector<std::string> lines;
        RunXdotool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^skin pictures$'", 20, &lines);
        for (const std::string& window : lines)
            painted = painted || PicturesPainted(Grab(window));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EndPictures(pid, painted, ok);
    return seconds;
}

// One connection to the display for the whole run: without other clients between runs, the
// display would reset.
bench::DisplayProbe& Display()
{
    static bench::DisplayProbe display;
    return display;
}

// Grabs the process's window of the title, looked for through the display (DisplayProbe) every
// millisecond, until a grab passes the test or the deadline; *seen: the time the window was first
// found, if it was.
template <typename Test>
bool WaitWindowPainted(pid_t pid, const std::string& title, Test test, Clock::time_point deadline,
                       std::optional<Clock::time_point>* seen, QImage* shot)
{
    while (Clock::now() < deadline) {
        const xcb_window_t window = Display().Find(pid, title);
        if (window == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (!*seen)
            *seen = Clock::now();
        if (test(*shot = Grab(std::to_string(window))))
            return true;
    }
    return false;
}

// The anchor's start to its window painted, the window looked for as the sign-in's is.
double PicturesShownRun(const std::vector<std::string>& pictures, QSize size, bool* ok)
{
    const auto start = Clock::now();
    const pid_t pid = StartPictures(pictures, size);
    if (pid == 0) {
        *ok = false;
        return 0;
    }
    std::optional<Clock::time_point> seen;
    QImage shot;
    const bool painted = WaitWindowPainted(pid, "skin pictures", PicturesPainted,
                                           start + std::chrono::milliseconds(kWaitMs), &seen, &shot);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EndPictures(pid, painted, ok);
    return seconds;
}

// The skin's pictures: the resource folder's own, every one the main window draws among them.
std::vector<std::string> SkinPictures(const std::string& resources)
{
    std::vector<std::string> pictures;
    for (const auto& item : std::filesystem::directory_iterator(resources)) {
        const std::string extension = item.path().extension().string();
        if (item.is_regular_file() && (extension == ".bmp" || extension == ".png"))
            pictures.push_back(item.path().string());
    }
    return pictures;
}

// Ours: the click on the login window's button to the main window shown and painted all over (no
// black left where it was not drawn yet), the lobby of the default install with its development
// web site, started afresh for each run. Anchor: a bare Qt program showing the skin's pictures in
// a window of the main window's size, from its start to its window painted. Runs in turn.
// The login window is active and the pointer on its button before the time starts, as a player's
// is; the time runs from the button's press and release reaching the display, made from this
// process. Both sides' windows are looked for and grabbed the same way (WaitWindowPainted).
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
    QSize size(1000, 700);
    bool ok = true;
    std::vector<double> mapped;  // when the main window was first seen on the screen
    bench::RunInterleaved(
        state,
        [&] {
            if (!lobby.Start() || !driver.WaitLogin() || !driver.TypeLogin("player1", "hall123") ||
                !Activate(driver.Login())) {
                std::fprintf(stderr, "the login window did not take the account\n");
                ok = false;
                lobby.Stop();
                return 0.0;
            }
            Display().MovePointer(static_cast<xcb_window_t>(std::stoul(driver.Login())), driver.Left() + 60,
                                  driver.Top() + 208);
            std::optional<Clock::time_point> seen;
            QImage shot;
            const auto start = Clock::now();
            Display().Click();
            const bool painted = WaitWindowPainted(lobby.Pid(), kMainTitle, PaintedAllOver,
                                                   start + std::chrono::milliseconds(kWaitMs), &seen, &shot);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (seen)
                mapped.push_back(std::chrono::duration<double>(*seen - start).count());
            if (painted) {
                size = shot.size();
                std::filesystem::create_directories(SHOTS_DIR);
                shot.save(QStringLiteral(SHOTS_DIR "/login_main_painted.png"));
            } else {
                std::fprintf(stderr, "the main window did not show painted\n");
            }
            ok = ok && painted;
            lobby.Stop();
            return seconds;
        },
        [&] { return PicturesShownRun(SkinPictures(lobby.Folder() + "resource"), size, &ok); });
    if (!ok)
        state.SkipWithError("the main window or the pictures' window did not show painted");
    state.counters["seen_ms"] = bench::Median(mapped) * 1000;
    state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_LoginToMainWindowPainted)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// One lobby for the whole run, signed in as player1 with the sample game's first room open.
class Session {
public:
    Session() : m_driver(m_lobby) { m_lobby.WithSite(); }

    bool SignedIn(std::string* error)
    {
        if (!m_main.empty())
            return true;
        if (!std::getenv("DISPLAY") || !CanDriveDisplay()) {
            *error = "needs an X display with a window manager and xdotool (tests/support/xtest-run.sh)";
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
        return true;
    }

    // From the double click on the sample game's first room in the game list to the room's
    // tables drawn (the room page shot in *room); 0 when they did not come.
    double EnterRoom(QImage* room)
    {
        Activate(m_main);
        const QPoint button = LobbyDriver::FirstEnterButton(
            WaitShot(m_main, [](const QImage& shot) { return LobbyDriver::FirstEnterButton(shot).x() >= 0; }));
        // The double click is the second click: the first goes on its own, the clock starts as
        // the second is sent, well within the double-click time. The bench looks at the window
        // while xdotool ends: its exit took it 50-110 ms after the click on a loaded machine.
        Click(m_main, 80, button.y() + 4);
        const auto start = Clock::now();
        const pid_t clicker = StartClick();
        const auto deadline = start + std::chrono::milliseconds(kWaitMs);
        bool drawn = false;
        while (!drawn && Clock::now() < deadline)
            drawn = FirstPixel(*room = Grab(m_main), kSampleTableColour).x() >= 0;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (clicker > 0)
            waitpid(clicker, nullptr, 0);
        m_room = *room;
        m_table = FirstPixel(m_room, kSampleTableColour);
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

    std::string GamePicture(const std::string& name) const { return m_lobby.Folder() + "game/Sample/" + name; }

    // From the click on the first seat to the table window drawn (*page: to its advert page drawn
    // too); then the game client is ended and the seat left free for the next run. 0 when the
    // window did not come.
    double SitDown(double* page)
    {
        Activate(m_main);
        pid_t client = 0;
        std::string window;
        const auto start = Clock::now();
        Click(m_main, m_table.x() + kFirstSeat.x(), m_table.y() + kFirstSeat.y());
        const auto deadline = start + std::chrono::milliseconds(kWaitMs);
        while (window.empty() && Clock::now() < deadline) {
            if (client <= 0) {
                const std::vector<pid_t> clients = bench::ChildrenNamed(m_lobby.Pid(), "Parvio");
                client = clients.empty() ? 0 : clients.front();
                continue;
            }
            window = DrawnWindowOf(client, kTableWindow);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        *page = 0;
        QImage shot;
        while (!window.empty() && Clock::now() < deadline && *page == 0)
            if (AdvertPageDrawn(shot = Grab(window)))
                *page = std::chrono::duration<double>(Clock::now() - start).count();
        if (!shot.isNull()) {
            std::filesystem::create_directories(SHOTS_DIR);
            shot.save(QStringLiteral(SHOTS_DIR "/seat_table.png"));  // as the player sees it
        }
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
        return window.empty() ? 0 : seconds;
    }

    std::string AdvertAddress() const { return "file://" + m_lobby.Folder() + "game/Sample/advert.html"; }
    std::string AnchorHome() const { return m_lobby.Root() + "anchor-home"; }

private:
    LobbyInstall m_lobby{HALL_DIR};
    LobbyDriver m_driver;
    std::string m_main;
    QImage m_room;
    QPoint m_table{-1, -1};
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
                std::filesystem::create_directories(SHOTS_DIR);
                room.save(QStringLiteral(SHOTS_DIR "/room_tables.png"));
                for (int i = TablesShown(room); i > 0; --i)
                    for (const char* name : {"desk.png", "chair.png", "chair.png"})
                        pictures.push_back(session.GamePicture(name));
            }
            return seconds;
        },
        [&] { return PicturesRun(pictures, size, &ok); });
    if (!ok)
        state.SkipWithError("the room's tables or the pictures' window did not show drawn");
    state.counters["tables"] = static_cast<double>(pictures.size() / 3);
    state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_EnterRoom)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ours: the click on a free seat of a room to the game client's table window drawn (the game
// client's start, its link to the lobby and the table window's first paint: "window"), and to its
// advert page drawn in it ("page"). Anchor: a bare Qt program showing one web view of the game's
// advert page at the advert's size, from its start to its page drawn. Runs in turn; each ratio is
// the medians' ratio, its _min and _max the spread of the pairs.
void BM_SeatToTableWindow(benchmark::State& state)
{
    Session& session = TheSession();
    std::string error;
    if (!session.InRoom(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bool ok = true;
    std::vector<double> window, page, anchor;
    bool oursFirst = true;
    for (auto _ : state) {
        const auto ours = [&] {
            double drawnPage = 0;
            window.push_back(session.SitDown(&drawnPage));
            page.push_back(drawnPage);
            ok = ok && window.back() > 0 && drawnPage > 0;
            state.SetIterationTime(window.back());
        };
        if (oursFirst)
            ours();
        anchor.push_back(BareWebViewRun(session.AdvertAddress(), QSize(180, 120), session.AnchorHome(), &ok));
        if (!oursFirst)
            ours();
        oursFirst = !oursFirst;
    }
    if (!ok)
        state.SkipWithError("the table window, its advert page or the bare web view did not show drawn");
    const auto counters = [&](const std::string& name, const std::vector<double>& ours) {
        std::vector<double> ratios;
        for (size_t i = 0; i < ours.size(); ++i)
            ratios.push_back(anchor[i] > 0 ? ours[i] / anchor[i] : 0);
        state.counters[name + "_ms"] = bench::Median(ours) * 1000;
        state.counters[name + "_ratio"] = bench::Median(ours) / bench::Median(anchor);
        state.counters[name + "_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters[name + "_ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    };
    state.counters["anchor_ms"] = bench::Median(anchor) * 1000;
    counters("window", window);
    counters("page", page);
    state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_SeatToTableWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SessionHolder().reset();
    return 0;
}
