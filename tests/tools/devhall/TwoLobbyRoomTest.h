// The fixture of the two-lobby room tests: two Lobby programs on one real X display against one
// development hall, entering the sample game's first room from their game lists.
#pragma once

#include "tests/fixtures/LobbyDisplayTest.h"
#include "tests/support/SampleBoard.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The running game clients a lobby started (its child programs "Parvio"), ended ones left out.
inline std::vector<pid_t> GameClientsOf(pid_t lobby)
{
    std::vector<pid_t> clients;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.find("(Parvio)") == std::string::npos)
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == lobby && state != 'Z')
            clients.push_back(static_cast<pid_t>(std::atoi(line.c_str())));
    }
    return clients;
}

// What the game clients of a program folder have logged so far (GBK, as the files hold it).
inline std::string GameClientLogs(const LobbyInstall& lobby)
{
    std::string text;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(lobby.Folder() + "game/log", error))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("Parvio", 0) == 0)
            text += LobbyInstall::Read(entry.path().string());
    return text;
}

// The running game client the lobby started, or 0.
inline pid_t GameClientOf(pid_t lobby)
{
    const std::vector<pid_t> clients = GameClientsOf(lobby);
    return clients.empty() ? 0 : clients.front();
}

// The visible window of the process whose size is width x height, or empty.
inline std::string WindowOfSize(pid_t pid, int width, int height)
{
    for (const std::string& window : lobbyx::VisibleWindows(pid))
        if (lobbyx::Grab(window).size() == QSize(width, height))
            return window;
    return {};
}

// The colour of the face of the board's button in a shot of the table window (0xRRGGBB), or 0 when
// the shot does not reach it.
inline unsigned BoardButtonFace(const QImage& shot)
{
    const auto [faceX, faceY] = sampleboard::ButtonFaceInWindow();
    return shot.width() > faceX && shot.height() > faceY ? shot.pixel(faceX, faceY) & 0xFFFFFF : 0;
}

// Presses the board's button while it shows the face, until the shot answers; that shot, or a null
// image when no answer came. The window is brought to the front before each look: another game
// client's table window may come up over it. A game client still starting (its advert's engine
// starts once its window is drawn) may take a press late or miss it: the button is pressed again
// once a span has passed that is long enough for the answer to a press that was taken (a resign's
// comes from the hall), and only while it still shows the face. Each press comes after the
// double-click time (Qt's, as in the game client): the second press of a double click answers
// nothing. A shot answers only once the button has shown the face: a slow game client may not have
// turned the button to it yet (the round's end reaches it late), and that shot is no answer.
template <typename Answered> QImage PressBoardButton(const std::string& table, unsigned face, Answered answered)
{
    constexpr int kAnswerMs = 10000;
    const auto [buttonX, buttonY] = sampleboard::ButtonInWindow();
    const auto shows = [face](const QImage& shot) { return BoardButtonFace(shot) == face; };
    bool shown = false;
    EventDeadline deadline(lobbyx::kWaitMs * kSanitizerSlowdown);
    for (;;) {
        lobbyx::Activate(table);
        const QImage shot = lobbyx::WaitShot(
            table, [&](const QImage& s) { return (shown && answered(s)) || shows(s); }, kAnswerMs);
        if (shown && answered(shot))
            return shot;
        if (shows(shot)) {
            shown = true;
            std::this_thread::sleep_for(
                std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100));
            if (shows(lobbyx::Grab(table))) {  // else the last press came late: looked at again
                lobbyx::ClickAt(table, buttonX, buttonY);
                const QImage after = lobbyx::WaitShot(table, answered, kAnswerMs);
                if (answered(after))
                    return after;
            }
        }
        if (deadline.Passed())
            return {};
    }
}

// Resigns the round with the board's button: the first press asks to confirm (its third face), a
// press on the asking button resigns, and the button goes until the round's end brings the next
// round's. The question stands a few seconds only, and a game client still starting may take a
// press late or miss it: whatever the button shows, it is pressed again once the answer to the last
// press had time to come (as PressBoardButton). The window is brought to the front before each
// look. True once the button asked and then went; the first shot that asks in *asks when given.
inline bool Resign(const std::string& table, QImage* asks = nullptr)
{
    constexpr int kAnswerMs = 10000;
    const auto [buttonX, buttonY] = sampleboard::ButtonInWindow();
    const auto pressable = [](unsigned face) {
        return face == sampleboard::kResignFace || face == sampleboard::kConfirmFace;
    };
    bool asked = false;
    EventDeadline deadline(lobbyx::kWaitMs * kSanitizerSlowdown);
    for (;;) {
        lobbyx::Activate(table);
        const QImage shot = lobbyx::WaitShot(
            table, [&](const QImage& s) { return asked || pressable(BoardButtonFace(s)); }, kAnswerMs);
        const unsigned face = BoardButtonFace(shot);
        if (face == sampleboard::kConfirmFace && !asked) {
            asked = true;
            if (asks)
                *asks = shot;
        }
        if (asked && !pressable(face))
            return true;
        if (pressable(face)) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100));
            if (BoardButtonFace(lobbyx::Grab(table)) == face) {  // else the last press came late
                lobbyx::ClickAt(table, buttonX, buttonY);
                lobbyx::WaitShot(
                    table, [&](const QImage& s) { return BoardButtonFace(s) != face; }, kAnswerMs);
            }
        }
        if (deadline.Passed())
            return false;
    }
}

// Presses the board's button that offers the next round until it has gone (the round waits for
// the other player) or the round has started; true then.
inline bool AskForTheNextRound(const std::string& table)
{
    return !PressBoardButton(table, sampleboard::kAgainFace, [](const QImage& s) {
                const auto [faceX, faceY] = sampleboard::ButtonFaceInWindow();
                return s.width() > faceX && s.height() > faceY && BoardButtonFace(s) != sampleboard::kAgainFace;
            }).isNull();
}

// The middle of each seat's click area in the sample game's table cell, and the area where its
// player is drawn (its table.ini: seat 1's chair back covers all but the player's head).
inline const QPoint kSeatPoint[2] = {{53, 66}, {162, 132}};
inline const QRect kSeatArea[2] = {{14, 18, 78, 96}, {124, 60, 76, 144}};

// The top left corner of the first table cell of the shot, or (-1, -1). The current table's cell
// starts with its frame, its background two pixels in.
inline QPoint FirstTable(const QImage& shot)
{
    const QImage rows = shot.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rows.height(); ++y)
        for (int x = 0; x < rows.width(); ++x) {
            const QRgb pixel = rows.pixel(x, y);
            if (pixel == lobbyx::kSampleTableColour)
                return {x, y};
            if (pixel == lobbyx::kCurrentTableFrame && x + 2 < rows.width() && y + 2 < rows.height() &&
                rows.pixel(x + 2, y + 2) == lobbyx::kSampleTableColour)
                return {x, y};
        }
    return {-1, -1};
}

// Pixels of the seat's area that differ between two shots of the table at corner.
inline int Changed(const QImage& before, const QImage& after, QPoint corner, int seat)
{
    const QRect area = kSeatArea[seat].translated(corner);
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    return changed;
}

// The chat bar of the room in a shot: the top left corner of its ground (the option row's band
// over its line, the input's frame below), or (-1, -1).
inline QPoint ChatBar(const QImage& shot)
{
    for (int y = 0; y + 30 < shot.height(); ++y)
        for (int x = 0; x + 6 < shot.width(); ++x)
            if (shot.pixel(x, y) == 0xFFD9E9FB && shot.pixel(x, y + 24) == 0xFFA9CBF0 &&
                shot.pixel(x + 5, y + 29) == 0xFF7FA9D8)
                return {x, y};
    return {-1, -1};
}

// Pixels of the chat view above the bar (275 wide, 400 high) near the colour.
inline int ChatPixels(const QImage& shot, QPoint bar, QRgb colour)
{
    int count = 0;
    for (int y = std::max(0, bar.y() - 400); y < bar.y(); ++y)
        for (int x = bar.x(); x < std::min(shot.width(), bar.x() + 275); ++x) {
            const QRgb p = shot.pixel(x, y);
            count += std::abs(qRed(p) - qRed(colour)) < 50 && std::abs(qGreen(p) - qGreen(colour)) < 50 &&
                std::abs(qBlue(p) - qBlue(colour)) < 50;
        }
    return count;
}

// Not thread-safe; one per test. Both lobbies are started by SetUp and sit at their login windows.
class TwoLobbyRoomTest : public LobbyDisplayTest {
protected:
    static constexpr int32_t kTable = 1;

    // The second lobby's program folder has a Chinese name, as a player's home folder may. The
    // shots go to build/shots/rooms unless the test names a folder of its own.
    explicit TwoLobbyRoomTest(const char* shotsDir = SHOTS_ROOT "/rooms")
        : LobbyDisplayTest({&m_first, &m_second}, shotsDir)
    {
        m_second.SetFolderName(reinterpret_cast<const char*>(u8"游戏大厅"));
    }

    // The lobbies' game clients would outlive the lobbies, which are killed after the test.
    void TearDown() override
    {
        for (const LobbyInstall* lobby : {&m_first, &m_second})
            for (pid_t client : GameClientsOf(lobby->Pid()))
                kill(client, SIGKILL);
        LobbyDisplayTest::TearDown();
    }

    // Signs the first lobby in as player1 and the second as player2; their main windows, once
    // their game lists show.
    void SignInBoth(std::string* mainFirst, std::string* mainSecond)
    {
        *mainFirst = Driver(0).SignIn("player1", "hall123");
        ASSERT_FALSE(mainFirst->empty()) << m_first.Output();
        *mainSecond = Driver(1).SignIn("player2", "hall456");
        ASSERT_FALSE(mainSecond->empty()) << m_second.Output();
    }

    // True once the hall has the player at the seat of table 1.
    bool Seated(int32_t numberid, int32_t seat)
    {
        return WaitUntil([&] { return SeatedNow(numberid, seat); });
    }
    bool SeatedNow(int32_t numberid, int32_t seat, int32_t tableid = kTable)
    {
        int32_t table = 0, held = -1;
        return m_first.Hall().Rooms().SeatOf(kRoom, numberid, &table, &held) && table == tableid && held == seat;
    }
    // Clicks the seat's chair (at chair in the main window) until the hall has the player there (at
    // table 1 unless another is given); true then. A lobby that has not yet heard of its own last
    // move (leaving the table, the hall started again), or is still drawing its room, ignores the
    // click, so it is clicked again, each time after a span long enough for the hall's answer to a
    // click that was taken: a taken click is not sent twice.
    bool SitByClick(const std::string& main, QPoint chair, int32_t numberid, int32_t seat, int32_t tableid = kTable)
    {
        EventDeadline deadline;
        for (;;) {
            lobbyx::Activate(main);
            lobbyx::Click(main, chair.x(), chair.y());
            if (WaitUntil([&] { return SeatedNow(numberid, seat, tableid); }, kSitAnswerMs))
                return true;
            if (deadline.Passed())
                return false;
        }
    }
    static constexpr int kSitAnswerMs = 10000;

    // How long a game client may take from its player's sitting down to joining the game: the
    // thread checker slows its start (the advert's web page above all) as it slows the programs,
    // and a loaded machine stretches the wait further (EventDeadline). A client that hangs still
    // fails the wait.
    static constexpr int kGameClientMs = lobbyx::kWaitMs * kSanitizerSlowdown;

    LobbyInstall& Lobby(int seat) { return seat == 0 ? m_first : m_second; }

    // The visible table window of the game client the seat's lobby started, once it has joined
    // the game (the client's process in *client when asked); empty when it does not come.
    std::string TableWindow(int seat, pid_t* client = nullptr)
    {
        hallsim::SampleGameRole& game = m_first.Hall().SampleGame();
        if (!WaitUntil([&] { return game.SeatLink(kRoom, seat, kTable) != nullptr; }, kGameClientMs))
            return {};
        pid_t started = 0;
        WaitUntil([&] { return (started = GameClientOf(Lobby(seat).Pid())) > 0; });
        if (client)
            *client = started;
        std::string window;
        WaitUntil([&] { return !(window = WindowOfSize(started, 640, 560)).empty(); });
        return window;
    }
    // Moves the seat's table window to its own side of the screen, seat 0 on the left and seat 1
    // beside it, so that neither covers the other's buttons.
    static void ToItsSide(const std::string& window, int seat)
    {
        lobbyx::XdoTool("windowmove --sync " + window + " " + std::to_string(seat * 640) + " 0");
    }

    // Gives the sample game's first room the stand-up time in both lobbies' game lists: the lobby
    // stands a seated player up once the table has not started a round for that many seconds.
    // Called before the lobbies start (SetUpLobbies).
    void SetStandUpTime(int seconds)
    {
        for (LobbyInstall* lobby : {&m_first, &m_second}) {
            std::string list = LobbyInstall::Read(lobby->Folder() + "1.gl");
            const std::string room = "id = " + std::to_string(kRoom) + ",";
            const size_t at = list.find(room);
            ASSERT_NE(at, std::string::npos);
            list.insert(at + room.size(), " standuptime = " + std::to_string(seconds) + ",");
            std::ofstream(lobby->Folder() + "1.gl", std::ios::binary) << list;
        }
    }

    LobbyInstall m_first{HALL_DIR};
    LobbyInstall m_second{HALL_DIR};
};
