// The Lobby program on a real X display against the development hall, driven by real input: a new
// account registered, signed in, its login password changed in the user centre and signed in with
// again; no file the programs wrote holds a password, its digest or the identity number.
#include "tests/fixtures/LobbyDisplayTest.h"
#include "tests/support/XKeymap.h"
#include "tools/hallsim/SimBody.h"

#include <QRect>

#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

namespace {

using namespace lobbyx;

// Window names and typed texts on X are UTF-8 (narrow literals here are GBK).
std::string Utf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}
const std::string kRegisterTitle = Utf8(u8"新用户注册");
const std::string kUserCentreTitle = Utf8(u8"个人中心");
constexpr char kAccount[] = "newbie01";
constexpr char kPassword[] = "first123";
constexpr char kNewPassword[] = "second12";
constexpr char kIdNumber[] = "11010519491231002X";
const std::string kLegalName = Utf8(u8"张三");

// The code the registration dialog's picture shows when it was made in the second: the picture
// seeds the C library's generator with the second, the dialog draws its two avatar numbers, then
// the code (this process's generator is the same library's).
std::string VerifyCode(time_t second)
{
    std::srand(static_cast<unsigned>(second));
    std::rand();
    std::rand();
    char code[8];
    std::snprintf(code, sizeof code, "%04d", std::rand() % 10000);
    return code;
}

class AccountEndToEndTest : public LobbyDisplayTest {
protected:
    AccountEndToEndTest() : LobbyDisplayTest({&m_lobby}, SHOTS_ROOT "/dialogs") {}

    // The test starts the lobby itself, twice.
    void SetUpLobbies() override
    {
        m_left = QImage(QString::fromStdString(m_lobby.Folder() + "resource/b1.bmp")).width();
        m_top = QImage(QString::fromStdString(m_lobby.Folder() + "resource/a2.bmp")).height();
        ASSERT_TRUE(BindKeysFor({kLegalName})) << "no spare keys for the Chinese text";
    }

    // The login window, drawn, once its script has connected to the hall's lobby server.
    std::string StartLobby()
    {
        const int links = m_lobby.Hall().Lobby().Role().LinkCount();
        if (!m_lobby.Start())
            return {};
        LobbyDriver driver(m_lobby);
        if (!driver.WaitLogin() || !WaitUntil([&] { return m_lobby.Hall().Lobby().Role().LinkCount() > links; }))
            return {};
        return driver.Login();
    }

    // Keys go to the window that has the input focus: each waits for it to be the window's.
    static void Type(const std::string& window, const std::string& text)
    {
        ASSERT_TRUE(WaitForFocus(window)) << "the window " << window << " never got the focus";
        XdoTool("type --delay 30 '" + text + "'");
    }
    static void Key(const std::string& window, const std::string& keys)
    {
        ASSERT_TRUE(WaitForFocus(window)) << "the window " << window << " never got the focus";
        XdoTool("key --delay 30 " + keys);
    }
    static void ClickAndType(const std::string& window, int x, int y, const std::string& text)
    {
        ASSERT_TRUE(ClickAt(window, x, y));
        Type(window, text);
    }

    void SignIn(const std::string& login, const std::string& password, const std::string& account = kAccount)
    {
        Activate(login);
        ClickAndType(login, m_left + 160, m_top + 62, account);
        ASSERT_TRUE(ClickAt(login, m_left + 160, m_top + 98));
        Key(login, "ctrl+a BackSpace");
        Type(login, password);
        ASSERT_TRUE(ClickAt(login, m_left + 60, m_top + 208));
    }

    // Registers the account through the form, as a person would: filled in its tab order from the
    // account box (which has the focus) and sent with Enter, or byMouse: the boxes under the tips
    // clicked while the tips show and the register button clicked. True once the hall has the
    // request and its answer is shown.
    //
    // The form draws its code from the second it was made in, between the click and the form
    // showing. When these fall in different seconds the code is one of several: a form that refuses
    // the one typed is closed and asked for again.
    bool Register(const std::string& login, bool byMouse = false)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            // Everything but the click itself is done before the second begins.
            Activate(login);
            if (!MoveTo(login, m_left + 140, m_top + 208)) {  // 注册
                ADD_FAILURE() << "the pointer did not move to the register button";
                return false;
            }
            const time_t now = std::time(nullptr);
            while (std::time(nullptr) == now)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const time_t clicked = std::time(nullptr);
            XdoTool("click 1");
            const std::string form = FindWindow(m_lobby.Pid(), kRegisterTitle, kWaitMs, 20);
            if (form.empty()) {
                SaveScreen("no-registration-form.png");
                ADD_FAILURE() << "no registration form (the screen: no-registration-form.png)\n" << m_lobby.Output();
                return false;
            }
            const time_t shown = std::time(nullptr);
            // A form that came in a later second is asked for again a few times before a code is guessed.
            if (shown != clicked && attempt < 6) {
                if (!Close(form))
                    return false;
                continue;
            }
            const std::string code = VerifyCode(clicked + attempt % (shown - clicked + 1));
            if (byMouse)
                FillByMouse(form, code);
            else
                Fill(form, code);
            if (HasFailure())
                return false;
            Shot(form, byMouse ? "register-filled-by-mouse.png" : "register-filled.png");
            if (byMouse) {
                // The register button (立即注册, id 1: IDOK's), 135 pixels from the left and 25 from the bottom.
                const QImage button(QString::fromStdString(m_lobby.Folder() + "resource/Register/regbutton.bmp"));
                if (!ClickAt(form, 135 + button.width() / 8, Grab(form).height() - 25 - button.height() / 2)) {
                    ADD_FAILURE() << "the register button was not clicked";
                    return false;
                }
            } else {
                Key(form, "Return");  // presses the register button
            }
            const std::string box = FindWindow(m_lobby.Pid(), kMessageTitle);
            if (box.empty()) {
                ADD_FAILURE() << "the form showed no message\n" << m_lobby.Output();
                return false;
            }
            // The hall's answer comes after the request; a check of the form's own shows at once.
            if (m_lobby.Hall().Lobby().Role().Latest()->CountOf(25050) > 0)
                return ConfirmMessage("register-done.png");
            if (!ConfirmMessage("register-refused.png"))
                return false;
            if (shown == clicked) {
                ADD_FAILURE() << "the form refused what was typed (see register-refused.png)";
                return false;
            }
            std::printf("the form refused the code of one of the %d seconds it may have been made in: asked again\n",
                        static_cast<int>(shown - clicked + 1));
            if (!Close(form))
                return false;
        }
        ADD_FAILURE() << "the form was never made in the second of its click";
        return false;
    }

    bool Close(const std::string& form)
    {
        Activate(form);
        Key(form, "Escape");
        if (WaitWindowGone(m_lobby.Pid(), kRegisterTitle))
            return true;
        ADD_FAILURE() << "the form did not close";
        return false;
    }

    // The form keeps the focus while it is filled: it is checked once.
    void Fill(const std::string& form, const std::string& code)
    {
        ASSERT_TRUE(WaitForFocus(form)) << "the form never got the focus";
        auto type = [](const std::string& text) { XdoTool("type --delay 30 '" + text + "'"); };
        auto key = [](const std::string& keys) { XdoTool("key --delay 30 " + keys); };
        type(kAccount);
        for (const std::string& text : {std::string("Newbie01"), std::string(kPassword), std::string(kPassword)}) {
            key("Tab");
            type(text);
        }
        key("Tab Down Down Down Tab");  // the question box: question 3
        type("answer3");
        key("Tab Right Tab Tab");  // the gender group: 男; past the referrer box
        type(kLegalName);
        key("Tab");
        type(kIdNumber);
        key("Tab");
        type(code);
    }

    // The main window once its pages are drawn, after a click on the login button; empty when none came.
    std::string WaitMainWindow()
    {
        const std::string main = FindWindow(m_lobby.Pid(), kMainTitle);
        if (!main.empty())
            WaitShot(main, [](const QImage& shot) { return LobbyDriver::FirstEnterButton(shot).x() >= 0; });
        return main;
    }

    // The user centre from the function bar, its button the leftmost of four at the top right;
    // its window once drawn, or empty.
    std::string OpenUserCentre(const std::string& main)
    {
        int barWidth = 50 + 3 * 5;
        for (const char* picture : {"fc-charge.bmp", "fc-mall.bmp", "fc-bank.bmp"})
            barWidth += QImage(QString::fromStdString(m_lobby.Folder() + "resource/" + picture)).width() / 4;
        const QImage me(QString::fromStdString(m_lobby.Folder() + "resource/fc-me.bmp"));
        const int mainWidth = Grab(main).width();
        Activate(main);
        if (!ClickAt(main, mainWidth - barWidth - me.width() / 8, 28 + me.height() / 2))
            return {};
        const std::string centre = FindWindow(m_lobby.Pid(), kUserCentreTitle);
        if (!centre.empty())
            WaitStill(centre);
        return centre;
    }

    // On the centre's third tab, "修改密码", the page's three boxes filled and its button clicked.
    void ChangePassword(const std::string& centre, const std::string& current, const std::string& next,
                        const std::string& shot = {})
    {
        Activate(centre);
        ASSERT_TRUE(WaitForFocus(centre));
        ASSERT_TRUE(ClickAt(centre, 3 + 6 + 2 * 70 + 34, 30 + 18));
        ClickAndType(centre, 183, 148, current);
        Key(centre, "Tab");
        Type(centre, next);
        Key(centre, "Tab");
        Type(centre, next);
        if (!shot.empty())
            Shot(centre, shot);
        ASSERT_TRUE(ClickAt(centre, 3 + 155 + 45, 62 + 287 + 14));
    }

    // The index-th 25080 the hall got is a login-password change from the one password to the other.
    void ExpectPasswordChange(int index, const std::string& from, const std::string& to)
    {
        const std::vector<uint8_t> body = Received(25080, index);
        hallsim::BodyReader in(body);
        in.I32();
        in.I32();
        EXPECT_EQ(in.I32(), 0) << "the login password's kind";
        EXPECT_EQ(in.Text(), Digest(from.c_str())) << "the old password box";
        EXPECT_EQ(in.Text(), Digest(to.c_str())) << "the new password boxes";
    }

    // The screen rectangle of a window (xdotool's geometry); empty when it has none.
    static QRect Geometry(const std::string& window)
    {
        std::vector<std::string> lines;
        RunXdotool("getwindowgeometry --shell " + window, 20, &lines);
        std::map<std::string, int> values;
        for (const std::string& line : lines)
            if (const size_t equals = line.find('='); equals != std::string::npos)
                values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
    }

    // Rests the pointer on a box of the form until its tip shows; the tip's screen rectangle.
    QRect RestOnForTip(const std::string& form, QPoint box)
    {
        const std::set<std::string> before = VisibleWindows(m_lobby.Pid());
        EXPECT_TRUE(MoveTo(form, box.x(), box.y()));
        const std::string tip = WaitNewWindow(m_lobby.Pid(), before);
        EXPECT_FALSE(tip.empty()) << "no tip over the box at " << box.x() << ", " << box.y();
        return tip.empty() ? QRect() : Geometry(tip);
    }

    // A real click on a box of the form (its client rectangle) at a point the tip covers: the
    // click is meant for the box, whatever shows over it.
    void ClickUnderTip(const std::string& form, const QRect& tip, const QRect& box)
    {
        const QRect onScreen = box.translated(Geometry(form).topLeft()).intersected(tip);
        ASSERT_FALSE(onScreen.isEmpty()) << "the tip does not cover the box";
        const QPoint at = onScreen.center() - Geometry(form).topLeft();
        ASSERT_TRUE(ClickAt(form, at.x(), at.y()));
    }

    // The form filled as in Fill, but the nickname and the confirmation boxes are reached by
    // clicks where the tips of the boxes above them show; the rest in the tab order.
    void FillByMouse(const std::string& form, const std::string& code)
    {
        ASSERT_TRUE(WaitForFocus(form)) << "the form never got the focus";
        auto type = [](const std::string& text) { XdoTool("type --delay 30 '" + text + "'"); };
        auto key = [](const std::string& keys) { XdoTool("key --delay 30 " + keys); };
        type(kAccount);
        // The account box's tip opens below the pointer, over the nickname box.
        const QRect accountTip = RestOnForTip(form, QPoint(200, 91));
        ClickUnderTip(form, accountTip, QRect(140, 120, 135, 23));
        type("Newbie01");
        ASSERT_TRUE(ClickAt(form, 200, 174));  // the password box
        type(kPassword);
        // A click keeps the box's tip away until the pointer has left the box.
        ASSERT_TRUE(MoveTo(form, 60, 174));
        const QRect passwordTip = RestOnForTip(form, QPoint(200, 174));
        ClickUnderTip(form, passwordTip, QRect(140, 203, 135, 23));
        type(kPassword);
        key("Tab Down Down Down Tab");  // the question box: question 3
        type("answer3");
        key("Tab Right Tab Tab");  // the gender group: 男; past the referrer box
        type(kLegalName);
        key("Tab");
        type(kIdNumber);
        key("Tab");
        type(code);
    }

    // What the hall got as 25050 is what was typed, field by field.
    void ExpectRegistered()
    {
        const std::vector<uint8_t> body = Received(25050);
        hallsim::BodyReader in(body);
        EXPECT_EQ(in.Text(), kAccount) << "the account box";
        in.I32();
        EXPECT_EQ(in.Text(), "Newbie01") << "the nickname box";
        in.I16();
        EXPECT_EQ(in.Text(), Digest(kPassword)) << "the password boxes";
        EXPECT_EQ(in.I32(), 1) << "the gender";
        in.Text();
        EXPECT_EQ(in.I32(), 3) << "the question";
        EXPECT_EQ(in.Text(), "answer3") << "the answer box";
        in.I32();
        in.I32();
        in.I32();
        EXPECT_EQ(in.Text(), "张三") << "the name box";  // GBK, as the form sends it
        EXPECT_EQ(in.Text(), kIdNumber) << "the identity card box";
        EXPECT_TRUE(in.Ok());
    }

    // Every file below the folder whose bytes hold the text.
    static std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text)
    {
        std::vector<std::string> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
            if (entry.is_regular_file() && LobbyInstall::Read(entry.path()).find(text) != std::string::npos)
                found.push_back(entry.path());
        return found;
    }

    std::string Digest(const char* password)
    {
        return devhall::PasswordDigest(m_lobby.Hall().Deployment(), 1, password);
    }

    // The index-th frame of the id the hall's lobby server received, its body checked whole.
    std::vector<uint8_t> Received(int id, int index = 0)
    {
        hallsim::Frame frame;
        EXPECT_TRUE(Heard(m_lobby.Hall().Lobby().Role(), id, &frame, index)) << "the hall got no " << id << "\n"
                                                                             << m_lobby.Output();
        return frame.body;
    }

    LobbyInstall m_lobby{HALL_DIR};
    int m_left = 0, m_top = 0;
};

TEST_F(AccountEndToEndTest, RegistersSignsInChangesThePasswordAndSignsInWithIt)
{
    std::string login = StartLobby();
    ASSERT_FALSE(login.empty()) << m_lobby.Output();

    ASSERT_TRUE(Register(login));
    ExpectRegistered();
    ASSERT_FALSE(HasFailure()) << "the keys typed did not all arrive where they were typed";

    // The login window got the new account and its password: sign in.
    Activate(login);
    ASSERT_TRUE(ClickAt(login, m_left + 60, m_top + 208));
    std::string main = WaitMainWindow();
    ASSERT_FALSE(main.empty()) << m_lobby.Output();

    const std::string centre = OpenUserCentre(main);
    ASSERT_FALSE(centre.empty()) << m_lobby.Output();
    Shot(centre, "usercentre-gameinfo.png");
    ChangePassword(centre, kPassword, kNewPassword, "usercentre-password-filled.png");
    ExpectPasswordChange(0, kPassword, kNewPassword);
    ASSERT_FALSE(HasFailure()) << "the keys typed did not all arrive where they were typed";
    ASSERT_TRUE(ConfirmMessage("usercentre-password-done.png"));

    // A new start of the lobby signs in with the new password.
    m_lobby.Stop();
    login = StartLobby();
    ASSERT_FALSE(login.empty()) << m_lobby.Output();
    SignIn(login, kNewPassword);
    main = FindWindow(m_lobby.Pid(), kMainTitle);
    ASSERT_FALSE(main.empty()) << m_lobby.Output();

    // Nothing the lobby or the hall wrote holds the passwords, the new password's digest or the
    // identity number.
    m_lobby.Stop();
    for (const std::string& secret :
         {std::string(kPassword), std::string(kNewPassword), Digest(kNewPassword), std::string(kIdNumber)}) {
        for (const std::string& folder : {m_lobby.Folder() + "log", m_lobby.Root() + "devhall"})
            EXPECT_TRUE(FilesHolding(folder, secret).empty()) << folder << " holds " << secret;
        EXPECT_EQ(m_lobby.Output().find(secret), std::string::npos) << secret;
    }
    EXPECT_FALSE(FilesHolding(m_lobby.Folder() + "log", "CMainDlg").empty()) << "the lobby wrote its log";
}

// A tip never takes a click meant for the box under it, and the register button (id 1, IDOK's)
// registers on a click.
TEST_F(AccountEndToEndTest, RegistersByClicksUnderTheTipsAndOnTheRegisterButton)
{
    const std::string login = StartLobby();
    ASSERT_FALSE(login.empty()) << m_lobby.Output();
    ASSERT_TRUE(Register(login, true));
    ExpectRegistered();
}

// A slow hall answers a login-password change after the user centre was closed: the lobby proves
// the new password from then on, in the user centre and when it signs in again after the hall
// came back.
TEST_F(AccountEndToEndTest, APasswordChangeAnsweredAfterTheCentreClosedIsTheOneProvedThen)
{
    const std::string login = StartLobby();
    ASSERT_FALSE(login.empty()) << m_lobby.Output();
    SignIn(login, "hall123", "player1");
    const std::string main = WaitMainWindow();
    ASSERT_FALSE(main.empty()) << m_lobby.Output();

    m_lobby.Hall().Lobby().Hold(25080);
    std::string centre = OpenUserCentre(main);
    ASSERT_FALSE(centre.empty()) << m_lobby.Output();
    ChangePassword(centre, "hall123", kNewPassword);
    ExpectPasswordChange(0, "hall123", kNewPassword);
    // The close box, at the top right.
    const QImage close(QString::fromStdString(m_lobby.Folder() + "resource/sys-dcls.bmp"));
    ASSERT_TRUE(ClickAt(centre, Grab(centre).width() - 5 - close.width() / 8, close.height() / 2));
    ASSERT_TRUE(WaitWindowGone(m_lobby.Pid(), kUserCentreTitle)) << "the user centre stayed";
    m_lobby.Hall().Lobby().Release(25080);
    ASSERT_TRUE(WaitUntil([&] { return m_lobby.Output().find(Utf8(u8"登录密码已修改")) != std::string::npos; }))
        << "the lobby never took the answer\n"
        << m_lobby.Output();

    // The centre opened again proves the new password: the hall gets the next change.
    centre = OpenUserCentre(main);
    ASSERT_FALSE(centre.empty()) << m_lobby.Output();
    ChangePassword(centre, kNewPassword, "third1234");
    ExpectPasswordChange(1, kNewPassword, "third1234");
    ASSERT_TRUE(ConfirmMessage("usercentre-password-late-answer.png"));

    // The hall goes and comes back: the lobby signs in again with the last password.
    std::string error;
    ASSERT_TRUE(m_lobby.RestartHall(&error)) << error;
    ASSERT_TRUE(WaitUntil([&] { return m_lobby.Hall().Lobby().SignedIn() == 1; }))
        << "the lobby did not sign in again\n"
        << m_lobby.Output();
}

// After entering a room, the user centre still shows the player's gender, and a nickname changed
// there goes to the hall with it: the room's record of the player took the place of the login's.
TEST_F(AccountEndToEndTest, ANicknameChangedAfterEnteringARoomKeepsTheGender)
{
    const std::string login = StartLobby();
    ASSERT_FALSE(login.empty()) << m_lobby.Output();
    SignIn(login, "hall123", "player1");
    const std::string main = WaitMainWindow();
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    ASSERT_EQ(m_lobby.Hall().Accounts().FindById(10001)->sex, 1) << "player1 is male";
    EnterRoom(main, 1);

    const std::string centre = OpenUserCentre(main);
    ASSERT_FALSE(centre.empty()) << m_lobby.Output();
    // The nickname box of the first page (at 117, 70 in the page, the page at 3, 62), then Enter.
    Activate(centre);
    ASSERT_TRUE(ClickAt(centre, 3 + 117 + 40, 62 + 70 + 11));
    Key(centre, "ctrl+a BackSpace");
    Type(centre, "Renamed01");
    ASSERT_TRUE(MoveTo(centre, 3 + 300, 62 + 170));  // off the box, whose tip would cover the shots
    Shot(centre, "usercentre-in-a-room.png");
    Key(centre, "Return");
    const std::vector<uint8_t> body = Received(25060);
    hallsim::BodyReader in(body);
    EXPECT_EQ(in.I32(), 10001);
    in.I32();
    in.Text();
    EXPECT_EQ(in.Text(), "Renamed01");
    in.I16();
    EXPECT_EQ(in.I32(), 1) << "the gender sent";
    ASSERT_TRUE(ConfirmMessage("usercentre-renamed-in-a-room.png"));
    EXPECT_EQ(m_lobby.Hall().Accounts().FindById(10001)->sex, 1) << "the gender the hall keeps";
}

}  // namespace
