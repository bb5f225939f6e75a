// The avatar chooser as a player reaches it on a real display: a click on a "修改" link of the
// registration form or of the user centre's first page opens it beside the opener, and a click on
// a picture changes the opener's head picture or figure.
#include "AccountDialogFixture.h"

#include <QTimer>

#include <filesystem>

#include "lobby/dialogs/AvatarPictures.h"
#include "lobby/dialogs/DlgMe.h"
#include "lobby/dialogs/DlgRegister.h"
#include "lobby/startup/LobbyGlobals.h"
#include "tests/fixtures/InstalledAvatars.h"
#include "tests/fixtures/TestCanvas.h"
#include "tests/fixtures/XTestDisplay.h"

namespace {

constexpr int kHeadLink = 162, kFigureLink = 163, kHeadFrame = 1025;

class AvatarChoice : public AccountDialogTest {
protected:
    void SetUp() override
    {
        AccountDialogTest::SetUp();
        ASSERT_TRUE(OnXDisplay());
        ASSERT_GT(LoadInstalledAvatars(HALL_PROGRAM_FOLDER), 0);
        AvatarCounts counts;  // the counts a configuration gives; the signed-in player is a member
        counts.lobby = 6;
        counts.client = 12;
        counts.vipLobby = 9;
        counts.vipClient = 16;
        SetAvatarCounts(counts);
    }
    void TearDown() override
    {
        SetAvatarCounts(AvatarCounts());
        AccountDialogTest::TearDown();
    }

    static CRect ScreenRect(CWnd* window)
    {
        CRect rect;
        window->GetWindowRect(&rect);
        return rect;
    }
    static bool ClickCentre(const CRect& rect) { return XClickAt(rect.CenterPoint().x, rect.CenterPoint().y); }
    static bool ClickItem(CWnd* dialog, int id) { return ClickCentre(ScreenRect(dialog->GetDlgItem(id))); }
    // A real click on the link of the page; the chooser it opened, shown on the tab, or null.
    static CDlgAvatar* OpenByLink(CWnd* page, int link, CAvatarChooser& chooser, int tab)
    {
        if (!ClickItem(page, link) || !chooser.GetDialog() || !WaitExposed(chooser.GetDialog()->GetWidget()))
            return nullptr;
        EXPECT_EQ(chooser.GetDialog()->Tabs().GetCurSel(), tab);
        return chooser.GetDialog();
    }
    // A real click on the cell after the current one in the grid; the number picked.
    static int PickNext(CListCtrlEx& grid, int current)
    {
        const int count = grid.GetItemCount();
        EXPECT_GT(count, 1);
        const int pick = count > 0 ? (current + 1) % count : 0;
        CRect cell = grid.GetCellRect(pick);
        grid.ClientToScreen(&cell);
        EXPECT_TRUE(ClickCentre(cell));
        return pick;
    }
    // The screen's pixels around the opener and the chooser on its right, into the shots folder.
    static void ShotOfPair(CWnd* opener, CWnd* chooser, const std::string& name)
    {
        const CRect left = ScreenRect(opener), right = ScreenRect(chooser);
        const CRect area(left.left, std::min(left.top, right.top), right.right, std::max(left.bottom, right.bottom));
        std::filesystem::create_directories(SHOTS_DIR);
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, area.left, area.top, area.Width(), area.Height()).toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SHOTS_DIR) + "/" + name))) << name;
    }
    // The opener on the left, the chooser on its right in the size given, its frame drawn down to
    // its new bottom (the display's ground is black).
    static void ExpectSideBySide(CWnd* opener, CWnd* chooser, CSize size)
    {
        const CRect left = ScreenRect(opener), right = ScreenRect(chooser);
        EXPECT_EQ(right.left, left.right);
        EXPECT_EQ(right.top, left.top);
        EXPECT_EQ(right.Size(), size);
        EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(right.CenterPoint().x, right.bottom - 2) != 0; }));
    }
};

TEST_F(AvatarChoice, RegistrationHeadPictureChosenByClicks)
{
    CDlgRegister dlg(nullptr, &bridges);
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitExposed(dlg.GetWidget()));
        CDlgAvatar* chooser = OpenByLink(&dlg, kHeadLink, dlg.GetAvatarChooser(), 0);
        ASSERT_NE(chooser, nullptr);
        ExpectSideBySide(&dlg, chooser, ScreenRect(&dlg).Size());

        const int pick = PickNext(chooser->ClientGrid(), dlg.GetRequest().headpicture);
        EXPECT_EQ(dlg.GetRequest().headpicture, pick);
        // The form's head frame now shows the picture chosen.
        Canvas expected(64, 64, RGB(0, 0, 0));
        DrawHeadPicture(&expected.dc, pick, 0, 0);
        const CRect head = ScreenRect(dlg.GetDlgItem(kHeadFrame));
        const auto shown = [&] {
            const QRgb pixel = ScreenPixel(head.left + 32, head.top + 32);
            return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)) == expected.dc.GetPixel(32, 32);
        };
        EXPECT_TRUE(PumpUntil(shown));
        ShotOfPair(&dlg, chooser, "avatar-register.png");
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.GetAvatarChooser().GetDialog(), nullptr);
}

TEST_F(AvatarChoice, UserCentreFigureChosenByClicksAndSent)
{
    MeDialogBridges b;
    b.personalInfo = &bridges;
    CDlgMe me(b);
    ASSERT_TRUE(me.Create(CDlgMe::IDD, nullptr));
    me.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitExposed(me.GetWidget()));
    CDlgMePage1& page = me.GetPage1();

    CDlgAvatar* chooser = OpenByLink(&page, kFigureLink, page.GetAvatarChooser(), 1);
    ASSERT_NE(chooser, nullptr);
    // The user centre (450 x 400) is narrower than the chooser: it keeps its own 500 x 400.
    ExpectSideBySide(&me, chooser, CSize(500, 400));

    const int pick = PickNext(chooser->HallGrid(), page.GetRequest().figure);
    EXPECT_EQ(page.GetRequest().figure, pick);
    PumpFor(300);  // the figure's frame painted again
    ShotOfPair(&me, chooser, "avatar-usercentre.png");
    page.OnButtonClick(CDlgMePage1::kSubmitButton);
    ASSERT_EQ(bridges.gameInfos.size(), 1u);
    EXPECT_EQ(bridges.gameInfos[0].figure, pick);

    // The head link shows the same chooser on its other tab.
    EXPECT_EQ(OpenByLink(&page, kHeadLink, page.GetAvatarChooser(), 0), chooser);

    // Another tab closes it, and the next link builds a new one; the close box hides it.
    me.SelectPage(CDlgMePage2::IDD);
    EXPECT_EQ(page.GetAvatarChooser().GetDialog(), nullptr);
    me.SelectPage(CDlgMePage1::IDD);
    chooser = OpenByLink(&page, kFigureLink, page.GetAvatarChooser(), 1);
    ASSERT_NE(chooser, nullptr);
    me.OnButtonClick(CDlgMe::kCloseButton);
    EXPECT_FALSE(chooser->IsWindowVisible());
}

}  // namespace
