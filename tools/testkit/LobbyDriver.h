// Driving a Lobby program on the test's X display as a person would: xdotool input and window shots.
#pragma once

#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/LobbyInstall.h"
#include "tools/testkit/Xdotool.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Not thread-safe; the test's main thread only, with a QGuiApplication on the display.
namespace lobbyx {

constexpr int kWaitMs = kEventDeadlineMs;
// Window names on X are UTF-8 (narrow literals here are GBK).
inline const std::string kLoginTitle = reinterpret_cast<const char*>(u8"用户登录");
inline const std::string kMainTitle = reinterpret_cast<const char*>(u8"游戏大厅");
inline const std::string kMessageTitle = reinterpret_cast<const char*>(u8"系统提示");
// The background of a table's cell in the sample game's rooms (its table.ini's desk colour).
constexpr QRgb kSampleTableColour = 0xFF205C92;
// The two-pixel frame of the room's current table (the one clicked last, or a player's found).
constexpr QRgb kCurrentTableFrame = 0xFFFFB020;
// The main window's page tabs along its bottom, the home page's then the sample room's: their
// middles, the room tab's close box, and their height above the window's foot.
constexpr int kHomeTabX = 37, kRoomTabX = 115, kRoomTabCloseX = 173, kTabsFromBottom = 19;

// The application the grabs need, made once per test program.
inline void EnsureGuiApp()
{
    static int argc = 1;
    static char name[] = "lobby_x_test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

// Whether the lobby can be driven here: a display and xdotool.
inline bool CanDriveDisplay()
{
    return std::getenv("DISPLAY") && std::filesystem::exists("/usr/bin/xdotool");
}

// xdotool on the test's display; its first line of output, empty when it failed.
inline std::string XdoTool(const std::string& arguments)
{
    return XdotoolFirstLine(arguments, 20);
}

// Brings the window to the front with the focus, as a click on its task bar button does; true once
// it is the active window, at most ms; false at once when there is no such window. The request goes
// again each second: a window of another program that takes the focus at the same moment wins over
// one request, after which xdotool's own wait (--sync) would wait out its fifteen seconds without
// asking again.
inline bool Activate(const std::string& window, int ms = kWaitMs)
{
    EventDeadline deadline(ms);
    if (!RunXdotool("windowactivate " + window, 20))
        return false;
    auto again = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (XdoTool("getactivewindow") != window) {
        const auto now = std::chrono::steady_clock::now();
        if (deadline.Passed())
            return false;
        if (now >= again) {
            if (!RunXdotool("windowactivate " + window, 20))
                return false;
            again = now + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A visible window of the process whose name is the title, waited for at most ms, looked for every pollMs.
inline std::string FindWindow(pid_t pid, const std::string& title, int ms = kWaitMs, int pollMs = 200)
{
    EventDeadline deadline(ms);
    do {
        const std::string id = XdoTool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" +
                                       title + "$'");
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    } while (!deadline.Passed());
    return {};
}

inline QImage Grab(const std::string& window)
{
    return QGuiApplication::primaryScreen()->grabWindow(static_cast<WId>(std::stoull(window))).toImage();
}

// Grabs the window until the test holds for one shot, at most ms; the last shot.
template <typename Test> QImage WaitShot(const std::string& window, Test test, int ms = kWaitMs)
{
    EventDeadline deadline(ms);
    QImage shot = Grab(window);
    while (!test(shot) && !deadline.Passed()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shot = Grab(window);
    }
    return shot;
}

// True when the picture has more than one colour: a window shown before its first paint has one.
inline bool Drawn(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != shot.pixel(0, 0))
                return true;
    return false;
}

// How many pixels of two grabs in a row may differ in a picture that holds still: a text box's
// blinking caret.
constexpr int kCaretPixels = 48;

// The pixels that differ between two pictures; all of them when their sizes differ.
inline int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// Grabs the window until it is drawn and two grabs in a row are the same picture but for a caret,
// at most ms: whatever was drawing has finished (a page filled in, a bar slid to its place, typed
// text shown). The last grab.
inline QImage WaitStill(const std::string& window, int ms = kWaitMs)
{
    QImage last;
    return WaitShot(
        window,
        [&](const QImage& shot) {
            const bool still = !last.isNull() && Drawn(shot) && Differing(shot, last) <= kCaretPixels;
            last = shot;
            return still;
        },
        ms);
}

// True when more than half of the picture is lighter than the grey level: a drawn menu's or
// dialog's face, where the window before its first paint shows what lies beneath it.
inline bool MostlyLight(const QImage& shot, int grey)
{
    int lightPixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            lightPixels += qGray(shot.pixel(x, y)) > grey;
    return lightPixels > shot.width() * shot.height() / 2;
}

// Grabs a popup menu until it is drawn and two grabs in a row are the same picture, at most ms; the
// last grab. Until its first paint a menu's window shows what lies beneath it, which can hold still
// too: a drawn menu's face is light.
inline QImage WaitMenu(const std::string& menu, int ms = kWaitMs)
{
    QImage last;
    return WaitShot(
        menu,
        [&](const QImage& shot) {
            const bool still = !last.isNull() && MostlyLight(shot, 200) && shot == last;
            last = shot;
            return still;
        },
        ms);
}

// The first pixel of the colour, row by row from the top left; (-1, -1) when there is none. Reads
// the rows whole: a benchmark polls grabs of a large window with it, and a pixel at a time took a
// grab's own time again.
inline QPoint FirstPixel(const QImage& shot, QRgb colour)
{
    const QImage rows = shot.format() == QImage::Format_RGB32 || shot.format() == QImage::Format_ARGB32
        ? shot
        : shot.convertToFormat(QImage::Format_ARGB32);
    // An opaque format holds 0xFFRRGGBB: no other colour is in it.
    if (rows.format() == QImage::Format_RGB32 && qAlpha(colour) != 0xFF)
        return {-1, -1};
    for (int y = 0; y < rows.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rows.constScanLine(y));
        for (int x = 0; x < rows.width(); ++x)
            if (line[x] == colour)
                return {x, y};
    }
    return {-1, -1};
}

// A real click (or double click) at a point of a window, which comes to the front first. The move
// is not waited for: the display serves one client's requests in order, so the click lands where
// the pointer went, and xdotool's wait hangs when the pointer is already there (two windows at
// one place, clicked at one point).
inline void Click(const std::string& window, int x, int y, int clicks = 1)
{
    Activate(window);
    XdoTool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click --repeat " +
            std::to_string(clicks) + " --delay 120 1");
}

// How long the answer to a click a program has taken may take to show (a window opening, the hall
// told, a page drawn), as a loaded machine counts it: one not answered by then is taken for lost.
constexpr int kClickAnswerMs = 10000;

// Clicks (as Click) at a point of the window until done() holds, at most ms; true then. A program
// still starting or busy may take a click late or miss it: the click is made again, each time after
// kClickAnswerMs, long enough for the answer to one that was taken, so a taken click is not made
// twice. For a click whose answer a second click would not undo.
template <typename Done>
bool ClickUntil(const std::string& window, int x, int y, Done done, int clicks = 1, int ms = kWaitMs)
{
    EventDeadline deadline(ms);
    do {
        Click(window, x, y, clicks);
        if (WaitUntil(done, kClickAnswerMs))
            return true;
    } while (!deadline.Passed());
    return done();
}

// Clicks at a point of the window until the process shows a window of the title (as ClickUntil);
// that window, or empty when none came within ms.
inline std::string ClickForWindow(pid_t pid, const std::string& window, int x, int y, const std::string& title,
                                  int ms = kWaitMs)
{
    std::string found;
    ClickUntil(
        window, x, y, [&] { return !(found = FindWindow(pid, title, 0)).empty(); }, 1, ms);
    return found;
}

// Turns the main window to its home page or to its room page with clicks on the page's tab until
// that page shows (the sample room's tables gone, or drawn); true then.
inline bool TurnToPage(const std::string& main, bool room)
{
    const auto shows = [&] { return (FirstPixel(Grab(main), kSampleTableColour).x() >= 0) == room; };
    return ClickUntil(main, room ? kRoomTabX : kHomeTabX, Grab(main).height() - kTabsFromBottom, shows);
}

// True once the X input focus is on the window (keys typed go to it), waited for at most ms.
inline bool WaitForFocus(const std::string& window, int ms = kWaitMs)
{
    EventDeadline deadline(ms);
    while (XdoTool("getwindowfocus") != window) {
        if (deadline.Passed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// True once no visible window of the process has the name, waited for at most ms.
inline bool WaitWindowGone(pid_t pid, const std::string& title, int ms = kWaitMs)
{
    EventDeadline deadline(ms);
    while (!XdoTool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" + title + "$'").empty()) {
        if (deadline.Passed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Moves the pointer to a point of the window (the move is not waited for, see Click) and reads its
// place back on the move's own connection: "X=..." once the display has moved it, empty when it
// failed. A display keeps no order between the requests of two clients, so a click that a later
// xdotool sends could otherwise come before the move.
inline std::string MovePointer(const std::string& window, int x, int y)
{
    const std::string at = XdoTool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                                   " getmouselocation --shell");
    return at.size() > 2 && at.rfind("X=", 0) == 0 ? at : std::string();
}

// Moves the pointer to a point of the window; true once the display has moved it.
inline bool MoveTo(const std::string& window, int x, int y)
{
    return !MovePointer(window, x, y).empty();
}

// A left click at a point of the window that has reached the window before any key typed after it.
// The window manager holds the pointer while it looks at a click (to focus and raise the window),
// and keys are not held: typed at once, they could reach the box that had the focus before. The
// pointer then moves one pixel, which it does only once the window manager has passed the click
// on; on a busy machine that takes longer than xdotool's own wait, so the test waits for it (the
// window may be gone by then: the move is not relative to it).
inline bool ClickAt(const std::string& window, int x, int y, int ms = kWaitMs)
{
    const std::string at = MovePointer(window, x, y);
    if (at.empty())
        return false;
    XdoTool("click 1 mousemove_relative 1 0");
    const std::string moved = "X=" + std::to_string(std::stoi(at.substr(2)) + 1);
    EventDeadline deadline(ms);
    while (XdoTool("getmouselocation --shell") != moved) {
        if (deadline.Passed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The visible windows of the process, as xdotool names them.
inline std::set<std::string> VisibleWindows(pid_t pid)
{
    std::vector<std::string> lines;
    RunXdotool("search --all --onlyvisible --pid " + std::to_string(pid), 20, &lines);
    return std::set<std::string>(lines.begin(), lines.end());
}

// The process's message box once it is drawn and holds still (its picture in *shown), or empty
// when none came within ms.
inline std::string WaitMessageBox(pid_t pid, QImage* shown, int ms = kWaitMs)
{
    const std::string box = FindWindow(pid, kMessageTitle, ms);
    if (!box.empty())
        *shown = WaitStill(box, ms);
    return box;
}

// Answers the message box that shows the picture with Return once it has the focus; true once the
// box is gone or shows another picture (the programs reuse their box for the next message).
inline bool AnswerMessageBox(pid_t pid, const std::string& box, const QImage& shown, int ms = kWaitMs)
{
    Activate(box);
    if (!WaitForFocus(box, ms))
        return false;
    XdoTool("key Return");
    EventDeadline deadline(ms);
    while (VisibleWindows(pid).count(box) && Grab(box) == shown) {
        if (deadline.Passed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A visible window of the process that is not one of those before, waited for at most ms; or empty.
inline std::string WaitNewWindow(pid_t pid, const std::set<std::string>& before, int ms = kWaitMs)
{
    EventDeadline deadline(ms);
    do {
        for (const std::string& shown : VisibleWindows(pid))
            if (!before.count(shown))
                return shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (!deadline.Passed());
    return {};
}

// A right click at a point of the process's window; the popup menu it opened (a new visible
// window of the process, waited for at most ms), or empty.
inline std::string RightClickMenu(pid_t pid, const std::string& window, QPoint at, int ms = kWaitMs)
{
    const std::set<std::string> before = VisibleWindows(pid);
    Activate(window);
    XdoTool("mousemove --window " + window + " " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 3");
    return WaitNewWindow(pid, before, ms);
}

// The middle of each item's line of text in a drawn popup menu, top down: the runs of rows that
// hold ink (gray items included) inside the menu's frame, separators left out (they are thinner
// than a line of text).
inline std::vector<int> MenuRows(const QImage& menu)
{
    constexpr int kFrame = 2, kLineHeight = 6;
    std::vector<int> rows;
    int first = -1;
    for (int y = kFrame; y <= menu.height() - kFrame; ++y) {
        bool ink = false;
        for (int x = kFrame; y < menu.height() - kFrame && x < menu.width() - kFrame && !ink; ++x)
            ink = qGray(menu.pixel(x, y)) < 200;
        if (ink && first < 0)
            first = y;
        if (!ink && first >= 0) {
            if (y - first >= kLineHeight)
                rows.push_back((first + y) / 2);
            first = -1;
        }
    }
    return rows;
}

// Clicks an item of the process's drawn popup menu (its row of MenuRows, counted from the top,
// negative from the bottom). The mouse, not keys: a menu takes keys only once it holds the
// keyboard, which it takes some time after it is drawn. False when the menu has no such row.
inline bool ClickMenuRow(const std::string& menu, const QImage& shot, int row)
{
    const std::vector<int> rows = MenuRows(shot);
    const int index = row < 0 ? static_cast<int>(rows.size()) + row : row;
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return false;
    // Not Click: a popup menu is never the active window, which Click waits for.
    XdoTool("mousemove --window " + menu + " " + std::to_string(shot.width() / 3) + " " +
            std::to_string(rows[static_cast<size_t>(index)]) + " click 1");
    return true;
}

// The lobby's login window and main window, driven by real input.
class LobbyDriver {
public:
    explicit LobbyDriver(LobbyInstall& lobby) : m_lobby(lobby) {}

    // Drives the lobby of that process, one of the install's that the test did not start itself
    // (the updater starts the lobby again), in place of the one it started.
    void Follow(pid_t pid) { m_followed = pid; }
    pid_t Pid() const { return m_followed > 0 ? m_followed : m_lobby.Pid(); }

    // Waits for the login window with its content area drawn; false when it does not come.
    bool WaitLogin()
    {
        m_login = FindWindow(Pid(), kLoginTitle);
        if (m_login.empty())
            return false;
        // The skin's frame pieces give the margins of the login window's content area.
        m_left = QImage(QString::fromStdString(m_lobby.Folder() + "resource/b1.bmp")).width();
        m_top = QImage(QString::fromStdString(m_lobby.Folder() + "resource/a2.bmp")).height();
        return WaitPainted(m_login);
    }
    // Waits for a window's content area, past the skin's frame, to be drawn; false when it is not.
    bool WaitPainted(const std::string& window) const
    {
        const auto painted = [&](const QImage& s) {
            return s.width() > m_left + 4 && s.height() > m_top + 4 && qGray(s.pixel(m_left + 4, m_top + 4)) > 200;
        };
        return painted(WaitShot(window, painted));
    }
    const std::string& Login() const { return m_login; }
    int Left() const { return m_left; }
    int Top() const { return m_top; }

    // A real click at a point of the login window's content area.
    void ClickInLogin(int x, int y) { Click(m_login, m_left + x, m_top + y); }

    // Each text is typed once the login window has the focus and its box's click has arrived.
    bool TypeLogin(const std::string& account, const std::string& password)
    {
        Activate(m_login);
        if (!WaitForFocus(m_login) || !ClickAt(m_login, m_left + 160, m_top + 62))  // the account box
            return false;
        XdoTool("type --delay 20 '" + account + "'");
        if (!ClickAt(m_login, m_left + 160, m_top + 98))  // the password box
            return false;
        XdoTool("type --delay 20 '" + password + "'");
        return true;
    }
    void PressLogin() { ClickInLogin(60, 208); }

    // Signs in; the main window once its game list shows its rooms' enter buttons, or empty.
    // Without a main window, the screen is left beside the install (kept for a look when the test
    // fails) as no-main-window.png.
    std::string SignIn(const std::string& account, const std::string& password)
    {
        if (!TypeLogin(account, password))
            return {};
        PressLogin();
        const std::string main = FindWindow(Pid(), kMainTitle);
        if (!main.empty())
            WaitShot(main, [](const QImage& shot) { return FirstEnterButton(shot).x() >= 0; });
        else
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString::fromStdString(m_lobby.Root() + "no-main-window.png"));
        return main;
    }

    // The first green "enter" button of the game list (the left column), top-left first; (-1, -1) when none.
    static QPoint FirstEnterButton(const QImage& shot)
    {
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < std::min(shot.width(), 400); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.green() > c.red() + 60 && c.green() > c.blue() + 40)
                    return {x, y};
            }
        return {-1, -1};
    }

private:
    LobbyInstall& m_lobby;
    pid_t m_followed = 0;
    std::string m_login;
    int m_left = 0, m_top = 0;
};

}  // namespace lobbyx
