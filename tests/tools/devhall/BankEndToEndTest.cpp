// The Lobby program on a real X display against the development hall, driven by real input: beans
// taken out of the bank, beans given to the second sample account after its nickname was looked
// up, and the match signed up for from the game list and withdrawn from.
#include "tests/support/LobbyDisplayTest.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace banke2e {

using lobbyx::Activate;
using lobbyx::Click;
using lobbyx::ClickAt;
using lobbyx::ClickForWindow;
using lobbyx::ClickUntil;
using lobbyx::FindWindow;
using lobbyx::Grab;
using lobbyx::kWaitMs;
using lobbyx::MoveTo;
using lobbyx::WaitForFocus;
using lobbyx::WaitShot;
using lobbyx::WaitStill;
using lobbyx::WaitWindowGone;
using lobbyx::XdoTool;

const std::string kBankTitle = reinterpret_cast<const char*>(u8"银行（初始密码为580247）");
const std::string kWelfareTitle = reinterpret_cast<const char*>(u8"领取欢乐豆");
// The middle of the welfare dialog's close box: 20 x 20, 5 pixels in from the right of its 400.
const QPoint kWelfareClose(400 - 5 - 10, 10);

// The bank's content starts at (3, 30) (skin 1); its pages 2 pixels below the 28-pixel tabs.
constexpr int kPageLeft = 3, kPageTop = 30 + 28 + 2;
// The main window's head (caption, advert and function buttons) ends at y 110.
constexpr int kBelowHead = 110;

bool IsOrange(const QColor& c)
{
    return c.red() > 0xE0 && c.green() > 0x70 && c.green() < 0xC0 && c.blue() < 0x60;
}
// The face of the game list's "报名" button (its group titles are a darker blue).
bool IsBlue(const QColor& c)
{
    return c.blue() > 0xC0 && c.red() > 0x18 && c.red() < 0x60 && c.green() > 0x60 && c.green() < 0xB0;
}

// The right end of the orange text on the transfer page's recipient line, from (157, 80) to
// (317, 103) of the page; -1 when the line is empty.
int LineRight(const QImage& shot)
{
    for (int x = std::min(shot.width(), kPageLeft + 317) - 1; x >= kPageLeft + 157; --x)
        for (int y = kPageTop + 80; y < std::min(shot.height(), kPageTop + 103); ++y) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 0xC0 && c.green() < 0xA0 && c.blue() < 0x80)
                return x;
        }
    return -1;
}

// The first pixel of a run of 20 in the colour below the main window's head, scanning rows top
// down within the columns; (-1, -1) when there is none.
QPoint FindRun(const QImage& shot, int fromX, int toX, bool (*colour)(const QColor&))
{
    for (int y = kBelowHead; y < shot.height(); ++y)
        for (int x = fromX, run = 0; x < std::min(toX, shot.width()); ++x) {
            run = colour(shot.pixelColor(x, y)) ? run + 1 : 0;
            if (run == 20)
                return {x - 10, y};
        }
    return {-1, -1};
}

// The run once two shots in a row show it at one place: a window that has just come up may still
// be laying out what it shows, and a click where the button was drawn first could miss it.
QPoint WaitForRun(const std::string& window, int fromX, int toX, bool (*colour)(const QColor&))
{
    QPoint last(-1, -1);
    const QImage shot = lobbyx::WaitShot(window, [&](const QImage& shot) {
        const QPoint at = FindRun(shot, fromX, toX, colour);
        const bool settled = at.x() >= 0 && at == last;
        last = at;
        return settled;
    });
    return FindRun(shot, fromX, toX, colour);
}

// The code the welfare dialog's picture shows when it was made in the second: the picture seeds
// the C library's generator with the second and draws the code first (this process's generator
// is the same library's).
std::string VerifyCode(time_t second)
{
    std::srand(static_cast<unsigned>(second));
    char code[8];
    std::snprintf(code, sizeof code, "%04d", std::rand() % 10000);
    return code;
}

class BankEndToEndTest : public LobbyDisplayTest {
protected:
    BankEndToEndTest() : LobbyDisplayTest({&m_lobby}, SHOTS_ROOT "/dialogs") {}

    static void Type(const std::string& text) { XdoTool("type --delay 30 '" + text + "'"); }
    // A box of a bank page, by its place on the page: its text replaced by the typed one, once the
    // window has the focus and the click on the box has reached it.
    static bool TypeInPage(const std::string& bank, int x, int y, const std::string& text)
    {
        Activate(bank);
        if (!WaitForFocus(bank) || !ClickAt(bank, kPageLeft + x + 20, kPageTop + y + 8))
            return false;
        XdoTool("key --delay 30 ctrl+a BackSpace");
        Type(text);
        return true;
    }
    static void PressPageOk(const std::string& bank) { Click(bank, kPageLeft + 140 + 45, kPageTop + 195 + 14); }

    devhall::Account Account(const char* name)
    {
        return m_lobby.Hall().Accounts().Find(name).value_or(devhall::Account());
    }

    LobbyInstall m_lobby{HALL_DIR};
};

TEST_F(BankEndToEndTest, TakesBeansOutOfTheBankAndGivesSomeToTheSecondAccount)
{
    const std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    // The bank button is the second of the four at the top right (charge, mall, bank from the right).
    int right = 50;
    for (const char* picture : {"fc-charge.bmp", "fc-mall.bmp"})
        right += QImage(QString::fromStdString(m_lobby.Folder() + "resource/" + picture)).width() / 4 + 5;
    const QImage button(QString::fromStdString(m_lobby.Folder() + "resource/fc-bank.bmp"));
    const std::string bank = ClickForWindow(m_lobby.Pid(), main, Grab(main).width() - right - button.width() / 8,
                                            28 + button.height() / 2, kBankTitle);
    ASSERT_FALSE(bank.empty()) << m_lobby.Output();
    ASSERT_TRUE(Heard(m_lobby.Hall().Lobby().Role(), 25040));  // the bank's state, and the limits
    WaitStill(bank);

    // Withdraw: 1000 beans with the bank password (the initial one the bank names until one is set).
    ASSERT_TRUE(TypeInPage(bank, 157, 78, "1000"));
    ASSERT_TRUE(TypeInPage(bank, 157, 106, devhall::kInitialBankPassword));
    Shot(bank, "bank-withdraw-filled.png");
    PressPageOk(bank);
    ASSERT_TRUE(Heard(m_lobby.Hall().Lobby().Role(), 25090)) << m_lobby.Output();
    ASSERT_TRUE(ConfirmMessage("bank-withdraw-done.png")) << m_lobby.Output();
    EXPECT_EQ(Account("player1").coin3, 21000);
    EXPECT_EQ(Account("player1").bankcoin3, 49000);
    Shot(bank, "bank-withdraw-after.png");

    // Transfer: the third tab (tabs are as wide as their titles); the second account's nickname
    // shows 5 seconds after both ids match, on the line below them.
    const QImage withdrawPage = WaitStill(bank);
    ClickUntil(bank, 121, 47, [&] { return Grab(bank) != withdrawPage; });
    ASSERT_TRUE(TypeInPage(bank, 157, 14, "10002"));
    ASSERT_TRUE(TypeInPage(bank, 157, 44, "10002"));
    ASSERT_TRUE(Heard(m_lobby.Hall().Lobby().Role(), 25182)) << m_lobby.Output();
    // The line's long texts ("正在为您查询获赠人的昵称...") give way to the three characters of "棋手二".
    const auto nicknameShown = [](const QImage& shot) {
        const int right = LineRight(shot);
        return right >= 0 && right < kPageLeft + 157 + 60;
    };
    EXPECT_TRUE(nicknameShown(WaitShot(bank, nicknameShown))) << "the nickname is shown";
    ASSERT_TRUE(TypeInPage(bank, 157, 110, "5000"));
    ASSERT_TRUE(TypeInPage(bank, 157, 142, devhall::kInitialBankPassword));
    Shot(bank, "bank-transfer-filled.png");
    PressPageOk(bank);
    ASSERT_TRUE(Heard(m_lobby.Hall().Lobby().Role(), 25181)) << m_lobby.Output();
    ASSERT_TRUE(ConfirmMessage("bank-transfer-done.png")) << m_lobby.Output();
    EXPECT_EQ(Account("player1").bankcoin3, 44000);
    EXPECT_EQ(Account("player2").bankcoin3, 15000);
}

TEST_F(BankEndToEndTest, SignsUpForTheMatchFromTheGameListAndWithdraws)
{
    const std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    // The match row's blue "报名" button in the game list opens the match page, once the lobby knows
    // which match the row stands for: the game list leaves it out, and the match server's state of it
    // (which the lobby logs) names it some time after the sign-in. A click before that opens nothing.
    const std::string known = "CGameList::UpdateMatch itemid=201, matchid=2001";
    ASSERT_TRUE(WaitUntil([&] { return m_lobby.Output().find(known) != std::string::npos; })) << m_lobby.Output();
    const QPoint listButton = WaitForRun(main, 0, 400, IsBlue);
    ASSERT_GE(listButton.x(), 0) << "no sign-up button in the game list";
    ClickUntil(main, listButton.x(), listButton.y() + 4,
               [&] { return FindRun(Grab(main), 400, 100000, IsOrange).x() >= 0; });
    if (WaitForRun(main, 400, 100000, IsOrange).x() < 0) {
        SaveScreen("no-match-page.png");
        FAIL() << "no match page (the screen: no-match-page.png)";
    }
    const QImage page = WaitStill(main);  // the progress bar slid to its place
    Save(page, "match-page.png");
    // The page's orange sign-up button, right of its orange pointer: the rightmost orange.
    QPoint pageButton(-1, -1);
    for (int x = page.width() - 1; x >= 400 && pageButton.x() < 0; --x)
        for (int y = kBelowHead; y < page.height(); ++y)
            if (IsOrange(page.pixelColor(x, y))) {
                pageButton = {x - 40, y};
                break;
            }
    Click(main, pageButton.x(), pageButton.y());
    hallsim::Frame request;
    ASSERT_TRUE(Heard(m_lobby.Hall().Match(), 18102, &request)) << m_lobby.Output();
    hallsim::BodyReader in(request.body);
    EXPECT_EQ(in.I32(), 2001);
    EXPECT_EQ(in.I32(), 1);
    ASSERT_TRUE(ConfirmMessage("match-signed-up.png")) << m_lobby.Output();

    // The row's button now says "已报"; it opens the page again, where the same place withdraws.
    const QPoint signedUp = WaitForRun(main, 0, 400, IsOrange);
    ASSERT_GE(signedUp.x(), 0) << "the row does not show the sign-up";
    // The page's button is now the blue "退出比赛" (its face right of the text).
    ClickUntil(main, signedUp.x(), signedUp.y() + 4, [&] {
        const QColor face = Grab(main).pixelColor(pageButton.x() + 30, pageButton.y() + 12);
        return face.blue() > face.red() + 60;
    });
    Shot(main, "match-page-signed-up.png");
    Click(main, pageButton.x(), pageButton.y());
    ASSERT_TRUE(ConfirmMessage("match-withdraw-question.png")) << m_lobby.Output();
    ASSERT_TRUE(Heard(m_lobby.Hall().Match(), 18102, &request, 1)) << m_lobby.Output();
    hallsim::BodyReader withdrawal(request.body);
    EXPECT_EQ(withdrawal.I32(), 2001);
    EXPECT_EQ(withdrawal.I32(), 0);
    EXPECT_TRUE(ConfirmMessage("match-withdrawn.png")) << m_lobby.Output();
}

TEST_F(BankEndToEndTest, ClaimsTheFreeBeansWithTheCodeItsPictureShows)
{
    std::string main = Driver().SignIn("player1", "hall123");
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    // "领取欢乐豆" is the row two below the match's, whose button is the game list's blue one.
    QPoint matchButton = WaitForRun(main, 0, 400, IsBlue);
    ASSERT_GE(matchButton.x(), 0) << "no match row in the game list";
    // The dialog draws its code from the second it is made in, between the click and its showing
    // (the click starts just after a second begins). On a busy machine that may be one of several
    // seconds: each is tried in turn, and a refused code ("验证码不正确") is tried again from a lobby
    // started anew, as the lobby makes the dialog once and keeps it, code and all (closing only
    // hides it, and it takes no Escape).
    const int32_t beans = Account("player1").coin3;
    std::string welfare;
    bool claimed = false;
    for (int attempt = 0; attempt < 8 && !claimed; ++attempt) {
        if (attempt > 0) {
            m_lobby.Stop();
            ASSERT_TRUE(m_lobby.Start());
            ASSERT_TRUE(Driver().WaitLogin()) << m_lobby.Output();
            main = Driver().SignIn("player1", "hall123");
            ASSERT_FALSE(main.empty()) << m_lobby.Output();
            matchButton = WaitForRun(main, 0, 400, IsBlue);
            ASSERT_GE(matchButton.x(), 0) << "no match row in the game list";
        }
        Activate(main);
        ASSERT_TRUE(MoveTo(main, 100, matchButton.y() + 4 + 2 * 19)) << "the pointer did not move";
        const time_t now = std::time(nullptr);
        while (std::time(nullptr) == now)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const time_t clicked = std::time(nullptr);
        XdoTool("click 1");
        welfare = FindWindow(m_lobby.Pid(), kWelfareTitle, kWaitMs, 20);
        ASSERT_FALSE(welfare.empty()) << m_lobby.Output();
        const time_t shown = std::time(nullptr);
        const time_t made = clicked + attempt % (shown - clicked + 1);
        ASSERT_TRUE(WaitForFocus(welfare));  // keys go to its code box, which has the focus
        Type(VerifyCode(made));
        Shot(welfare, "welfare-filled.png");
        XdoTool("key Return");  // claims
        // The hall pays the claim, or the dialog's box refuses the code (the claim's own box comes
        // only after the hall has paid).
        const auto paid = [&] { return Account("player1").coin3 != beans; };
        bool refused = false;
        ASSERT_TRUE(WaitUntil([&] {
            claimed = paid();
            refused = !claimed && !FindWindow(m_lobby.Pid(), lobbyx::kMessageTitle, 0, 20).empty() &&
                !(claimed = paid());
            return claimed || refused;
        })) << m_lobby.Output();
    }
    ASSERT_TRUE(claimed) << "no code of the seconds between a click and its dialog was taken";
    ASSERT_TRUE(ConfirmMessage("welfare-done.png")) << m_lobby.Output();
    EXPECT_EQ(Account("player1").coin3, 23000);
    EXPECT_TRUE(WaitWindowGone(m_lobby.Pid(), kWelfareTitle)) << "the dialog hides with its box";
}

}  // namespace banke2e
