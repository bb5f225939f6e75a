// A round of the sample game between two Parvio programs on the test's X display, played with the
// mouse through the test hall's sample game server; a table window whose advert starts behind it
// leaves the focus with the window the person turned to.
#include "LinkFixture.h"
#include "ParvioProcess.h"
#include "common/protocol/GameMsgId.h"
#include "common/protocol/ShellLinkRecords.h"
#include "common/protocol/ShellMsgId.h"
#include "tools/hallsim/SampleGameRole.h"
#include "tools/hallsim/SimBody.h"
#include "tools/testkit/LastLogged.h"
#include "tests/support/SampleBoard.h"
#include "tools/testkit/Xdotool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>

namespace {

// The X display the test runs on, driven with xdotool.
class TestDisplay {
public:
    TestDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        if (display && *display && std::filesystem::exists("/usr/bin/xdotool"))
            m_display = display;
    }
    const std::string& Name() const { return m_display; }

    // Runs xdotool with the arguments on the display; its first line of output.
    std::string XdoTool(const std::string& arguments) const { return XdotoolFirstLine(arguments, 20); }

    // The process's visible window of 640 x 560, its table window; empty while it has none. The
    // browser of its advert makes and drops windows of its own while it starts, and a slow start
    // shows them first.
    std::string TableWindow(pid_t pid) const
    {
        std::vector<std::string> windows;
        RunXdotool("search --onlyvisible --pid " + std::to_string(pid), 20, &windows);
        for (const std::string& window : windows) {
            std::vector<std::string> geometry;
            if (RunXdotool("getwindowgeometry --shell " + window, 20, &geometry) &&
                std::find(geometry.begin(), geometry.end(), "WIDTH=640") != geometry.end() &&
                std::find(geometry.begin(), geometry.end(), "HEIGHT=560") != geometry.end())
                return window;
        }
        return {};
    }

private:
    std::string m_display;
};

using sampleboard::CellInWindow;

// Whether the process has a child of that name (its first 15 characters, as the kernel keeps it).
bool HasChildNamed(pid_t parent, const std::string& name)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size())
            continue;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 4, "%d", &ppid) == 1 && ppid == parent &&
            line.compare(open + 1, close - open - 1, name.substr(0, 15)) == 0)
            return true;
    }
    return false;
}

// A match's game client starts as its player signs in to another lobby: once the table window is
// there, the person turns to another program's window and types there. The advert's web engine,
// which starts behind the table window, leaves the focus where the person put it. (Started before
// Qt had handled the window's map, it held back the window's own request for the focus, which then
// came late and took the focus back.)
TEST(SampleRoundTest, TheTableWindowsPageLeavesTheFocusWithTheWindowThePersonTurnedTo)
{
    TestDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no X display";
    const hallsim::SimKeys keys = InstallTestKeys();
    hallsim::HallSim hall(keys);
    // The lobby's first word to a game client: its table's title and no page of its own, so that
    // the advert names the game's page again as the window shows.
    hall.SetHandler(GameMsgId::ShellReady, [](hallsim::SimLink& link, const hallsim::Frame&) {
        ShellRoomInfo info{};
        std::snprintf(info.title, sizeof info.title, "Sample");
        info.tableid = 1;
        const std::vector<uint8_t> body = Body(Serialize20009, info);
        link.SendFrame(ShellMsgId::RoomInfo, body.data(), static_cast<int>(body.size()));
    });
    ASSERT_TRUE(hall.Start());

    // Another program's window, the one the person turns to.
    const std::string title = "the other program";
    std::string arg0 = "xmessage", arg1 = "-title", arg2 = title, arg3 = "typing here";
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), arg3.data(), nullptr};
    pid_t other = 0;
    ASSERT_EQ(posix_spawnp(&other, "xmessage", nullptr, nullptr, argv, environ), 0);
    const auto endOther = [other] {
        kill(other, SIGTERM);
        waitpid(other, nullptr, 0);
    };
    std::string otherWindow;
    WaitUntil(
        [&] { return !(otherWindow = display.XdoTool("search --onlyvisible --name '^" + title + "$'")).empty(); });
    if (otherWindow.empty())
        endOther();
    ASSERT_FALSE(otherWindow.empty()) << "no window of xmessage";

    TempProgramFolder folder;
    folder.WriteFile("deploy.ini", DeployIniText(keys));
    std::filesystem::copy(ParvioProcess::HallDir() + "/game/Sample", folder.Path() + "Sample",
                          std::filesystem::copy_options::recursive);
    ParvioProcess player(folder, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.Name()});
    ASSERT_TRUE(player.Start("41'" + std::to_string(hall.Port()) + "'2'1'1'0'1'1'3'3'8'Sample"));
    std::string table;
    EventDeadline deadline(kWaitMs * kSanitizerSlowdown);
    while ((table = display.TableWindow(player.Pid())).empty() && !deadline.Passed())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool tableFocused = !table.empty() && WaitUntil([&] { return display.XdoTool("getwindowfocus") == table; });
    // The person turns to the other window (asked again each second, as a click on its task bar
    // button would be).
    const auto focused = [&] { return display.XdoTool("getwindowfocus") == otherWindow; };
    bool turned = false;
    for (int i = 0; i < 10 && !turned; ++i) {
        display.XdoTool("windowactivate " + otherWindow);
        turned = WaitUntil(focused, 1000, 20);
    }
    // The page's engine has started (its helper processes run) and the game client has had its
    // time to ask for the focus again.
    const bool engine = WaitUntil([&] { return HasChildNamed(player.Pid(), "QtWebEngineProcess"); },
                                  kWaitMs * kSanitizerSlowdown);
    const bool kept = !WaitUntil([&] { return !focused(); }, 2000, 20);
    endOther();
    ASSERT_FALSE(table.empty()) << "no table window\n" << player.Stderr();
    EXPECT_TRUE(tableFocused) << "the table window never had the focus";
    ASSERT_TRUE(turned) << "the other window never had the focus";
    EXPECT_TRUE(engine) << "the advert's web engine never started";
    EXPECT_TRUE(kept) << "the game client took the focus back: " << display.XdoTool("getwindowfocus");
    SetDeploymentSettings(nullptr);
}

TEST(SampleRoundTest, TwoGameClientsPlayARoundWithTheMouse)
{
    TestDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "no X display";
    const hallsim::SimKeys keys = InstallTestKeys();
    hallsim::HallSim hall(keys);
    hallsim::SampleGameRole role(hall);
    ASSERT_TRUE(hall.Start());
    TempProgramFolder folders[2];
    std::unique_ptr<ParvioProcess> players[2];
    const lastlogged::PrintedOnFailure logs([&] {
        return lastlogged::TailsUnder(folders[0].Path(), {".log", "stderr.txt"}) +
            lastlogged::TailsUnder(folders[1].Path(), {".log", "stderr.txt"});
    });
    std::string windows[2];
    const std::string line = "41'" + std::to_string(hall.Port()) + "'2'1'1'0'1'1'3'3'8'Sample";
    for (int seat = 0; seat < 2; ++seat) {
        folders[seat].WriteFile("deploy.ini", DeployIniText(keys));
        std::filesystem::copy(ParvioProcess::HallDir() + "/game/Sample", folders[seat].Path() + "Sample",
                              std::filesystem::copy_options::recursive);
        players[seat] = std::make_unique<ParvioProcess>(
            folders[seat], std::vector<std::string>{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.Name()});
        ASSERT_TRUE(players[seat]->Start(line));
        // The first to announce itself takes seat 0 (X). A game client starts its web engine (in
        // software GL) before it connects and shows its window: in a sanitizer build on a busy
        // machine that alone can take longer than a wait for an event usually may.
        EventDeadline deadline(kWaitMs * kSanitizerSlowdown);
        while (!role.SeatLink(41, seat) && !deadline.Passed())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(role.SeatLink(41, seat)) << seat << "\n" << players[seat]->Stderr();
        // Asked again until it answers: a search fails as a whole when a window it meets goes away
        // meanwhile (the browser's page makes and drops windows of its own while it starts).
        while ((windows[seat] = display.TableWindow(players[seat]->Pid())).empty() && !deadline.Passed())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_FALSE(windows[seat].empty()) << seat;
        display.XdoTool("windowmove --sync " + windows[seat] + " " + std::to_string(seat * 640) + " 0");
    }
    // X takes the top row while O answers in the middle row.
    const int moves[] = {0, 3, 1, 4, 2};
    for (int i = 0; i < 5; ++i) {
        const auto [x, y] = CellInWindow(moves[i]);
        const std::string& window = windows[i % 2];
        EventDeadline deadline;
        while (role.Moves(41) == i && !deadline.Passed()) {
            display.XdoTool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                            " click 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ASSERT_EQ(role.Moves(41), i + 1) << "move " << i;
    }
    int result = -1;
    WaitUntil([&] { return (result = role.WaitResult(41, 0)) >= 0; });
    EXPECT_EQ(result, 0);
    const std::vector<uint8_t> end = hallsim::BodyWriter().I32(41).Data();
    for (int seat = 0; seat < 2; ++seat) {
        role.SeatLink(41, seat)->SendFrame(20004, end.data(), static_cast<int>(end.size()));
        ASSERT_TRUE(players[seat]->WaitExit(kWaitMs)) << seat;
        // In a sanitizer build the status also carries the leak checker's or the thread checker's
        // reports of our code.
        const int status = players[seat]->Status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seat << ": " << players[seat]->Stderr();
    }
    SetDeploymentSettings(nullptr);
}

}  // namespace
