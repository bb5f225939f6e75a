// Screenshots of the table window: file names, the logo blended into the JPEG, failures, the command's chat line.
#include "FakePanels.h"
#include "GameInstall.h"
#include "LinkFixture.h"
#include "parvio/MainDlg.h"
#include "parvio/ScreenShot.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"

#include <QImage>
#include <filesystem>
#include <unistd.h>

namespace {

// Checks how screen captures are named, written and announced. The naming functions are tested on
// fixed times, then CScreenShot::Take is run on a window of one known colour, and at last the
// whole command is run through button 1003 of the table window. The fixtures build on each other:
// InTempFolder moves the process into a temporary folder, and the two below it add the painted
// window or the hall and table window. Expected colours are worked out by Blend and compared by
// Near, both on 0x00RRGGBB values.
constexpr uint32_t kBackground = 0x00C08040;  // RGB(192, 128, 64)
constexpr uint32_t kLogo = 0x002040E0;  // RGB(32, 64, 224)

// std::tm counts years from 1900 and months from 0, so 2024-5-3 is set as tm_year 124 and tm_mon
// 4, and the names have to undo both. The last case is midnight, where each part of the time is
// still written, as a single 0.
TEST(ScreenshotNames, DayFolderAndTimeWithoutLeadingZeros)
{
    const struct {
        int year, month, day, hour, minute, second;
        const char* folder;
        const char* file;
    } cases[] = {{2024, 5, 3, 9, 5, 7, "screen/2024-5-3", "screen/2024-5-3/9-5-7.jpg"},
                 {2025, 12, 31, 23, 59, 59, "screen/2025-12-31", "screen/2025-12-31/23-59-59.jpg"},
                 {2026, 1, 10, 0, 0, 0, "screen/2026-1-10", "screen/2026-1-10/0-0-0.jpg"}};
    for (const auto& c : cases) {
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        EXPECT_EQ(ScreenshotFolder(local), c.folder);
        EXPECT_EQ(ScreenshotFile(ScreenshotFolder(local), local), c.file);
    }
}

// A test that runs in a fresh current directory, given back at the end.
class InTempFolder : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        char old[4096];
        ASSERT_TRUE(getcwd(old, sizeof old));
        m_old = old;
        // The tests pass relative names such as out.jpg, which are resolved against the current
        // directory. This step makes them land in m_folder, where Exists and ReadFile look.
        ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
    }
    // Leaves the folder while it still exists: m_folder is destroyed with the fixture, after
    // TearDown.
    void TearDown() override { ASSERT_EQ(chdir(m_old.c_str()), 0); }

    // A logo 40 x 30 in the logo colour whose left 10 columns are magenta.
    void WriteLogo(const std::string& relative)
    {
        std::vector<uint32_t> pixels(40 * 30, kLogo);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 10; ++x)
                pixels[static_cast<size_t>(y * 40 + x)] = 0x00FF00FF;
        m_folder.WriteFile(relative, "");
        ASSERT_TRUE(WriteBmp24(m_folder.Path() + relative, 40, 30, pixels));
    }

    TempProgramFolder m_folder;
    std::string m_old;
};

// Within the JPEG tolerance of the colour.
::testing::AssertionResult Near(QRgb pixel, uint32_t colour, int tolerance = 10)
{
    const int r = static_cast<int>((colour >> 16) & 0xFF), g = static_cast<int>((colour >> 8) & 0xFF),
              b = static_cast<int>(colour & 0xFF);
    if (std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
        std::abs(qBlue(pixel) - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << qRed(pixel) << "," << qGreen(pixel) << "," << qBlue(pixel)
                                         << " expected " << r << "," << g << "," << b;
}

// The expected result of laying one colour over another, channel by channel with integer division.
// kLogo over kBackground at alpha 125 gives red (125*32 + 130*192)/255 = 113, green 96 and blue
// 142; alpha 0 gives the lower colour and 255 the upper one exactly.
uint32_t Blend(uint32_t over, uint32_t under, int alpha)
{
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((over >> shift) & 0xFF), b = static_cast<int>((under >> shift) & 0xFF);
        out |= static_cast<uint32_t>((alpha * a + (255 - alpha) * b) / 255) << shift;
    }
    return out;
}

class ScreenShotTest : public InTempFolder {
protected:
    void SetUp() override
    {
        InTempFolder::SetUp();
        // Set before the window is created, so that its first erase already paints the known
        // colour. The message carries the CDC to draw on in wParam, and TRUE says that the
        // background is done.
        m_window.handler = [this](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_ERASEBKGND)
                return std::nullopt;
            CRect client;
            m_window.GetClientRect(&client);
            reinterpret_cast<CDC*>(wParam)->FillSolidRect(&client, RGB(192, 128, 64));
            return TRUE;
        };
        // The rectangle is 200 x 150, the size expected of the JPEG. m_rect is then read back in
        // screen coordinates, and the pumping lets the window be painted before a test captures
        // it.
        ASSERT_TRUE(m_window.CreateTop(CRect(30, 40, 230, 190), WS_VISIBLE));
        m_window.GetWindowRect(&m_rect);
        PumpFor(100);
    }
    void TearDown() override
    {
        m_window.DestroyWindow();
        InTempFolder::TearDown();
    }

    CRecorderWnd m_window;
    CRect m_rect;
};

// The logo is placed at (100, 60) and so covers columns 100 to 139 and rows 60 to 89, of which
// columns 100 to 109 are magenta. Hence (130, 75) must be blended, while (104, 75) and (40, 30)
// keep the background. Each alpha writes out.jpg anew, and neither save3.bmp nor save4.bmp may be
// left behind.
TEST_F(ScreenShotTest, TheLogoIsBlendedAtTheAlphaAndItsMagentaLeftOut)
{
    WriteLogo("G/resource/logo.bmp");
    for (int alpha : {125, 0, 255}) {
        SCOPED_TRACE(alpha);
        CScreenShot shot;
        ASSERT_TRUE(shot.Take(m_rect, "G/resource/logo.bmp", "out.jpg", 100, 60, alpha));
        QImage image(QString::fromStdString(m_folder.Path() + "out.jpg"), "JPEG");
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.size(), QSize(200, 150));
        EXPECT_TRUE(Near(image.pixel(130, 75), Blend(kLogo, kBackground, alpha)));  // inside the logo
        EXPECT_TRUE(Near(image.pixel(104, 75), kBackground));  // its magenta part
        EXPECT_TRUE(Near(image.pixel(40, 30), kBackground));  // elsewhere
        EXPECT_FALSE(m_folder.Exists("save3.bmp"));
        EXPECT_FALSE(m_folder.Exists("save4.bmp"));
    }
}

// No logo file is written here, yet Take has to succeed. The pixel checked is the one that the
// logo covers in the test above.
TEST_F(ScreenShotTest, WithoutALogoThePlainCaptureIsWritten)
{
    CScreenShot shot;
    ASSERT_TRUE(shot.Take(m_rect, "G/resource/logo.bmp", "plain.jpg", 100, 60, 125));
    QImage image(QString::fromStdString(m_folder.Path() + "plain.jpg"), "JPEG");
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Near(image.pixel(130, 75), kBackground));
}

// The folder "missing" does not exist and Take is expected to fail on it, so a caller has to make
// the target folder first.
TEST_F(ScreenShotTest, AFileThatCannotBeWrittenEndsTheShot)
{
    CScreenShot shot;
    EXPECT_FALSE(shot.Take(m_rect, "G/resource/logo.bmp", "missing/out.jpg", 100, 60, 125));
    EXPECT_FALSE(m_folder.Exists("save3.bmp"));
    EXPECT_FALSE(m_folder.Exists("save4.bmp"));
}

// The table window's button 1003 in a temporary current directory.
class ScreenshotCommandTest : public InTempFolder {
protected:
    void SetUp() override
    {
        InTempFolder::SetUp();
        m_keys = InstallTestKeys();
        m_hall = std::make_unique<hallsim::HallSim>(m_keys);
        ASSERT_TRUE(m_hall->Start());
        GameInstall install;
        // The same name ends the command line in Open and begins the logo's path in the button's
        // test, so the three have to agree.
        install.name = "SHOT";
        install.WriteTo(m_folder);
    }
    // The table window goes first, while the hall it was started against is still there; the
    // current directory is given back last.
    void TearDown() override
    {
        if (m_dialog)
            m_dialog->DestroyWindow();
        m_dialog.reset();
        m_hall.reset();
        SetDeploymentSettings(nullptr);
        InTempFolder::TearDown();
    }
    // Kept apart from SetUp so that a test can first put its logo, or the file that blocks the
    // folder, in place. The fake panels are set before Create, and their record is where the tests
    // read the chat.
    void Open()
    {
        m_dialog = std::make_unique<CMainDlg>("7'" + std::to_string(m_hall->Port()) + "'2'1'1'0'1'1'3'3'8'SHOT");
        m_dialog->SetPanelFactory(&m_panels);
        m_dialog->Create(102);
        m_dialog->ShowWindow(SW_SHOW);
        PumpFor(100);
    }

    hallsim::SimKeys m_keys;
    std::unique_ptr<hallsim::HallSim> m_hall;
    // The dialog is handed a pointer to this, so it is declared before m_dialog and outlives it.
    CFakePanels m_panels;
    std::unique_ptr<CMainDlg> m_dialog;
};

TEST_F(ScreenshotCommandTest, ButtonWritesTheDayFolderShotAndReportsItsPath)
{
    WriteLogo("SHOT/resource/logo.bmp");
    Open();
    const std::time_t before = std::time(nullptr);
    m_dialog->OnButtonClick(1003);
    const std::time_t after = std::time(nullptr);
    std::string found;
    // The file is named after the second in which the shot was taken, and the clock may tick
    // during the click. With 9:05:07 before and 9:05:08 after, both 9-5-7.jpg and 9-5-8.jpg are
    // tried; the day folder is worked out anew for each second, so midnight is covered too.
    for (std::time_t t = before; t <= after && found.empty(); ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        const std::string name = ScreenshotFile(ScreenshotFolder(local), local);
        if (m_folder.Exists(name))
            found = name;
    }
    ASSERT_FALSE(found.empty());
    // Path() ends with a slash, which is cut off because the expected message puts its own between
    // folder and name.
    const std::string folder = m_folder.Path().substr(0, m_folder.Path().size() - 1);
    const auto chat = m_panels.record.chat;
    ASSERT_FALSE(chat.empty());
    EXPECT_EQ(chat.back().first, "系统提示,截图已保存为:\r" + folder + "/" + found);
    EXPECT_EQ(chat.back().second, RGB(255, 208, 74));

    // The logo sits at (client width - 215, client height - 150), half strength over the window.
    QImage image(QString::fromStdString(m_folder.Path() + found), "JPEG");
    ASSERT_EQ(image.size(), QSize(800, 600));
    // The logo's corner is at (585, 450), so this is (615, 465), the logo's own pixel (30, 15).
    // The window's colour there is not known beforehand, so it is taken from (590, 465), 25 pixels
    // to the left, where magenta lets the window show through.
    const QRgb inside = image.pixel(800 - 215 + 30, 600 - 150 + 15);
    const QRgb under = image.pixel(800 - 215 + 5, 600 - 150 + 15);  // the logo's magenta part
    const uint32_t underColour = (static_cast<uint32_t>(qRed(under)) << 16) |
        (static_cast<uint32_t>(qGreen(under)) << 8) | static_cast<uint32_t>(qBlue(under));
    // The tolerance is wider than usual because the lower colour was itself read from the JPEG,
    // and 130/255 of its error goes into the expected value.
    EXPECT_TRUE(Near(inside, Blend(kLogo, underColour, 125), 14));
}

TEST_F(ScreenshotCommandTest, NoChatLineWhenTheShotCannotBeWritten)
{
    // A plain file named "screen" stands where the folder of that name is needed, so the day
    // folder cannot be made. The chat is compared by its length before and after the click, as
    // opening the table may have added lines of its own.
    m_folder.WriteFile("screen", "a file where the folder should be");
    Open();
    const size_t lines = m_panels.record.chat.size();
    m_dialog->OnButtonClick(1003);
    EXPECT_EQ(m_panels.record.chat.size(), lines);
}

}  // namespace
