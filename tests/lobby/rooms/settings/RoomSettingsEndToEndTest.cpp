// The room settings dialog of the real Lobby on a real X display, by real input, against the
// development hall: a change that was cancelled is gone when the dialog opens again, and OK then
// sends and saves nothing; a change confirmed goes to the hall and into the option file, with a
// limit typed into its box that held 0 as typed; each opening looks the public address up
// (build/shots/rooms).
#include "tools/testkit/HttpTestServer.h"
#include "tests/support/LobbyDisplayTest.h"

#include <cstring>
#include <filesystem>
#include <regex>

namespace roomsettingse2e {

using namespace lobbyx;
namespace fs = std::filesystem;

const std::string kSettingsTitle = reinterpret_cast<const char*>(u8"房间设置");
constexpr int32_t kGameMaster = 10900;  // gm1, a member: the member privileges are open to it

// Places in the dialog (its window's pixels, as the dialog lays its controls out).
const QRect kMembersOnly(51, 63, 180, 15);
const QRect kSameIp(291, 193, 250, 15);
const QRect kPassword(51, 146, 180, 23);
const QRect kLimitDelay(291, 63, 110, 15);
const QRect kMaxDelay(411, 58, 95, 23);
const QPoint kOk(426 + 36, 312 + 11);
const QPoint kCancel(517 + 36, 312 + 11);

// Dark pixels inside the rectangle.
int Ink(const QImage& shot, const QRect& area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < shot.width(); ++x)
            ink += qGray(shot.pixel(x, y)) < 100;
    return ink;
}

// The runs of columns that hold ink inside the rectangle: one a digit of a number shown there.
int InkRuns(const QImage& shot, const QRect& area)
{
    int runs = 0;
    bool inRun = false;
    for (int x = area.left(); x <= area.right() && x < shot.width(); ++x) {
        bool ink = false;
        for (int y = area.top(); y <= area.bottom() && y < shot.height() && !ink; ++y)
            ink = qGray(shot.pixel(x, y)) < 100;
        runs += ink && !inRun;
        inRun = ink;
    }
    return runs;
}

// A check box's tick: ink inside its box (its frame left out).
bool Ticked(const QImage& shot, const QRect& check)
{
    return Ink(shot, QRect(check.left() + 3, check.top() + 3, 8, 9)) > 4;
}

// Typed text in the edit box (past where an empty box's caret blinks).
bool HasText(const QImage& shot)
{
    return Ink(shot, kPassword.adjusted(8, 4, -4, -4)) > 12;
}

// Where the picture shows in the shot, pixel for pixel (the key colour 0xFF00FF matches any);
// (-1, -1) when it does not.
QPoint FindPicture(const QImage& shot, const QImage& picture)
{
    for (int y = 0; y + picture.height() <= shot.height(); ++y)
        for (int x = 0; x + picture.width() <= shot.width(); ++x) {
            bool same = true;
            for (int py = 0; py < picture.height() && same; ++py)
                for (int px = 0; px < picture.width() && same; ++px) {
                    const QRgb want = picture.pixel(px, py) & 0xFFFFFF;
                    same = want == 0xFF00FF || want == (shot.pixel(x + px, y + py) & 0xFFFFFF);
                }
            if (same)
                return {x, y};
        }
    return {-1, -1};
}

class RoomSettingsEndToEndTest : public LobbyDisplayTest {
protected:
    RoomSettingsEndToEndTest() : LobbyDisplayTest({&m_lobby}, SHOTS_ROOT "/rooms") {}

    // The public-address page is this test's.
    void SetUpLobbies() override
    {
        m_ipPage.AddFile("/ip.html", "您的IP地址是[127.0.0.1] 0123456789abcde\n");  // GBK, as a narrow literal
        const std::string path = m_lobby.Folder() + "stringtable.dat";
        const std::string table = LobbyInstall::Read(path);
        const std::regex page("page = \"[^\"]*\"");
        ASSERT_TRUE(std::regex_search(table, page));
        const std::string address = "page = \"" + m_ipPage.Url("/ip.html") + "\"";
        std::ofstream(path, std::ios::binary) << std::regex_replace(table, page, address);
        LobbyDisplayTest::SetUpLobbies();
    }

    // Opens the dialog with the room's option button (found by its picture in the title band);
    // the dialog's window once it is drawn and still, its picture in *shown.
    std::string OpenSettings(const std::string& main, QImage* shown)
    {
        const QImage strip(QString::fromStdString(m_lobby.Folder() + "resource/Room/btn_roomoption.bmp"));
        const QImage normal = strip.copy(0, 0, strip.width() / 4, strip.height());
        const QPoint at = FindPicture(Grab(main), normal);
        EXPECT_GE(at.x(), 0) << "the room's option button";
        if (at.x() < 0)
            return {};
        Click(main, at.x() + normal.width() / 2, at.y() + normal.height() / 2);
        const std::string dialog = FindWindow(m_lobby.Pid(), kSettingsTitle);
        if (!dialog.empty())
            *shown = WaitFace(dialog);
        return dialog;
    }
    // The dialog's picture once it shows its own face and holds still. Until its first paint its
    // window shows the room's tables beneath it, which hold still too (a slow build paints late);
    // the dialog's face is light, the room dark.
    static QImage WaitFace(const std::string& dialog)
    {
        QImage last;
        return WaitShot(dialog, [&](const QImage& shot) {
            const bool still = MostlyLight(shot, 180) && !last.isNull() && Differing(shot, last) <= kCaretPixels;
            last = shot;
            return still;
        });
    }
    // Clicks a button of the dialog and waits for it to close.
    bool CloseWith(const std::string& dialog, QPoint button)
    {
        return ClickAt(dialog, button.x(), button.y()) && WaitWindowGone(m_lobby.Pid(), kSettingsTitle);
    }
    // The table options the hall has from the player (the 18071 body after its three ids).
    std::vector<uint8_t> HallOptions() { return m_lobby.Hall().Rooms().TableOptions(kGameMaster); }
    // The player's option files of the sample game.
    std::vector<fs::path> OptionFiles() const
    {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_lobby.Folder() + "game/Sample", error))
            if (entry.path().filename().string().rfind("My_game_", 0) == 0)
                files.push_back(entry.path());
        return files;
    }

    LobbyInstall m_lobby{HALL_DIR};
    HttpTestServer m_ipPage;
};

TEST_F(RoomSettingsEndToEndTest, ACancelledChangeIsNotShownOrAppliedLaterAndAConfirmedOneIs)
{
    const std::string main = Driver().SignIn("gm1", "gm789");
    ASSERT_FALSE(main.empty()) << m_lobby.Output();
    EnterRoom(main, 1);
    ASSERT_TRUE(WaitUntil([&] { return HallOptions().size() > 2; })) << "the options go to the hall in the room";
    ASSERT_EQ(HallOptions()[HallOptions().size() - 2], 0) << "first visit: the default, no same-address refusal";
    ASSERT_TRUE(OptionFiles().empty());
    // The lobby's own lookup at start-up.
    ASSERT_TRUE(WaitUntil([&] { return m_ipPage.RequestCount("/ip.html") == 1; }));

    QImage shown;
    std::string dialog = OpenSettings(main, &shown);
    ASSERT_FALSE(dialog.empty()) << m_lobby.Output();
    Save(shown, "room-settings-opened.png");
    EXPECT_FALSE(Ticked(shown, kSameIp));
    EXPECT_FALSE(Ticked(shown, kMembersOnly));
    EXPECT_FALSE(HasText(shown));

    // Three changes by hand, then 取消.
    ASSERT_TRUE(ClickAt(dialog, kSameIp.left() + 6, kSameIp.center().y()));
    ASSERT_TRUE(ClickAt(dialog, kMembersOnly.left() + 6, kMembersOnly.center().y()));
    ASSERT_TRUE(ClickAt(dialog, kPassword.center().x(), kPassword.center().y()));
    XdoTool("type --delay 20 'abc'");
    const QImage changed = WaitShot(dialog, [](const QImage& shot) {
        return Ticked(shot, kSameIp) && Ticked(shot, kMembersOnly) && HasText(shot);
    });
    Save(changed, "room-settings-changed.png");
    ASSERT_TRUE(Ticked(changed, kSameIp) && Ticked(changed, kMembersOnly) && HasText(changed)) << "the input arrived";
    ASSERT_TRUE(CloseWith(dialog, kCancel));

    // Opened again it shows the room's options, and OK changes nothing.
    dialog = OpenSettings(main, &shown);
    ASSERT_FALSE(dialog.empty());
    Save(shown, "room-settings-reopened.png");
    EXPECT_FALSE(Ticked(shown, kSameIp)) << "the cancelled tick is gone";
    EXPECT_FALSE(Ticked(shown, kMembersOnly));
    EXPECT_FALSE(HasText(shown)) << "the cancelled password is gone";
    ASSERT_TRUE(CloseWith(dialog, kOk));
    EXPECT_TRUE(OptionFiles().empty()) << "nothing changed, nothing saved";

    // A change confirmed with OK goes to the hall and into the file. The delay limit's box holds 0:
    // clicked to the right of it and typed into, it holds what was typed, not a 0 before it.
    dialog = OpenSettings(main, &shown);
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(ClickAt(dialog, kSameIp.left() + 6, kSameIp.center().y()));
    ASSERT_TRUE(Ticked(WaitShot(dialog, [](const QImage& shot) { return Ticked(shot, kSameIp); }), kSameIp));
    ASSERT_TRUE(ClickAt(dialog, kLimitDelay.left() + 6, kLimitDelay.center().y()));
    ASSERT_TRUE(Ticked(WaitShot(dialog, [](const QImage& shot) { return Ticked(shot, kLimitDelay); }), kLimitDelay));
    ASSERT_TRUE(ClickAt(dialog, kMaxDelay.right() - 8, kMaxDelay.center().y()));
    XdoTool("type --delay 20 '50'");
    XdoTool("key Tab");  // the caret leaves the box
    const QRect digits = kMaxDelay.adjusted(2, 3, -2, -3);
    const QImage typed = WaitShot(dialog, [&](const QImage& shot) { return InkRuns(shot, digits) == 2; });
    Save(typed, "room-settings-delay-typed.png");
    EXPECT_EQ(InkRuns(typed, digits), 2) << "the box shows 50, not 050";
    ASSERT_TRUE(CloseWith(dialog, kOk));
    ASSERT_TRUE(WaitUntil([&] { return HallOptions()[HallOptions().size() - 2] == 1; })) << "the hall has the change";
    const std::vector<uint8_t> sent = HallOptions();
    EXPECT_EQ(sent[0], 0) << "members only, cancelled, was not sent";
    EXPECT_EQ(sent[2], 0) << "nor the cancelled password";
    const std::vector<fs::path> files = OptionFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string saved = LobbyInstall::Read(files[0].string());
    ASSERT_EQ(saved.size(), 86u);
    EXPECT_EQ(saved[14 + 68], 1) << "refuseSameIp";
    EXPECT_EQ(saved[14], 0) << "membersOnly";
    EXPECT_EQ(saved[14 + 2], 0) << "no password";
    EXPECT_EQ(saved[14 + 28], 1) << "limitDelay";
    int32_t maxDelay = 0;
    std::memcpy(&maxDelay, saved.data() + 14 + 32, 4);
    EXPECT_EQ(maxDelay, 50) << "typed into the box that held 0";
    EXPECT_TRUE(WaitUntil([&] { return m_ipPage.RequestCount("/ip.html") == 4; })) << "one lookup per opening";
    EXPECT_EQ(m_ipPage.RequestCount("/ip.html"), 4);
}

}  // namespace roomsettingse2e
