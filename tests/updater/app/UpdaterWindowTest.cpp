// The Updater program's window on a real X display, against a lobby played by the test: the
// program icon, and the system menu's "关于 Update(&A)..." opening the about box, by a right click
// and by Alt+Space (build/shots/updater).
#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/pipe/PipePort.h"
#include "platform/ipc/ChildProcess.h"
#include "tests/common/pipe/PipeTestEndpoint.h"
#include "tools/fixtures/LobbyDriver.h"
#include "tools/testkit/ScopedRuntimeFolder.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tests/fixtures/XTestDisplay.h"
#include "tools/testkit/UpdaterFiles.h"

#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using namespace lobbyx;

const std::string kAboutTitle = reinterpret_cast<const char*>(u8"关于 Update");

// The first icon of the window's _NET_WM_ICON (its width, height and ARGB pixels, as the
// window manager reads them); empty when it has none.
std::vector<uint32_t> WindowIcon(const std::string& window)
{
    std::string text;
    if (FILE* pipe = popen(("xprop -id " + window + " -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON 2>&1").c_str(), "r")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            text.append(chunk, n);
        pclose(pipe);
    }
    std::vector<uint32_t> numbers;
    const size_t start = text.find('=');
    for (size_t at = start == std::string::npos ? text.size() : start + 1; at < text.size();) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str() + at, &end, 10);
        if (end == text.c_str() + at)
            break;
        numbers.push_back(static_cast<uint32_t>(value));
        at = static_cast<size_t>(end - text.c_str());
        while (at < text.size() && (text[at] == ',' || text[at] == ' '))
            ++at;
    }
    if (numbers.size() < 2 || numbers.size() < 2 + size_t{numbers[0]} * numbers[1])
        return {};
    numbers.resize(2 + size_t{numbers[0]} * numbers[1]);
    return numbers;
}

// The hall's logo: pixels of its red face.
int LogoPixels(const QImage& shot, const QRect& area)
{
    int red = 0;
    for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < shot.width(); ++x) {
            const QColor c(shot.pixel(x, y));
            red += c.red() > 170 && c.green() < 110 && c.blue() < 110;
        }
    return red;
}

class UpdaterWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWinApp();
        if (!OnXDisplay())
            GTEST_SKIP() << "no X display";
        InstallUpdaterFiles(HALL_PROGRAM_FOLDER, m_folder.Path());
        ASSERT_TRUE(PipePortStart("Test.Lobby"));
        ASSERT_TRUE(m_lobby.Open(PIPE_MODE_SERVER));
        m_updater = StartChildProgram(m_folder.Path() + "Updater", m_folder.Path());
        ASSERT_NE(m_updater, 0u);
        ASSERT_TRUE(PumpUntil([&] { return m_lobby.Count(WM_PIPE_HELLO) == 1; }, 30000)) << "the updater is up";
    }
    void TearDown() override
    {
        if (m_updater && IsProcessAlive(m_updater)) {
            m_lobby.Send(ToString(WriteValueMessage(MSG_CLOSE_UPDATER, 0)));
            if (!PumpUntil([&] { return !IsProcessAlive(m_updater); }))
                kill(static_cast<pid_t>(m_updater), SIGKILL);
        }
        m_lobby.CloseChannel();
        PipePortShutdown();
    }
    static std::string ToString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    pid_t Pid() const { return static_cast<pid_t>(m_updater); }
    // The updater's window once it is drawn and still.
    std::string Window()
    {
        std::string window;
        PumpUntil(
            [&] {
                const std::set<std::string> shown = VisibleWindows(Pid());
                window = shown.empty() ? "" : *shown.begin();
                return !window.empty();
            },
            kWaitMs);
        if (!window.empty())
            WaitStill(window);
        return window;
    }
    // Chooses the last item of the opened system menu; the about box once it is drawn, its
    // picture in *shown. Until its first paint the box shows what lies beneath it, the updater's
    // face, which holds still too: the box is drawn once its icon shows and it holds still.
    std::string ChooseAbout(const std::string& menu, const std::string& shotName, QImage* shown)
    {
        // A busy machine may hold still a menu drawn in part: its rows are waited for too.
        QImage items = WaitMenu(menu);
        if (MenuRows(items).size() != 2)
            items = WaitShot(menu, [](const QImage& shot) { return MenuRows(shot).size() == 2; });
        Save(items, shotName);
        EXPECT_EQ(MenuRows(items).size(), 2u) << "关闭 and 关于 Update(&A)...";
        if (!ClickMenuRow(menu, items, -1))
            return {};
        const std::string about = FindWindow(Pid(), kAboutTitle);
        if (about.empty())
            return about;
        WaitShot(about, [](const QImage& shot) { return LogoPixels(shot, IconArea(shot)) > kIconPixels; });
        *shown = WaitStill(about);
        return about;
    }
    // Where the about box shows the program icon, and how many of its red pixels show it drawn.
    static QRect IconArea(const QImage& box) { return QRect(0, 0, 70, box.height()); }
    static constexpr int kIconPixels = 40;
    // How long a menu may take to open and show its rows before the key that opens it is sent again.
    static constexpr int kMenuMs = 10000;
    // Closes the about box with Return.
    bool CloseAbout(const std::string& about)
    {
        Activate(about);
        if (!WaitForFocus(about))
            return false;
        XdoTool("key Return");
        return WaitWindowGone(Pid(), kAboutTitle);
    }
    static void Save(const QImage& shot, const std::string& name)
    {
        std::filesystem::create_directories(SHOTS_DIR);
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SHOTS_DIR) + "/" + name))) << name;
    }

    TempProgramFolder m_folder;
    ScopedRuntimeFolder m_runtime;
    CPipeTestEndpoint m_lobby;
    uint32_t m_updater = 0;
};

TEST_F(UpdaterWindowTest, TheWindowHasTheProgramIconAndItsSystemMenuOpensTheAboutBox)
{
    const std::string window = Window();
    ASSERT_FALSE(window.empty());
    Save(Grab(window), "updater-window.png");
    // The program icon: the hall's logo, 32 x 32.
    const std::vector<uint32_t> icon = WindowIcon(window);
    ASSERT_GE(icon.size(), 2u) << "the window has an icon";
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);
    QImage iconPicture(static_cast<int>(icon[0]), static_cast<int>(icon[1]), QImage::Format_ARGB32);
    for (size_t i = 2; i < icon.size(); ++i)
        iconPicture.setPixel(static_cast<int>((i - 2) % icon[0]), static_cast<int>((i - 2) / icon[0]), icon[i]);
    Save(iconPicture, "updater-icon.png");
    EXPECT_GT(LogoPixels(iconPicture, iconPicture.rect()), 150) << "the logo's red face";

    // A right click on the window (its labels leave the mouse to it) opens the system menu.
    const std::string menu = RightClickMenu(Pid(), window, QPoint(60, 60));
    ASSERT_FALSE(menu.empty()) << "the system menu opens";
    QImage shown;
    std::string about = ChooseAbout(menu, "updater-system-menu.png", &shown);
    ASSERT_FALSE(about.empty()) << "关于 Update(&A)... opens the about box";
    Save(shown, "updater-about.png");
    EXPECT_GT(LogoPixels(shown, IconArea(shown)), kIconPixels) << "the program icon shows in the box";
    int text = 0;
    for (int y = 0; y < shown.height() / 2; ++y)
        for (int x = 70; x < shown.width(); ++x)
            text += qGray(shown.pixel(x, y)) < 100;
    EXPECT_GT(text, 60) << "its two lines of text";
    ASSERT_TRUE(CloseAbout(about));
    EXPECT_TRUE(IsProcessAlive(m_updater)) << "the updater goes on";
    // The closed box hands the focus back to the window through the window manager, later on a
    // loaded machine: let that settle first, or it takes the focus from the holder below and the
    // key goes to the window manager's own menu instead.
    WaitForFocus(window);

    // Alt+Space, sent to the window: the window manager takes the key from the keyboard, and
    // xdotool types into the focused window through the keyboard, so another window has the focus.
    QWidget holder;
    holder.setWindowTitle("focus holder");
    holder.resize(120, 60);
    holder.show();
    ASSERT_TRUE(WaitExposed(&holder));
    const std::string holderId = std::to_string(holder.winId());
    // A focus the window manager hands on late (a loaded machine) can close the menu as it opens, or
    // the key can go astray: it goes again until a menu stays with its rows.
    const auto hasRows = [](const QImage& shot) { return MenuRows(shot).size() == 2; };
    std::string keyMenu;
    EventDeadline deadline(kWaitMs);
    do {
        Activate(holderId);
        ASSERT_TRUE(WaitForFocus(holderId));
        const std::set<std::string> before = VisibleWindows(Pid());
        XdoTool("key --window " + window + " alt+space");
        keyMenu = WaitNewWindow(Pid(), before, kMenuMs);
        if (!keyMenu.empty() && hasRows(WaitShot(keyMenu, hasRows, kMenuMs)))
            break;
        keyMenu.clear();
    } while (!deadline.Passed());
    ASSERT_FALSE(keyMenu.empty()) << "Alt+Space opens the system menu";
    about = ChooseAbout(keyMenu, "updater-system-menu-key.png", &shown);
    ASSERT_FALSE(about.empty());
    ASSERT_TRUE(CloseAbout(about));
}

}  // namespace
