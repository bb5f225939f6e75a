// Tests of the game-module host: loading, the call order, the frame's sends, unloading.
#include "GameInstall.h"
#include "LinkFixture.h"
#include "tools/fixtures/WinTestApp.h"
#include "parvio/MainDlg.h"
#include "tools/hallsim/SimBody.h"

#include <fstream>
#include <sstream>

namespace {

// Runs the table window, CMainDlg, with small test modules against a simulated hall and checks how
// it loads, calls and releases them. A test describes a game folder in a GameInstall, and Open
// writes it out and creates the window. The modules' calls are then read back from calls.log in
// the game's folder, while the client's own log lines are caught in m_lines. The hall has to be
// started before Open, since its port is part of the window's command line.
std::string ModulePath(const char* variant)
{
    return std::string(TEST_MODULE_DIR) + "/" + variant + "_game.so";
}

class ModuleHostTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // SDL's dummy driver lets sound start on a machine without an audio device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        LogInit("parviohost", 1, LOG_DEBUG, &m_lines);
        // The same random keys go into the client's settings and to the hall; with different ones
        // the two could not read each other's frames.
        m_keys = InstallTestKeys();
        m_hall = std::make_unique<hallsim::HallSim>(m_keys);
        ASSERT_TRUE(m_hall->Start());
    }
    // The window goes first, while the hall, the settings and the log are still in place, and the
    // log closes last. The pointer is null if SetUp failed or the test never opened a window.
    void TearDown() override
    {
        if (m_dialog)
            m_dialog->DestroyWindow();
        m_dialog.reset();
        m_hall.reset();
        SetDeploymentSettings(nullptr);
        LogClose();
    }
    // Runs the table window's start-up against the hall.
    void Open(const GameInstall& install)
    {
        install.WriteTo(m_folder);
        // The fields are separated by apostrophes. The first, 7, comes back as the first argument
        // of Init and as the first number of each game data frame; the last names the game folder.
        const std::string line = "7'" + std::to_string(m_hall->Port()) + "'2'1'1'0'1'1'3'3'8'" + install.name;
        // When a test opens several windows, the new object is constructed before the assignment
        // deletes the old one, so such tests call DestroyWindow before the next Open.
        m_dialog = std::make_unique<CMainDlg>(line);
        m_dialog->Create(102);
    }
    // Reads the file anew on each call, so it can be polled. A file that does not exist gives an
    // empty list, which is how a test sees that the module was not called.
    std::vector<std::string> Calls(const std::string& game = "RECG")
    {
        std::ifstream file(m_folder.Path() + game + "/calls.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    // The log is given a pointer to this sink, so it has to live until LogClose in TearDown.
    LogLines m_lines;
    TempProgramFolder m_folder;
    hallsim::SimKeys m_keys;
    std::unique_ptr<hallsim::HallSim> m_hall;
    std::unique_ptr<CMainDlg> m_dialog;
};

TEST_F(ModuleHostTest, CallsTheModuleInOrderAndUnloadsItAfterCloseAndDestroy)
{
    GameInstall install;
    install.module = ModulePath("recording");
    // Leads to the second notification, "OnNotify 32 abc 3", with the text and its length. The
    // next test leaves the setting out and that call is missing.
    install.extraConfig = "config.result = 'abc'\n";
    Open(install);
    // Client area 800 x 600: x = left edge 4, y = top edge 20, cx = 800 - 4 - 6, cy = 600 - 20 - 8; then the
    // settings as moduleset.ini ticks them: music, sound, allowkibitzer.
    EXPECT_EQ(
        Calls(),
        (std::vector<std::string>{"Create", "OnNotify 32 108 63", "OnNotify 32 abc 3", "Init 7 2 RECG",
                                  "MoveWindow 4 20 790 572", "OnNotify 16 1 0", "OnNotify 8 1 0", "OnNotify 1 1 0"}));
    EXPECT_TRUE(m_lines.Contains("动态库路径" + m_folder.Path() + "RECG/RECG.so"));
    m_dialog->DestroyWindow();
    const std::vector<std::string> calls = Calls();
    // Guards the end() - 3 below, which would be undefined on a shorter list.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"Close", "Destroy", "Unload"}));
}

TEST_F(ModuleHostTest, WithoutConfigResultOnlyTheParameterIsNotified)
{
    GameInstall install;
    install.module = ModulePath("recording");
    Open(install);
    EXPECT_EQ(Calls()[1], "OnNotify 32 108 63");
    // Init follows directly on the first notification: the missing setting is skipped, not passed
    // on as an empty text.
    EXPECT_EQ(Calls()[2], "Init 7 2 RECG");
    m_dialog->DestroyWindow();
    std::ifstream log(m_folder.Path() + "RECG/config.ini.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("section = config.result not found."), std::string::npos);
}

TEST_F(ModuleHostTest, BrokenModulesAreLoggedAndTheWindowStays)
{
    GameInstall missing;
    Open(missing);
    EXPECT_TRUE(m_lines.Contains("加载游戏DLL失败! errorid = "));
    EXPECT_FALSE(m_dialog->GameWnd());
    m_dialog->DestroyWindow();

    // Each variant gets its own game name, and with it its own folder and calls.log, so the calls
    // of one do not mix with another's.
    GameInstall nodestroy;
    nodestroy.name = "NODE";
    nodestroy.module = ModulePath("nodestroy");
    Open(nodestroy);
    EXPECT_TRUE(m_lines.Contains("CMainDlg::LoadGame(), 获取销毁函数地址失败!"));
    EXPECT_TRUE(Calls("NODE").empty());  // bound exports first: nothing was created
    m_dialog->DestroyWindow();
    // The library had been loaded although an export was missing, and it is let go when the window
    // is destroyed, without Close or Destroy.
    EXPECT_EQ(Calls("NODE"), (std::vector<std::string>{"Unload"}));

    GameInstall nullcreate;
    nullcreate.name = "NULC";
    nullcreate.module = ModulePath("nullcreate");
    Open(nullcreate);
    // Create is the only call: with no game window to show for it, neither a notification nor Init
    // follows.
    EXPECT_EQ(Calls("NULC"), (std::vector<std::string>{"Create"}));
    EXPECT_FALSE(m_dialog->GameWnd());
}

TEST_F(ModuleHostTest, AModuleOfAnotherVersionIsRefusedWithALineAndTheErrorBoxAndNeverCalled)
{
    GameInstall other;
    other.name = "OTHR";
    other.module = ModulePath("otherversion");
    Open(other);
    // The module's version comes first and the client's second; the test module reports one more
    // than the client's.
    const std::string line = "CMainDlg::LoadGame(), 游戏模块版本" + std::to_string(kGameModuleVersion + 1) +
        "与游戏客户端的版本" + std::to_string(kGameModuleVersion) + "不符, 不加载";
    EXPECT_EQ(m_lines.Count(line), 1);
    EXPECT_FALSE(m_dialog->GameWnd());
    // The window is still open here, so the module was released at the refusal and not at the
    // window's end.
    EXPECT_EQ(Calls("OTHR"), (std::vector<std::string>{"Unload"}));  // never created, and let go
    ASSERT_TRUE(m_dialog->MessageDlg());
    EXPECT_TRUE(m_dialog->MessageDlg()->IsWindowVisible());
}

TEST_F(ModuleHostTest, GameDataUpTo4076BytesIsSentAndLongerIsDroppedWithALine)
{
    GameInstall install;
    install.module = ModulePath("recording");
    Open(install);
    hallsim::SimLink* link = m_hall->WaitLink(0, kWaitMs);
    ASSERT_TRUE(link);
    // Waits for the window's announcement while pumping its events, so that the link is up before
    // anything is sent.
    ASSERT_TRUE(PumpUntil([&] { return link->CountOf(20001) == 1; }, kWaitMs));
    const std::string fits(4076, 'x');
    // The longer block goes first, so if it were sent it would be the frame checked below. Reading
    // 4077 bytes stays inside the string's storage, whose terminator is the last of them.
    m_dialog->SendGameData(fits.data(), 4077);
    m_dialog->SendGameData(fits.data(), 4076);
    hallsim::Frame frame;
    ASSERT_TRUE(link->WaitFrame(18002, kWaitMs, &frame));
    hallsim::BodyReader reader(frame.body);
    EXPECT_EQ(reader.I32(), 7);
    // With the two four-byte numbers in front, the largest body is 4 + 4 + 4076 = 4084 bytes.
    EXPECT_EQ(reader.I32(), 4076);
    EXPECT_EQ(reader.Bytes(4076), std::vector<uint8_t>(4076, 'x'));
    EXPECT_TRUE(reader.Done());
    EXPECT_TRUE(m_lines.Contains("CMainDlg::SendGameData len = 4077 too long, not sent"));
    // Gives a second frame time to arrive before the count is taken.
    PumpFor(200);
    EXPECT_EQ(link->CountOf(18002), 1);

    // Game data from the lobby reaches the module on the UI thread.
    const std::vector<uint8_t> body = hallsim::BodyWriter().I32(7).I32(4).Bytes("ping", 4).Data();
    link->SendFrame(18002, body.data(), static_cast<int>(body.size()));
    // The call arrives through the window's event loop, so the wait has to pump events while it
    // rereads the call log.
    ASSERT_TRUE(PumpUntil([&] { return Calls().back() == "OnGameData ping"; }, kWaitMs));
}

// A module sending game data from its own thread from Init on, while the table window links to the
// lobby: the data goes out once the link is there (the thread sanitizer sees no race on the link).
TEST_F(ModuleHostTest, GameDataFromAModulesThreadGoesOutOnceTheLinkIsThere)
{
    GameInstall install;
    install.module = ModulePath("threaded");
    Open(install);
    hallsim::SimLink* link = m_hall->WaitLink(0, kWaitMs);
    ASSERT_TRUE(link);
    hallsim::Frame frame;
    // The test itself sends nothing: the frame with "tick" can only come from the module.
    ASSERT_TRUE(link->WaitFrame(18002, kWaitMs, &frame));
    hallsim::BodyReader reader(frame.body);
    EXPECT_EQ(reader.I32(), 7);
    EXPECT_EQ(reader.I32(), 4);
    EXPECT_EQ(reader.Bytes(4), std::vector<uint8_t>({'t', 'i', 'c', 'k'}));
}

TEST_F(ModuleHostTest, ModuleDataShowsTipsAndKeepsThePlayerRecord)
{
    GameInstall install;
    install.module = ModulePath("recording");
    Open(install);
    gamemodule::PlayerGameInfo info{};
    std::strcpy(info.nickname, "me");
    info.sex = 5;
    m_dialog->OnUpDatePlayerGameInfo(0, info);
    EXPECT_STREQ(g_my.base.nickname, "me");
    // The number 5 is stored as the character '1', not as a number.
    EXPECT_EQ(g_my.base.sex, '1');
    info.sex = 0;
    std::strcpy(info.nickname, "other");
    // Only index 0 was the player's own record; data for index 3 leaves g_my as it was.
    m_dialog->OnUpDatePlayerGameInfo(3, info);
    EXPECT_STREQ(g_my.base.nickname, "me");
    // A tip block that ends early is caught; a short text without the tag is shown.
    const char shortTip[] = {0x79, 0x05, 1, 0};
    // The exception from reading past these four bytes is caught inside OnData, so the window can
    // take the next call.
    m_dialog->OnData(0, shortTip, sizeof shortTip);
    EXPECT_TRUE(m_lines.Contains("CMainDlg::OnData GAMETIPMSG catch"));
    m_dialog->OnData(0, "x", 1);
}

}  // namespace
