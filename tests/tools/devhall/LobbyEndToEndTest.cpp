// The Lobby program on a real X display against the development hall: the login window driven with
// real input (xdotool), the main window after a good login, the text of a refused one, Cancel, a
// room entered and left, 退出 answered by keys, and a password that cannot be sealed.
#include "tests/support/LobbyDisplayTest.h"
#include "tools/hallsim/SimBody.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace lobbyx;

class LobbyEndToEndTest : public LobbyDisplayTest {
protected:
    LobbyEndToEndTest() : LobbyDisplayTest({&m_lobby}, SHOTS_ROOT "/lobby") {}

    // Dark pixels in the login window's status line (under the remember box).
    int StatusInk(const QImage& shot)
    {
        const int left = Driver().Left(), top = Driver().Top();
        int dark = 0;
        for (int y = top + 146; y < top + 182 && y < shot.height(); ++y)
            for (int x = left + 24; x < left + 336 && x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        return dark;
    }

    // The main window shows the development site's pages, fetched from the site: the advert band
    // (orange) and, on the home page, the site's blue title band.
    bool WaitForSite(const std::string& main)
    {
        const auto count = [](const QImage& shot, const QRect& area, auto test) {
            int pixels = 0;
            for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
                for (int x = area.left(); x <= area.right() && x < shot.width(); ++x)
                    pixels += test(shot.pixelColor(x, y));
            return pixels;
        };
        const auto orange = [](const QColor& c) {
            return c.red() > 220 && c.green() > 90 && c.green() < 215 && c.blue() < 100;
        };
        const auto blue = [](const QColor& c) {
            return c.blue() > 190 && c.red() < 150 && c.green() > 110 && c.green() < 200;
        };
        WaitShot(main, [&](const QImage& shot) {
            const std::string log = m_lobby.SiteLog();
            return log.find("GET /ad.html HTTP/1.1\" 200") != std::string::npos &&
                log.find("GET /index.html HTTP/1.1\" 200") != std::string::npos &&
                count(shot, QRect(270, 45, 300, 40), orange) > 3000 &&
                count(shot, QRect(420, 115, 300, 30), blue) > 3000;
        });
        const QImage shot = WaitStill(main);  // the rest drawn
        return count(shot, QRect(270, 45, 300, 40), orange) > 3000 &&
            count(shot, QRect(420, 115, 300, 30), blue) > 3000;
    }

    std::string Digest(const char* password)
    {
        return devhall::PasswordDigest(m_lobby.Hall().Deployment(), 1, password);
    }

    LobbyInstall m_lobby{HALL_DIR};
};

// The tests that show the main window show it with the development web site's pages.
class LobbySiteEndToEndTest : public LobbyEndToEndTest {
protected:
    LobbySiteEndToEndTest() { m_lobby.WithSite(); }
};

TEST_F(LobbySiteEndToEndTest, SignsInAndShowsTheMainWindowThenTheCoinServerHasTheLogin)
{
    Shot(Driver().Login(), "login-window.png");
    Driver().TypeLogin("player1", "hall123");
    Driver().PressLogin();

    const std::string main = FindWindow(m_lobby.Pid(), kMainTitle);
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    EXPECT_TRUE(FindWindow(m_lobby.Pid(), kLoginTitle, 0).empty());

    // The coin server was asked for the account with the signed-in player's ids and digest.
    hallsim::Frame account;
    ASSERT_TRUE(Heard(m_lobby.Hall().Coin().Role(), 28201, &account));
    hallsim::BodyReader in(account.body);
    EXPECT_EQ(in.I32(), 10001);
    EXPECT_EQ(in.I32(), 1);
    EXPECT_EQ(in.Text(), Digest("hall123"));
    WaitShot(main, [](const QImage& shot) { return LobbyDriver::FirstEnterButton(shot).x() >= 0; });
    EXPECT_TRUE(WaitForSite(main)) << m_lobby.SiteLog();
    Shot(main, "main-window.png");
}

TEST_F(LobbySiteEndToEndTest, EnteringARoomOfTheSampleGameOpensItsRoomPage)
{
    const std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    EXPECT_TRUE(WaitForSite(main)) << m_lobby.SiteLog();
    const QPoint button = LobbyDriver::FirstEnterButton(Grab(main));
    ASSERT_GE(button.x(), 0) << "no room button in the game list";
    // The installed game is up to date, so the room is entered: the game server has the request.
    ClickUntil(main, button.x() + 6, button.y() + 4, [&] {
        return m_lobby.Hall().Game().LinkCount() > 0 && m_lobby.Hall().Game().Latest()->CountOf(18004) > 0;
    });
    ASSERT_TRUE(Heard(m_lobby.Hall().Game(), 18004)) << m_lobby.Output();
    const QImage page = WaitShot(main,
                                 [](const QImage& shot) { return FirstPixel(shot, kSampleTableColour).x() >= 0; });
    EXPECT_GE(FirstPixel(page, kSampleTableColour).x(), 0) << "the room's tables are drawn";
    EXPECT_TRUE(FindWindow(m_lobby.Pid(), kMessageTitle, 0).empty()) << "a message box stands in the way";
    Shot(main, "room-page.png");

    // The room tab's close box leaves the room: its page goes, with its tables.
    ClickUntil(main, kRoomTabCloseX, page.height() - kTabsFromBottom,
               [&] { return FirstPixel(Grab(main), kSampleTableColour).x() < 0; });
    const QImage left = WaitShot(main, [](const QImage& shot) { return FirstPixel(shot, kSampleTableColour).x() < 0; });
    EXPECT_LT(FirstPixel(left, kSampleTableColour).x(), 0) << "the room's page is still there";
}

// The hall takes the account's number in place of its name and writes the name in the player's
// records: the lobby takes its ids from them all the same, and the coin server and the room are
// asked under them.
TEST_F(LobbyEndToEndTest, SignedInWithTheAccountsNumberTheLobbyGoesOnUnderItsIds)
{
    const std::string main = Driver().SignIn("10001", "hall123");
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    hallsim::Frame account;
    ASSERT_TRUE(Heard(m_lobby.Hall().Coin().Role(), 28201, &account));
    hallsim::BodyReader coin(account.body);
    EXPECT_EQ(coin.I32(), 10001) << "the coin server was asked without the player's number";
    EnterRoom(main, 1);
    hallsim::Frame enter;
    ASSERT_TRUE(Heard(m_lobby.Hall().Game(), 18004, &enter));
    hallsim::BodyReader room(enter.body);
    EXPECT_EQ(room.I32(), kRoom);
    EXPECT_EQ(room.I32(), 10001) << "the room was entered without the player's number";
}

TEST_F(LobbyEndToEndTest, AWrongPasswordShowsWhyAndKeepsTheLoginWindow)
{
    const int before = StatusInk(Grab(Driver().Login()));
    Driver().TypeLogin("player1", "nothis");
    Driver().PressLogin();
    ASSERT_TRUE(Heard(m_lobby.Hall().Lobby().Role(), 25010));
    // The answer reaches the window: its status line says why.
    WaitShot(Driver().Login(), [&](const QImage& shot) { return StatusInk(shot) > before + 20; });
    EXPECT_FALSE(FindWindow(m_lobby.Pid(), kLoginTitle, 0).empty());
    EXPECT_TRUE(FindWindow(m_lobby.Pid(), kMainTitle, 0).empty());
    EXPECT_EQ(m_lobby.Hall().Coin().Role().LinkCount(), 0) << "no coin link before a login";
    EXPECT_GT(StatusInk(Shot(Driver().Login(), "login-refused.png")), before + 20) << "the failure text is drawn";
}

TEST_F(LobbyEndToEndTest, ASecondLobbyTellsThePlayerThenTheFirstComesForward)
{
    XdoTool("windowminimize --sync " + Driver().Login());
    const pid_t second = m_lobby.StartAnother("second.txt");
    ASSERT_GT(second, 0);
    const std::string box = FindWindow(second, ".*");  // the second lobby shows nothing but its box
    ASSERT_FALSE(box.empty()) << LobbyInstall::Read(m_lobby.Root() + "second.txt");
    Activate(box);
    ASSERT_TRUE(Driver().WaitPainted(box));
    Shot(box, "second-lobby.png");
    XdoTool("key --window " + box + " Return");
    int status = -1;
    ASSERT_TRUE(LobbyInstall::WaitExitOf(second, kWaitMs, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The first lobby's login window is shown again and has the focus.
    WaitUntil([&] { return XdoTool("getactivewindow") == Driver().Login(); }, kWaitMs, 100);
    EXPECT_EQ(XdoTool("getactivewindow"), Driver().Login());
    EXPECT_EQ(FindWindow(m_lobby.Pid(), kLoginTitle, 0), Driver().Login());
}

// 退出 by the close button, answered by keys. Escape keeps the lobby. Return confirms; when the
// window size cannot be saved, the box that says so stays on the screen (the Return that confirmed
// does not also answer it) until the player answers it with a Return of its own, and then the
// lobby ends.
TEST_F(LobbyEndToEndTest, QuitConfirmedWithReturnTellsOfAWindowSizeThatCannotBeSavedAndThenEnds)
{
    const std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    // The size cannot be written: a folder stands where its file goes.
    const std::string sizeFile = m_lobby.Folder() + "config/WindowSize.ini";
    std::filesystem::remove(sizeFile);
    ASSERT_TRUE(std::filesystem::create_directory(sizeFile));
    const auto quit = [&](QImage* asked) {
        const QImage shot = WaitStill(main);
        Click(main, shot.width() - 7 - 12, 10);  // the system bar's close button, at its right end
        return WaitMessageBox(m_lobby.Pid(), asked);
    };

    QImage asked;
    std::string box = quit(&asked);
    ASSERT_FALSE(box.empty()) << "no question";
    Activate(box);
    ASSERT_TRUE(WaitForFocus(box));
    XdoTool("key Escape");
    ASSERT_TRUE(WaitWindowGone(m_lobby.Pid(), kMessageTitle));
    EXPECT_FALSE(FindWindow(m_lobby.Pid(), kMainTitle, 0).empty()) << "Escape keeps the lobby";

    box = quit(&asked);
    ASSERT_FALSE(box.empty()) << "no question";
    Shot(box, "quit-question.png");
    ASSERT_TRUE(AnswerMessageBox(m_lobby.Pid(), box, asked));
    QImage told;
    const std::string failure = WaitMessageBox(m_lobby.Pid(), &told);
    ASSERT_FALSE(failure.empty()) << "the box of the window size went with the Return that confirmed";
    Shot(failure, "window-size-not-saved.png");
    EXPECT_GT(Differing(told, asked), 100) << "the box tells of the window size";
    EXPECT_FALSE(FindWindow(m_lobby.Pid(), kMainTitle, 0).empty()) << "the lobby ends only once it is read";
    ASSERT_TRUE(AnswerMessageBox(m_lobby.Pid(), failure, told));
    ASSERT_TRUE(m_lobby.WaitExit(kWaitMs)) << m_lobby.Output();
}

// A login to be remembered whose password cannot be sealed (the key file cannot be made: a file
// stands where its folder goes) is not written, readable or emptied: a box tells the player, who
// answers it with Return, and the lobby goes on to its main window.
TEST_F(LobbyEndToEndTest, APasswordThatCannotBeSealedIsToldAndNotSaved)
{
    const std::string config = m_lobby.Root() + "home/.config/";
    std::filesystem::create_directories(config);
    std::ofstream(config + "Orvane") << "not a folder";
    ASSERT_TRUE(Driver().TypeLogin("player1", "hall123"));
    Driver().ClickInLogin(90 + 8, 118 + 11);  // 记住密码
    Driver().PressLogin();

    const std::string box = FindWindow(m_lobby.Pid(), reinterpret_cast<const char*>(u8"记住密码"));
    ASSERT_FALSE(box.empty()) << "the player is not told\n" << m_lobby.Output();
    ASSERT_TRUE(Driver().WaitPainted(box));
    Shot(box, "password-not-remembered.png");
    Activate(box);
    ASSERT_TRUE(WaitForFocus(box));
    XdoTool("key Return");
    EXPECT_FALSE(FindWindow(m_lobby.Pid(), kMainTitle).empty()) << m_lobby.Output();
    std::error_code error;
    bool saved = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_lobby.Root() + "home", error))
        saved = saved || entry.path().filename() == "local.dat";
    EXPECT_FALSE(saved) << "a login was written without its password";
}

TEST_F(LobbyEndToEndTest, CancelEndsTheProgramWithoutAMainWindow)
{
    Activate(Driver().Login());
    Driver().ClickInLogin(300, 208);  // Cancel
    ASSERT_TRUE(m_lobby.WaitExit(kWaitMs));
    hallsim::SimLink* link = m_lobby.Hall().Lobby().Role().Latest();
    EXPECT_TRUE(!link || link->CountOf(25010) == 0);
    EXPECT_EQ(m_lobby.Hall().Coin().Role().LinkCount(), 0);
}

}  // namespace
