// The sliding progress bar: range, targets, the slide stepped by the timer, visible bar widths.
#include "SkinFixture.h"

#include "controls/AnimProgressCtrl.h"

namespace {
class ProgressTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 100), WS_VISIBLE));
        // Track 220 x 20 grey; cap 9 x 14 white; bar 200 x 14 whose column x has red x.
        Save("track.png", 220, 20, [](int, int) { return qRgb(90, 90, 90); });
        Save("cap.png", 9, 14, [](int, int) { return qRgb(255, 255, 255); });
        Save("bar.png", 200, 14, [](int x, int) { return qRgb(x, 200, 0); });
    }
    void TearDown() override
    {
        progress.DestroyWindow();
        parent.DestroyWindow();
        SkinTest::TearDown();
    }
    template <class F> void Save(const std::string& name, int w, int h, F colour)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                image.setPixel(x, y, colour(x, y));
        ASSERT_TRUE(image.save(QString::fromStdString(Resource(name))));
    }
    void MakeBar()
    {
        ASSERT_TRUE(progress.SetBackImage(Resource("track.png").c_str()));
        ASSERT_TRUE(progress.SetFillImage(Resource("cap.png").c_str()));
        progress.SetFillOffset(4, 3);
        progress.SetThumbImage(Resource("bar.png").c_str());
        progress.SetThumbOffset(13, 3);
        ASSERT_TRUE(progress.Create(&parent));
    }
    // Ticks until the shown value reaches the target (at most limit ticks); the ticks taken.
    int Slide(int limit = 1000)
    {
        int ticks = 0;
        while (progress.GetPos() != progress.GetTarget() && ticks < limit) {
            progress.SendMessage(WM_TIMER, 1000, 0);
            ++ticks;
        }
        return ticks;
    }
    CRecorderWnd parent;
    CAnimProgressCtrl progress;
};
}  // namespace

TEST_F(ProgressTest, CreateNeedsTheTrackAndTakesItsSize)
{
    EXPECT_FALSE(progress.Create(&parent));
    EXPECT_EQ(progress.m_hWnd, nullptr);
    MakeBar();
    CRect rect;
    progress.GetClientRect(&rect);
    EXPECT_EQ(rect, CRect(0, 0, 220, 20));
    EXPECT_EQ(progress.GetDlgCtrlID(), 1235);
    progress.MoveTo(30, 40);
    progress.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(30, 40, 250, 60));
}

TEST_F(ProgressTest, RangesAreCutTo16BitsAndOrdered)
{
    MakeBar();
    progress.SetRange(10, 0);
    progress.SetPos(50);
    EXPECT_EQ(progress.GetTarget(), 10);
    progress.SetRange(0, 70000);
    progress.SetPos(9000);
    EXPECT_EQ(progress.GetTarget(), 4464);
}

TEST_F(ProgressTest, TheValueSlidesOneStepATickBothWays)
{
    MakeBar();
    EXPECT_EQ(progress.SetPos(150), 0);
    EXPECT_EQ(progress.GetTarget(), 100);
    progress.SendMessage(WM_TIMER, 1000, 0);
    EXPECT_EQ(progress.GetPos(), 1);
    progress.SendMessage(WM_TIMER, 7, 0);  // another timer: not a step
    EXPECT_EQ(progress.GetPos(), 1);
    EXPECT_EQ(Slide(), 99);
    EXPECT_EQ(progress.SetPos(-5), 100);
    EXPECT_EQ(progress.GetStep(), -1);
    EXPECT_EQ(Slide(), 100);
    EXPECT_EQ(progress.GetPos(), 0);
    EXPECT_EQ(progress.SetPos(3), 0);
    EXPECT_EQ(progress.GetStep(), 1);
    EXPECT_EQ(Slide(), 3);
    // The shown value again: nothing at all.
    EXPECT_EQ(progress.SetPos(3), 3);
    EXPECT_EQ(progress.GetPos(), 3);
    // A larger step overshoots and stops at the target.
    progress.SetStep(4);
    progress.SetPos(9);
    EXPECT_EQ(Slide(), 2);
    EXPECT_EQ(progress.GetPos(), 9);
    // A step of 0 jumps at once.
    progress.SetStep(0);
    progress.SetPos(2);
    EXPECT_EQ(progress.GetPos(), 2);
}

TEST_F(ProgressTest, TheWindowLayersTimerDrivesTheSlide)
{
    MakeBar();
    progress.SetPos(8);
    EXPECT_TRUE(PumpUntil([&] { return progress.GetPos() == 8; }));
}

TEST_F(ProgressTest, BarWidthsAndTheRightHandEndOfTheBar)
{
    MakeBar();
    progress.SetRange(0, 4);
    const int widths[] = {9, 59, 109, 159, 200};
    EXPECT_EQ(progress.GetBarWidth(), widths[0]);
    for (int v = 1; v <= 4; ++v) {
        progress.SetPos(v);
        Slide();
        EXPECT_EQ(progress.GetBarWidth(), widths[v]) << v;
    }
    progress.SetPos(2);
    Slide();
    const QImage shot = Snapshot(progress);
    // 109 pixels from x 13: the bar's columns 91 to 199.
    EXPECT_EQ(PixelAt(shot, 13, 8), RGB(91, 200, 0));
    EXPECT_EQ(PixelAt(shot, 13 + 108, 8), RGB(199, 200, 0));
    EXPECT_EQ(PixelAt(shot, 13 + 109, 8), RGB(90, 90, 90));

    // A range without room: the cap's width; a large range never asks beyond the bar.
    progress.SetRange(0, 0);
    EXPECT_EQ(progress.GetBarWidth(), 9);
    progress.SetRange(0, 1000);
    progress.SetStep(1000);
    progress.SetPos(999);
    Slide();
    EXPECT_EQ(progress.GetBarWidth(), 200);
}
