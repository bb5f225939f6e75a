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

// Answers the board's question after a press of its resign button: once the button asks to confirm
// (its third face), a click on it resigns the round. Each click comes after the double-click time
// (Qt's, as in the game client): the second press of a double click answers nothing. The question
// stands a few seconds only: a click that comes after it (on a loaded machine) asks again, and is
// followed by another. True once the button asked and then went (the resign is answered: it comes
// back as the next round's button once the round has ended).
inline bool ConfirmResign(const std::string& table)
{
    const auto [buttonX, buttonY] = sampleboard::ButtonInWindow();
    const auto [faceX, faceY] = sampleboard::ButtonFaceInWindow();
    const auto faceOf = [faceX = faceX, faceY = faceY](const QImage& shot) {
        return shot.width() > faceX ? shot.pixel(faceX, faceY) & 0xFFFFFF : 0u;
    };
    const auto asks = [&](const QImage& shot) { return faceOf(shot) == sampleboard::kConfirmFace; };
    // A game client still starting (its advert's engine starts once its window is drawn) takes the
    // press late, as late as the client may take to come.
    if (!asks(lobbyx::WaitShot(table, asks, lobbyx::kWaitMs * kSanitizerSlowdown)))
        return false;
    const auto apart = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    EventDeadline deadline(lobbyx::kWaitMs * kSanitizerSlowdown);
    for (;;) {
        std::this_thread::sleep_for(apart);
        const unsigned face = faceOf(lobbyx::Grab(table));
        if (face != sampleboard::kConfirmFace && face != sampleboard::kResignFace)
            return true;
        if (deadline.Passed())
            return false;
        lobbyx::ClickAt(table, buttonX, buttonY);
    }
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
    bool SeatedNow(int32_t numberid, int32_t seat)
    {
        int32_t table = 0, held = -1;
        return m_first.Hall().Rooms().SeatOf(kRoom, numberid, &table, &held) && table == kTable && held == seat;
    }
    // Clicks the seat's chair (at chair in the main window) until the hall has the player there;
    // true then. A lobby that has not yet heard of its own last move (leaving the table, the hall
    // started again) ignores the click, so it is clicked again, each time after a span long enough
    // for the hall's answer to a click that was taken: a taken click is not sent twice.
    bool SitByClick(const std::string& main, QPoint chair, int32_t numberid, int32_t seat)
    {
        EventDeadline deadline;
        for (;;) {
            lobbyx::Activate(main);
            lobbyx::Click(main, chair.x(), chair.y());
            if (WaitUntil([&] { return SeatedNow(numberid, seat); }, kSitAnswerMs))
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
