// The Lobby program on a real X display against the development hall: the login window driven with
// real input (xdotool), the main window after a good login, the text of a refused one, and Cancel.
#include "tests/support/LobbyInstall.h"
#include "tests/support/hallsim/SimBody.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWaitMs = 30000;
// Window names on X are UTF-8 (narrow literals here are GBK).
const std::string kLoginTitle = reinterpret_cast<const char*>(u8"用户登录");
const std::string kMainTitle = reinterpret_cast<const char*>(u8"游戏大厅");
const std::string kMessageTitle = reinterpret_cast<const char*>(u8"系统提示");

// xdotool on the test's display; its first line of output, empty when it failed.
std::string XdoTool(const std::string& arguments)
{
    // A UTF-8 locale, so that xdotool can read window names that are not Latin-1.
    const std::string command = "LANG=C.UTF-8 timeout 20 xdotool " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        if (std::fgets(line, sizeof line, pipe))
            output = line;
        pclose(pipe);
    }
    output.erase(std::remove(output.begin(), output.end(), '\n'), output.end());
    return output;
}

// A visible window of the process whose name is the title, waited for at most ms.
std::string FindWindow(pid_t pid, const std::string& title, int ms = kWaitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        const std::string id =
            XdoTool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" + title + "$'");
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

class LobbyEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "lobby_e2e_test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }

    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !std::filesystem::exists("/usr/bin/xdotool"))
            GTEST_SKIP() << "no X display";
        std::string error;
        ASSERT_TRUE(m_lobby.Prepare(&error)) << error;
        ASSERT_TRUE(m_lobby.Start());
        m_login = FindWindow(m_lobby.Pid(), kLoginTitle);
        ASSERT_FALSE(m_login.empty()) << m_lobby.Output();
        // The skin's frame pieces give the margins of the login window's content area.
        m_left = QImage(QString::fromStdString(m_lobby.Folder() + "resource/b1.bmp")).width();
        m_top = QImage(QString::fromStdString(m_lobby.Folder() + "resource/a2.bmp")).height();
        ASSERT_TRUE(WaitPainted(m_login));
    }

    QImage Grab(const std::string& window)
    {
        return QGuiApplication::primaryScreen()->grabWindow(static_cast<WId>(std::stoull(window))).toImage();
    }

    // The content area is drawn (its light background shows in the corner).
    bool WaitPainted(const std::string& window)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            const QImage shot = Grab(window);
            if (shot.width() > m_left + 4 && shot.height() > m_top + 4 && qGray(shot.pixel(m_left + 4, m_top + 4)) > 200)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    void TearDown() override
    {
        if (HasFailure()) {
            m_lobby.Keep();
            std::printf("kept for a look: %s\n", m_lobby.Root().c_str());
        }
    }

    // A real click at a point of the login window's content area.
    void ClickInLogin(int x, int y)
    {
        XdoTool("mousemove --sync --window " + m_login + " " + std::to_string(m_left + x) + " " +
                std::to_string(m_top + y) + " click 1");
    }

    void TypeLogin(const std::string& account, const std::string& password)
    {
        XdoTool("windowactivate --sync " + m_login);
        ClickInLogin(160, 62);  // the account box
        XdoTool("type --delay 20 " + account);
        ClickInLogin(160, 98);  // the password box
        XdoTool("type --delay 20 " + password);
    }

    void PressLogin() { ClickInLogin(60, 208); }

    QImage Shot(const std::string& window, const std::string& name)
    {
        std::filesystem::create_directories(SHOTS_DIR);
        const QImage shot = Grab(window);
        EXPECT_FALSE(shot.isNull()) << name;
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SHOTS_DIR) + "/" + name))) << name;
        return shot;
    }

    // Dark pixels in the login window's status line (under the remember box).
    int StatusInk(const QImage& shot) const
    {
        int dark = 0;
        for (int y = m_top + 146; y < m_top + 182 && y < shot.height(); ++y)
            for (int x = m_left + 24; x < m_left + 336 && x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        return dark;
    }

    // Signs in as player1 and returns the main window, painted.
    std::string SignIn()
    {
        TypeLogin("player1", "hall123");
        PressLogin();
        const std::string main = FindWindow(m_lobby.Pid(), kMainTitle);
        if (!main.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // its pages painted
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

    std::string Digest(const char* password)
    {
        return devhall::PasswordDigest(m_lobby.Hall().Deployment(), 1, password);
    }

    LobbyInstall m_lobby{HALL_DIR};
    std::string m_login;
    int m_left = 0, m_top = 0;
};

TEST_F(LobbyEndToEndTest, SignsInAndShowsTheMainWindowThenTheCoinServerHasTheLogin)
{
    Shot(m_login, "login-window.png");
    TypeLogin("player1", "hall123");
    PressLogin();

    const std::string main = FindWindow(m_lobby.Pid(), kMainTitle);
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    EXPECT_TRUE(FindWindow(m_lobby.Pid(), kLoginTitle, 0).empty());

    // The coin server was asked for the account with the signed-in player's ids and digest.
    hallsim::Frame account;
    ASSERT_TRUE(m_lobby.Hall().Coin().Role().WaitFor(28201, kWaitMs, &account));
    hallsim::BodyReader in(account.body);
    EXPECT_EQ(in.I32(), 10001);
    EXPECT_EQ(in.I32(), 1);
    EXPECT_EQ(in.Text(), Digest("hall123"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // its pages painted
    Shot(main, "main-window.png");
}

TEST_F(LobbyEndToEndTest, EnteringARoomOfTheSampleGameOpensItsRoomPage)
{
    const std::string main = SignIn();
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    // The list is filled and painted a moment after the main window shows.
    QPoint button = FirstEnterButton(Grab(main));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (button.x() < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        button = FirstEnterButton(Grab(main));
    }
    ASSERT_GE(button.x(), 0) << "no room button in the game list";
    XdoTool("mousemove --sync --window " + main + " " + std::to_string(button.x() + 6) + " " +
            std::to_string(button.y() + 4) + " click 1");

    // The installed game is up to date, so the room is entered: the game server has the request.
    ASSERT_TRUE(m_lobby.Hall().Game().WaitFor(18004, kWaitMs)) << m_lobby.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the room page shown and painted
    EXPECT_TRUE(FindWindow(m_lobby.Pid(), kMessageTitle, 0).empty()) << "a message box stands in the way";
    Shot(main, "room-page.png");
}

TEST_F(LobbyEndToEndTest, AWrongPasswordShowsWhyAndKeepsTheLoginWindow)
{
    const int before = StatusInk(Grab(m_login));
    TypeLogin("player1", "nothis");
    PressLogin();
    ASSERT_TRUE(m_lobby.Hall().Lobby().Role().WaitFor(25010, kWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the answer reaches the window
    EXPECT_FALSE(FindWindow(m_lobby.Pid(), kLoginTitle, 0).empty());
    EXPECT_TRUE(FindWindow(m_lobby.Pid(), kMainTitle, 0).empty());
    EXPECT_EQ(m_lobby.Hall().Coin().Role().LinkCount(), 0) << "no coin link before a login";
    EXPECT_GT(StatusInk(Shot(m_login, "login-refused.png")), before + 20) << "the failure text is drawn";
}

TEST_F(LobbyEndToEndTest, ASecondLobbyTellsThePlayerThenTheFirstComesForward)
{
    XdoTool("windowminimize --sync " + m_login);
    const pid_t second = m_lobby.StartAnother("second.txt");
    ASSERT_GT(second, 0);
    const std::string box = FindWindow(second, ".*");  // the second lobby shows nothing but its box
    ASSERT_FALSE(box.empty()) << LobbyInstall::Read(m_lobby.Root() + "second.txt");
    XdoTool("windowactivate --sync " + box);
    ASSERT_TRUE(WaitPainted(box));
    Shot(box, "second-lobby.png");
    XdoTool("key --window " + box + " Return");
    int status = -1;
    ASSERT_TRUE(LobbyInstall::WaitExitOf(second, kWaitMs, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The first lobby's login window is shown again and has the focus.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (XdoTool("getactivewindow") != m_login && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(XdoTool("getactivewindow"), m_login);
    EXPECT_EQ(FindWindow(m_lobby.Pid(), kLoginTitle, 0), m_login);
}

TEST_F(LobbyEndToEndTest, CancelEndsTheProgramWithoutAMainWindow)
{
    XdoTool("windowactivate --sync " + m_login);
    ClickInLogin(300, 208);  // Cancel
    ASSERT_TRUE(m_lobby.WaitExit(kWaitMs));
    hallsim::SimLink* link = m_lobby.Hall().Lobby().Role().Latest();
    EXPECT_TRUE(!link || link->CountOf(25010) == 0);
    EXPECT_EQ(m_lobby.Hall().Coin().Role().LinkCount(), 0);
}

}  // namespace
