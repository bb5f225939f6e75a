// The Lobby program on a real X display against the development hall, driven by real input: a new
// account registered, signed in, its login password changed in the user centre and signed in with
// again; no file the programs wrote holds a password, its digest or the identity number.
#include "tests/support/LobbyInstall.h"
#include "tests/support/XdoTool.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

constexpr int kWaitMs = 30000;
// Window names on X are UTF-8 (narrow literals here are GBK).
std::string Utf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}
const std::string kLoginTitle = Utf8(u8"用户登录");
const std::string kMainTitle = Utf8(u8"游戏大厅");
const std::string kMessageTitle = Utf8(u8"系统提示");
const std::string kRegisterTitle = Utf8(u8"新用户注册");
const std::string kUserCentreTitle = Utf8(u8"个人中心");
constexpr char kAccount[] = "newbie01";
constexpr char kPassword[] = "first123";
constexpr char kNewPassword[] = "second12";
constexpr char kIdNumber[] = "11010519491231002X";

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

class AccountEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "account_e2e_test";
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
        m_left = QImage(QString::fromStdString(m_lobby.Folder() + "resource/b1.bmp")).width();
        m_top = QImage(QString::fromStdString(m_lobby.Folder() + "resource/a2.bmp")).height();
    }

    void TearDown() override
    {
        if (HasFailure()) {
            m_lobby.Keep();
            std::printf("kept for a look: %s\n", m_lobby.Root().c_str());
        }
    }

    std::string StartLobby()
    {
        if (!m_lobby.Start())
            return {};
        const std::string login = FindWindow(m_lobby.Pid(), kLoginTitle);
        if (!login.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(500));  // its script has connected
        return login;
    }

    static void Click(const std::string& window, int x, int y)
    {
        XdoTool("mousemove --sync --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    static void Type(const std::string& text) { XdoTool("type --delay 30 '" + text + "'"); }
    static void Key(const std::string& keys) { XdoTool("key --delay 30 " + keys); }
    // Keys typed right after a click may reach the box that had the focus before: the click is
    // given a moment to move it.
    static void ClickAndType(const std::string& window, int x, int y, const std::string& text)
    {
        Click(window, x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Type(text);
    }

    // Presses OK of the message box the program shows, and gives its text's look back.
    bool ConfirmMessage(const std::string& shotName)
    {
        const std::string box = FindWindow(m_lobby.Pid(), kMessageTitle);
        if (box.empty())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // painted
        Shot(box, shotName);
        XdoTool("windowactivate --sync " + box);
        Key("Return");
        return true;
    }

    void SignIn(const std::string& login, const std::string& password)
    {
        XdoTool("windowactivate --sync " + login);
        ClickAndType(login, m_left + 160, m_top + 62, kAccount);
        Click(login, m_left + 160, m_top + 98);
        Key("ctrl+a BackSpace");
        Type(password);
        Click(login, m_left + 60, m_top + 208);
    }

    QImage Grab(const std::string& window)
    {
        return QGuiApplication::primaryScreen()->grabWindow(static_cast<WId>(std::stoull(window))).toImage();
    }

    void Shot(const std::string& window, const std::string& name)
    {
        std::filesystem::create_directories(SHOTS_DIR);
        EXPECT_TRUE(Grab(window).save(QString::fromStdString(std::string(SHOTS_DIR) + "/" + name))) << name;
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

    LobbyInstall m_lobby{HALL_DIR};
    int m_left = 0, m_top = 0;
};

TEST_F(AccountEndToEndTest, RegistersSignsInChangesThePasswordAndSignsInWithIt)
{
    std::string login = StartLobby();
    ASSERT_FALSE(login.empty()) << m_lobby.Output();

    // The dialog is made within the second of the click: start the click just after one begins.
    const time_t now = std::time(nullptr);
    while (std::time(nullptr) == now)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const time_t clicked = std::time(nullptr);
    XdoTool("windowactivate --sync " + login);
    Click(login, m_left + 140, m_top + 208);  // 注册
    const std::string form = FindWindow(m_lobby.Pid(), kRegisterTitle);
    ASSERT_FALSE(form.empty()) << m_lobby.Output();
    // From the account box on, the form is filled in its tab order, as a person would.
    ClickAndType(form, 150, 90, kAccount);
    for (const std::string& text : {std::string("Newbie01"), std::string(kPassword), std::string(kPassword)}) {
        Key("Tab");
        Type(text);
    }
    Key("Tab Down Down Down Tab");  // the question box: question 3
    Type("answer3");
    Key("Tab Right Tab Tab");  // the gender group: 男; past the referrer box
    Type(Utf8(u8"张三"));
    Key("Tab");
    Type(kIdNumber);
    Key("Tab");
    Type(VerifyCode(clicked));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shot(form, "register-filled.png");
    Key("Return");  // presses the register button (its tip may cover it)
    ASSERT_TRUE(ConfirmMessage("register-done.png")) << m_lobby.Output();
    ASSERT_TRUE(m_lobby.Hall().Lobby().Role().WaitFor(25050, kWaitMs));

    // The login window got the new account and its password: sign in.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Click(login, m_left + 60, m_top + 208);
    std::string main = FindWindow(m_lobby.Pid(), kMainTitle);
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // its pages painted

    // The user centre from the function bar: its button is the leftmost of four at the top right.
    int barWidth = 50 + 3 * 5;
    for (const char* picture : {"fc-charge.bmp", "fc-mall.bmp", "fc-bank.bmp"})
        barWidth += QImage(QString::fromStdString(m_lobby.Folder() + "resource/" + picture)).width() / 4;
    const QImage me(QString::fromStdString(m_lobby.Folder() + "resource/fc-me.bmp"));
    const int mainWidth = Grab(main).width();
    Click(main, mainWidth - barWidth - me.width() / 8, 28 + me.height() / 2);
    const std::string centre = FindWindow(m_lobby.Pid(), kUserCentreTitle);
    ASSERT_FALSE(centre.empty()) << m_lobby.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shot(centre, "usercentre-gameinfo.png");
    // The third tab, "修改密码", then the page's three boxes and its button.
    Click(centre, 3 + 6 + 2 * 70 + 34, 30 + 18);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ClickAndType(centre, 183, 148, kPassword);
    Key("Tab");
    Type(kNewPassword);
    Key("Tab");
    Type(kNewPassword);
    Shot(centre, "usercentre-password-filled.png");
    Click(centre, 3 + 155 + 45, 62 + 287 + 14);
    ASSERT_TRUE(m_lobby.Hall().Lobby().Role().WaitFor(25080, kWaitMs)) << m_lobby.Output();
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

}  // namespace
