// A game master on a real X display against the development hall: signed in as the sample game
// master, the player menu of the room opens the server console, and a console command chosen by
// real keys is confirmed, run by the hall and answered in the console's box (build/shots/dialogs).
#include "tests/fixtures/LobbyDisplayTest.h"

namespace {

using namespace lobbyx;

constexpr int32_t kGameMasterId = 10900;
const std::string kServerConsoleTitle = reinterpret_cast<const char*>(u8"网管特权工具箱-服务器");
const std::string kBoxTitle = "Lobby";  // the system boxes of the consoles

// The first row of the room's player list: the list fills the top of the room's right column, its
// header level with the room's title band, so that its first row (21 high) sits level with the
// top of the first table cell, which is found by its colour.
QPoint FirstListRow(const QImage& shot)
{
    const QPoint table = FirstPixel(shot, kSampleTableColour);
    if (table.x() < 0)
        return {-1, -1};
    return {shot.width() - 150, table.y() - 2};
}

class GmConsoleEndToEndTest : public LobbyDisplayTest {
protected:
    GmConsoleEndToEndTest() : LobbyDisplayTest({&m_lobby}, SHOTS_ROOT "/dialogs") {}

    LobbyInstall m_lobby{HALL_DIR};
};

TEST_F(GmConsoleEndToEndTest, GameMasterRunsAServerCommandAndSeesItsAnswer)
{
    const std::string main = Driver().SignIn("gm1", "gm789");
    ASSERT_FALSE(main.empty());

    const QPoint row = FirstListRow(EnterRoom(main, 1));
    ASSERT_GE(row.x(), 0) << "the room shows no table";

    // The player menu on the game master's own row; its last item opens the server console.
    const std::string menu = RightClickMenu(m_lobby.Pid(), main, row);
    ASSERT_FALSE(menu.empty()) << "no player menu";
    const QImage menuShot = WaitMenu(menu);
    Save(menuShot, "gm-menu.png");
    ASSERT_TRUE(ClickMenuRow(menu, menuShot, -1)) << "the menu is empty";
    const std::string console = FindWindow(m_lobby.Pid(), kServerConsoleTitle);
    ASSERT_FALSE(console.empty()) << "the server console did not open";

    // The focus starts on the console's first button; six tabs on is the chat group's "执行".
    Activate(console);
    ASSERT_TRUE(WaitForFocus(console));
    XdoTool("key --delay 80 Tab Tab Tab Tab Tab Tab Return");
    const std::string question = FindWindow(m_lobby.Pid(), kBoxTitle);
    ASSERT_FALSE(question.empty()) << "no confirmation";
    Activate(question);
    ASSERT_TRUE(WaitForFocus(question));
    XdoTool("key --delay 80 Return");
    ASSERT_TRUE(WaitUntil([&] {
        const auto commands = m_lobby.Hall().DialogServices().GmCommands();
        return !commands.empty() && commands.back() == std::pair<int32_t, int32_t>{53, kGameMasterId};
    })) << "the hall ran no command of the game master";
    // The answer's box, after the confirmation went.
    const std::string answer = WaitUntil([&] { return FindWindow(m_lobby.Pid(), kBoxTitle, 200) != question; })
        ? FindWindow(m_lobby.Pid(), kBoxTitle)
        : std::string();
    ASSERT_FALSE(answer.empty()) << "no answer shown";
    Save(Grab(answer), "gm-answer.png");
    Save(Grab(console), "gm-console-e2e.png");
    Activate(answer);
    if (WaitForFocus(answer))
        XdoTool("key --delay 80 Return");
}

}  // namespace
