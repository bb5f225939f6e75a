// The Lobby program on a real X display against the development hall and web site, driven by real
// input: the card dialog opened from the game list and shown at start, both in front of the main
// window, and its shop link without a browser of the system's; the help, customer-care and top-up
// pages in the lobby's web-page dialogs from the game list; the pay page without a browser of the
// system's; and the player's public address, from the site's page, in the login's system facts,
// the enter-room request and the room settings.
#include "tests/support/LobbyDisplayTest.h"
#include "tests/support/PlayerCardView.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using lobbyx::Click;
using lobbyx::ClickForWindow;
using lobbyx::FindWindow;
using lobbyx::Grab;
using lobbyx::kWaitMs;
using lobbyx::VisibleWindows;
using lobbyx::WaitNewWindow;
using lobbyx::WaitShot;
using lobbyx::WaitStill;

std::string Utf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

// The game list's rows are 19 pixels apart; the services follow the match's row: their group,
// then "领取欢乐豆", "充值卡充值", "帮助中心", "客服中心" and "充值中心".
constexpr int kRowHeight = 19;
enum ServiceRow { kCardRow = 3, kHelpRow = 4, kCustomCareRow = 5, kTopUpRow = 6 };

// The face of the game list's "报名" button, the match row's.
bool IsSignUpBlue(const QColor& c)
{
    return c.blue() > 0xC0 && c.red() > 0x18 && c.red() < 0x60 && c.green() > 0x60 && c.green() < 0xB0;
}

// The middle height of the match row's button in a shot of the main window, once the list shows
// it; -1 when it does not. Only the list is looked at: it lies below the player card and no wider,
// and the home page beside it has a band of the same blue across its top.
int MatchRowY(const std::string& main)
{
    const auto find = [](const QImage& shot) {
        for (int y = lobbyx::kPlayerCard.bottom() + 1; y < shot.height(); ++y)
            for (int x = 0, run = 0; x < std::min(lobbyx::kPlayerCard.right(), shot.width()); ++x) {
                run = IsSignUpBlue(shot.pixelColor(x, y)) ? run + 1 : 0;
                if (run == 20)
                    return y + 4;
            }
        return -1;
    };
    return find(WaitShot(main, [&](const QImage& shot) { return find(shot) >= 0; }));
}

// The client windows in the window manager's stacking order, bottom first (decimal ids, as
// xdotool names them).
std::vector<std::string> StackingOrder()
{
    std::vector<std::string> order;
    FILE* pipe = popen("xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null", "r");
    if (!pipe)
        return order;
    char line[8192];
    std::string text;
    while (std::fgets(line, sizeof line, pipe))
        text += line;
    pclose(pipe);
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
        order.push_back(std::to_string(std::strtoull(text.c_str() + at, nullptr, 16)));
    return order;
}

// True once the window lies above the other in the stacking order, waited for at most ms.
bool StackedAbove(const std::string& window, const std::string& other, int ms = kWaitMs)
{
    return WaitUntil(
        [&] {
            const std::vector<std::string> order = StackingOrder();
            const auto top = std::find(order.begin(), order.end(), window);
            const auto below = std::find(order.begin(), order.end(), other);
            return top != order.end() && below != order.end() && top > below;
        },
        ms);
}

// The page in a web-page dialog once its blue title band is drawn below the dialog's caption.
QImage WaitPage(const std::string& dialog)
{
    const auto drawn = [](const QImage& shot) {
        int blue = 0;
        for (int x = 10; x + 10 < shot.width() && shot.height() > 60; ++x) {
            const QColor c = shot.pixelColor(x, 60);
            blue += c.blue() > c.red() + 60;
        }
        return blue > shot.width() / 2;
    };
    WaitShot(dialog, drawn);
    return WaitStill(dialog);
}

// The system's opener the lobby hands web addresses to, or empty on a machine without one, as a
// fresh one is.
std::string SystemBrowser()
{
    return std::system("command -v xdg-open >/dev/null 2>&1") == 0 ? "xdg-open" : "";
}

// The top left corner of the picture's first face (a quarter of its width) in the shot, or (-1, -1).
QPoint FindFace(const QImage& shot, const QImage& picture)
{
    const QImage face = picture.copy(0, 0, picture.width() / 4, picture.height()).convertToFormat(QImage::Format_RGB32);
    const QImage where = shot.convertToFormat(QImage::Format_RGB32);
    const int cx = face.width() / 2, cy = face.height() / 2;
    for (int y = 0; y + face.height() <= where.height(); ++y)
        for (int x = 0; x + face.width() <= where.width(); ++x) {
            if (where.pixel(x + cx, y + cy) != face.pixel(cx, cy))
                continue;
            bool same = true;
            for (int fy = 0; fy < face.height() && same; ++fy)
                for (int fx = 0; fx < face.width() && same; ++fx)
                    same = where.pixel(x + fx, y + fy) == face.pixel(fx, fy);
            if (same)
                return {x, y};
        }
    return {-1, -1};
}

class ServicesEndToEndTest : public LobbyDisplayTest {
protected:
    ServicesEndToEndTest() : LobbyDisplayTest({&m_lobby}, SHOTS_ROOT "/services") { m_lobby.WithSite(); }

    std::string SignIn()
    {
        const std::string main = Driver().SignIn("player1", "hall123");
        EXPECT_FALSE(main.empty()) << m_lobby.Output();
        return main;
    }
    // A click on the service's row of the game list (found below the match's row, once).
    void ClickRow(const std::string& main, int row)
    {
        if (m_matchRow < 0)
            m_matchRow = MatchRowY(main);
        ASSERT_GE(m_matchRow, 0) << "no match row in the game list";
        lobbyx::Activate(main);
        Click(main, 100, m_matchRow + row * kRowHeight);
    }
    // Closes a web-page dialog with its close button (the skin's "sys-dcls.bmp" at its top right).
    void CloseWebDialog(const std::string& dialog, const std::string& title)
    {
        const QImage button(QString::fromStdString(m_lobby.Folder() + "resource/sys-dcls.bmp"));
        Click(dialog, Grab(dialog).width() - button.width() / 8, button.height() / 2);
        EXPECT_TRUE(lobbyx::WaitWindowGone(m_lobby.Pid(), title)) << "the dialog stays";
    }
    // True once the site has served the path this many times.
    bool Served(const std::string& path, size_t times = 1)
    {
        return WaitUntil([&] {
            const std::string log = m_lobby.SiteLog();
            size_t count = 0;
            for (size_t at = log.find("GET " + path + " "); at != std::string::npos;
                 at = log.find("GET " + path + " ", at + 1))
                ++count;
            return count >= times;
        });
    }

    LobbyInstall m_lobby{HALL_DIR};
    int m_matchRow = -1;
};

TEST_F(ServicesEndToEndTest, TheCardDialogOpensInFrontOfTheMainWindowFromTheGameList)
{
    const std::string main = SignIn();
    ASSERT_FALSE(main.empty());
    const std::set<std::string> before = VisibleWindows(m_lobby.Pid());
    ASSERT_NO_FATAL_FAILURE(ClickRow(main, kCardRow));
    const std::string card = WaitNewWindow(m_lobby.Pid(), before);
    ASSERT_FALSE(card.empty()) << "no card dialog";
    EXPECT_TRUE(StackedAbove(card, main)) << "the card dialog is behind the main window";
    WaitStill(card);
    SaveScreen("card-from-game-list.png");
    // The site's card page sends the player to this entry.
    std::ifstream page(DevSite::SourceDir(HALL_DIR "/..") + "/dist/site/card.html");
    std::stringstream text;
    text << page.rdbuf();
    EXPECT_NE(text.str().find(Utf8(u8"“大厅服务”中点“充值卡充值”")), std::string::npos);
}

// The card dialog's "没有充值卡？" link (at (300, 38) in the dialog) on a machine without a browser
// of its own shows the site's card page in the lobby's web-page dialog, in front of the card dialog.
TEST_F(ServicesEndToEndTest, TheCardDialogsLinkWithoutABrowserShowsTheCardPageInTheWebPageDialog)
{
    const std::string browser = SystemBrowser();
    if (!browser.empty())
        GTEST_SKIP() << "this machine has a browser: " << browser;
    const std::string main = SignIn();
    ASSERT_FALSE(main.empty());
    const std::set<std::string> before = VisibleWindows(m_lobby.Pid());
    ASSERT_NO_FATAL_FAILURE(ClickRow(main, kCardRow));
    const std::string card = WaitNewWindow(m_lobby.Pid(), before);
    ASSERT_FALSE(card.empty()) << "no card dialog";
    WaitStill(card);
    lobbyx::Activate(card);
    const std::string title = Utf8(u8"充值中心");
    const std::string dialog = ClickForWindow(m_lobby.Pid(), card, 300 + 20, 38 + 7, title);
    if (dialog.empty())
        SaveScreen("no-card-shop-dialog.png");
    ASSERT_FALSE(dialog.empty()) << "no web-page dialog";
    EXPECT_TRUE(StackedAbove(dialog, card)) << "the dialog is behind the card dialog";
    EXPECT_TRUE(Served("/card.html"));
    WaitPage(dialog);
    SaveScreen("card-shop-dialog.png");
    CloseWebDialog(dialog, title);
}

// The card dialog shown at start ("show" 0 in config/NoviceCard.ini) comes in front of the main
// window, which shows after it.
class CardAtStartEndToEndTest : public ServicesEndToEndTest {
protected:
    void SetUpLobbies() override
    {
        std::ofstream(m_lobby.Folder() + "config/NoviceCard.ini") << "[autoshow]\nshow=0\n";
        ServicesEndToEndTest::SetUpLobbies();
    }
};

TEST_F(CardAtStartEndToEndTest, TheCardDialogShownAtStartIsInFrontOfTheMainWindow)
{
    const std::string main = SignIn();
    ASSERT_FALSE(main.empty());
    std::string card;
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& window : VisibleWindows(m_lobby.Pid()))
            if (window != main && window != Driver().Login())
                card = window;
        return !card.empty();
    })) << "no card dialog";
    EXPECT_TRUE(StackedAbove(card, main)) << "the card dialog is behind the main window";
    WaitStill(card);
    SaveScreen("card-at-start.png");
}

TEST_F(ServicesEndToEndTest, HelpCustomerCareAndTopUpOpenInWebPageDialogsFromTheGameList)
{
    const std::string main = SignIn();
    ASSERT_FALSE(main.empty());
    const struct {
        int row;
        std::string title;
        const char* page;
        const char* shot;
    } services[] = {{kHelpRow, Utf8(u8"帮助中心"), "/help.html", "help-dialog.png"},
                    {kCustomCareRow, Utf8(u8"客服中心"), "/service.html", "customer-care-dialog.png"},
                    {kTopUpRow, Utf8(u8"充值中心"), "/coin.html", "top-up-dialog.png"}};
    for (const auto& service : services) {
        SCOPED_TRACE(service.title);
        ASSERT_NO_FATAL_FAILURE(ClickRow(main, service.row));
        const std::string dialog = FindWindow(m_lobby.Pid(), service.title);
        if (dialog.empty())
            SaveScreen(std::string("no-") + service.shot);
        ASSERT_FALSE(dialog.empty()) << "no web-page dialog";
        EXPECT_TRUE(StackedAbove(dialog, main)) << "the dialog is behind the main window";
        EXPECT_TRUE(Served(service.page)) << "the page was not asked for";
        // The whole screen: a shot of the window alone misses its close button once the page draws.
        WaitPage(dialog);
        SaveScreen(service.shot);
        CloseWebDialog(dialog, service.title);
    }
}

// The "充值" button of a machine without a browser of its own (as a fresh one is) shows the pay
// page in the lobby's web-page dialog.
TEST_F(ServicesEndToEndTest, ChargeWithoutABrowserShowsThePayPageInTheWebPageDialog)
{
    const std::string browser = SystemBrowser();
    if (!browser.empty())
        GTEST_SKIP() << "this machine has a browser: " << browser;
    const std::string main = SignIn();
    ASSERT_FALSE(main.empty());
    // The charge button is the rightmost of the four at the top right, 50 pixels in.
    const QImage charge(QString::fromStdString(m_lobby.Folder() + "resource/fc-charge.bmp"));
    lobbyx::Activate(main);
    const std::string title = Utf8(u8"充值中心");
    const std::string dialog = ClickForWindow(m_lobby.Pid(), main, Grab(main).width() - 50 - charge.width() / 8,
                                              28 + charge.height() / 2, title);
    ASSERT_FALSE(dialog.empty()) << "no web-page dialog";
    EXPECT_TRUE(StackedAbove(dialog, main)) << "the dialog is behind the main window";
    EXPECT_TRUE(Served("/pay.html"));
    WaitPage(dialog);
    SaveScreen("pay-dialog.png");
    CloseWebDialog(dialog, title);
}

// The site's public-address page gives the player's address: the system facts the lobby sends
// after the login (25005) and the enter-room request (18004) carry it, and the room settings show it.
TEST_F(ServicesEndToEndTest, ThePublicAddressReachesTheHallAndTheRoomSettings)
{
    const std::string main = SignIn();
    ASSERT_FALSE(main.empty());
    hallsim::Frame facts;
    ASSERT_TRUE(m_lobby.Hall().Lobby().Role().WaitFor(25005, kWaitMs, &facts));
    hallsim::BodyReader in(facts.body);
    for (int i = 0; i < 2; ++i)
        in.I32();  // numberid, areaid
    for (int i = 0; i < 5; ++i)
        in.U16();  // memory and screen
    in.Text();  // the processor
    in.I32();
    in.I32();
    in.U8();
    in.Text();  // the MAC address
    EXPECT_EQ(in.Text(), "127.0.0.1") << "the public address in the system facts";

    EnterRoom(main, 1);
    hallsim::Frame enter;
    ASSERT_TRUE(m_lobby.Hall().Game().WaitFor(18004, kWaitMs, &enter));
    hallsim::BodyReader request(enter.body);
    for (int i = 0; i < 3; ++i)
        request.I32();  // matchid, numberid, areaid
    request.Text();  // the digest
    EXPECT_EQ(request.Text(), "127.0.0.1") << "the public address in the enter-room request";

    const QImage room = WaitStill(main);
    const QPoint option = FindFace(
        room, QImage(QString::fromStdString(m_lobby.Folder() + "resource/Room/btn_roomoption.bmp")));
    ASSERT_GE(option.x(), 0) << "no room settings button";
    const std::string settings = ClickForWindow(m_lobby.Pid(), main, option.x() + 5, option.y() + 5,
                                                Utf8(u8"房间设置"));
    ASSERT_FALSE(settings.empty()) << "no room settings";
    EXPECT_TRUE(Served("/ip.html", 2)) << "the room settings did not look the address up";
    Save(WaitStill(settings), "room-settings-address.png");
}

}  // namespace
