// The Lobby program on a real X display against the development hall: the login window driven with
// real input (xdotool), the main window after a good login, the text of a refused one, Cancel, and a
// room entered and left.
#include "tests/fixtures/LobbyDisplayTest.h"
#include "tools/hallsim/SimBody.h"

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
    Click(main, button.x() + 6, button.y() + 4);

    // The installed game is up to date, so the room is entered: the game server has the request.
    ASSERT_TRUE(Heard(m_lobby.Hall().Game(), 18004)) << m_lobby.Output();
    const QImage page = WaitShot(main,
                                 [](const QImage& shot) { return FirstPixel(shot, kSampleTableColour).x() >= 0; });
    EXPECT_GE(FirstPixel(page, kSampleTableColour).x(), 0) << "the room's tables are drawn";
    EXPECT_TRUE(FindWindow(m_lobby.Pid(), kMessageTitle, 0).empty()) << "a message box stands in the way";
    Shot(main, "room-page.png");

    // The room tab's close box leaves the room: its page goes, with its tables.
    Click(main, kRoomTabCloseX, page.height() - kTabsFromBottom);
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
