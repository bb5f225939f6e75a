// Pictures of the settings and award dialogs in the sample game's skin, with their shape and buttons.
#include "parvio/DlgResult.h"
#include "parvio/SetDlg.h"

#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QWidget>

#include "platform/win/Rgn.h"
#include "tests/support/TestClock.h"
#include "tools/fixtures/WinTestApp.h"

namespace popupshot {

const std::string kSkin = std::string(HALL_DIR) + "/game/Sample/skin/";

// The window's picture, opaque (the desktop beneath a translucent pop-up is no part of it), with what its
// shape cuts away left transparent, saved under the shots folder.
QImage Shoot(CWnd* wnd, const char* name)
{
    wnd->SetLayeredWindowAttributes(0, 255, LWA_ALPHA);
    QImage shot = wnd->GetWidget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    CRgn shape;
    shape.CreateRectRgn(0, 0, 0, 0);
    if (wnd->GetWindowRgn(shape) != ERROR)
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (!shape.PtInRegion(x, y))
                    shot.setPixel(x, y, 0);
    QDir().mkpath(SHOTS_DIR);
    EXPECT_TRUE(shot.save(QString(SHOTS_DIR "/") + name));
    return shot;
}

// Within tol of the colour in each channel (text drawn near it may smooth its edge).
bool Near(QRgb pixel, QRgb colour, int tol = 8)
{
    return std::abs(qRed(pixel) - qRed(colour)) <= tol && std::abs(qGreen(pixel) - qGreen(colour)) <= tol &&
        std::abs(qBlue(pixel) - qBlue(colour)) <= tol;
}

class PopupShotTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(m_parent.CreateTop(CRect(0, 0, 640, 560)));
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    CRecorderWnd m_parent;
};

TEST_F(PopupShotTest, TheSettingsDialogShowsItsCheckBoxesAndButtons)
{
    CSetDlg dialog;
    ASSERT_TRUE(dialog.Create(&m_parent));
    dialog.Init("set.bmp", "2,1,70,140,24,ok.bmp,cancel.bmp", "check.bmp", kSkin);
    const struct {
        const char* key;
        const char* text;
        int top;
        bool ticked;
    } options[] = {
        {"sound", "Sound", 40, true}, {"music", "Music", 70, false}, {"allowkibitzer", "Watchers", 100, true}};
    for (const auto& o : options)
        dialog.AddCheckBox(o.key, o.text, CRect(40, o.top, 160, o.top + 20), 16, RGB(255, 255, 255), "SimSun,12,0",
                           o.ticked);
    dialog.MoveWindow(100, 100, 220, 180);
    dialog.ShowWindow(SW_SHOW);
    const QImage shot = Shoot(&dialog, "settings_dialog.png");
    ASSERT_EQ(shot.size(), QSize(220, 180));
    // Check boxes 14 x 14 from x 40 - 14 - 5 = 21, centred on their 20-pixel rows: ticked ones show the tick.
    EXPECT_TRUE(Near(shot.pixel(28, 50), qRgb(120, 200, 90)));
    EXPECT_TRUE(Near(shot.pixel(28, 80), qRgb(40, 30, 25)));
    EXPECT_TRUE(Near(shot.pixel(28, 110), qRgb(120, 200, 90)));
    EXPECT_TRUE(Near(shot.pixel(36, 50), qRgb(50, 40, 32)));
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);  // the rounded corner
    EXPECT_TRUE(dialog.Buttons()->Button(1000) && dialog.Buttons()->Button(1001));
    dialog.DestroyWindow();
}

TEST_F(PopupShotTest, TheAwardDialogShowsTheAward)
{
    TestClock clock(1393383840);
    CDlgResult dialog;
    ASSERT_TRUE(dialog.Create(&m_parent));
    dialog.Init("result.bmp", "1,1,191,222,0,ok.bmp", kSkin);
    dialog.SetText("恭喜[ann]，在比赛中获得冠军", {"话费卡 50元", "金币 x 2000", "奖杯"},
                   "您在本赛事中的最好成绩是冠军，加油", 0);
    dialog.MoveWindow(100, 100, 400, 270);
    dialog.ShowWindow(SW_SHOW);
    const QImage shot = Shoot(&dialog, "award_dialog.png");
    ASSERT_EQ(shot.size(), QSize(400, 270));
    EXPECT_TRUE(Near(shot.pixel(20, 60), qRgb(240, 225, 195)));  // the background
    EXPECT_TRUE(dialog.Buttons()->Button(1000));
    dialog.DestroyWindow();
}

}  // namespace popupshot
