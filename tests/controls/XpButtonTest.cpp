// The skinned buttons: the gradient face and the alpha strip button's size and messages.
#include "SkinFixture.h"

#include "controls/OffscreenDC.h"
#include "controls/XpButton.h"
#include "controls/XpButtonEx.h"

namespace {
// The using-declaration makes DrawFace callable from the test, so the face is painted straight
// into an offscreen context and the button never needs a window.
class CFaceButton : public CXpButton {
public:
    using CXpButton::DrawFace;
};
}  // namespace

TEST_F(WinTest, GradientFaceRunsFromTheFirstToTheLastBrush)
{
    CFaceButton button;
    COffscreenDC dc(nullptr, 40, 30);
    // A colour the gradient cannot produce, since its channels stay at 234 or above; a pixel that
    // still holds it was not painted.
    dc.FillSolidRect(0, 0, 40, 30, RGB(1, 2, 3));
    button.DrawFace(&dc, CRect(2, 2, 30, 22));  // a 20-pixel-high face
    // Not hovered, no pressed look: g = 255 - i / 3, b = 255 - i / 5.
    EXPECT_EQ(dc.GetPixel(10, 2), RGB(255, 255, 255));
    // Row 22 is the rectangle's bottom edge and is painted with the last brush, i = 63, which
    // gives (234, 234, 243). The right edge, column 30, must stay unpainted.
    EXPECT_EQ(dc.GetPixel(10, 22), RGB(255 - 63 / 3, 255 - 63 / 3, 255 - 63 / 5));
    // Integer division throughout: 10 * 63 / 20 is 31, then 31 / 3 is 10 and 31 / 5 is 6, so the
    // colour is (245, 245, 249).
    EXPECT_EQ(dc.GetPixel(10, 12), RGB(255 - 31 / 3, 255 - 31 / 3, 255 - 31 / 5));  // 10 * 63 / 20
    EXPECT_EQ(dc.GetPixel(1, 12), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(30, 12), RGB(1, 2, 3));
}

TEST_F(SkinTest, AlphaStripButtonTakesOneCellAndKeepsItsCorner)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 200), WS_VISIBLE));
    CXpButtonEx button;
    ASSERT_TRUE(button.Create(&parent, 77));
    // The size differs from a cell's on purpose, so the 12 by 12 found below can only come from
    // SetImage.
    button.MoveWindow(40, 50, 5, 5);
    button.SetImage(Resource("pagetabbtn.png").c_str());  // 4 cells of 12 x 12
    CRect rect;
    button.GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, while MoveWindow placed the button in the
    // parent's.
    parent.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(40, 50, 52, 62));
    // A file that does not load keeps the cell size.
    button.SetImage(Resource("missing.png").c_str());
    button.GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 12);
}

TEST_F(SkinTest, AlphaStripButtonPostsItsPressBeforeTheClick)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 200), WS_VISIBLE));
    CXpButtonEx button;
    ASSERT_TRUE(button.Create(&parent, 77));
    button.SetImage(Resource("pagetabbtn.png").c_str());
    QWidget* widget = button.GetWidget();
    SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(3, 3));
    EXPECT_EQ(button.GetState(), 2);
    // The press notice is posted, so messages must be pumped before it is recorded. Waiting here,
    // before the release, keeps the order checked below meaningful.
    ASSERT_TRUE(PumpUntil([&] { return parent.Count(WM_XPBUTTON_DOWN) == 1; }));
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(3, 3));
    // The release is inside the button, so it falls back to the hover state and not to 0.
    EXPECT_EQ(button.GetState(), 1);
    const auto sequence = parent.Only({WM_XPBUTTON_DOWN, WM_COMMAND});
    ASSERT_EQ(sequence.size(), 2u);
    EXPECT_EQ(sequence[0].message, WM_XPBUTTON_DOWN);
    EXPECT_EQ(sequence[0].wParam, 77u);
    EXPECT_EQ(sequence[1].message, WM_COMMAND);
    EXPECT_EQ(sequence[1].wParam, MAKEWPARAM(77, BN_CLICKED));

    // Hover and leave go on to the parent with their own parameters.
    button.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(4, 5));
    button.SendMessage(WM_MOUSELEAVE);
    ASSERT_TRUE(PumpUntil([&] { return parent.Count(WM_MOUSELEAVE) == 1; }));
    // The hover was sent before the leave, so the wait above serves both; at(0) throws if no hover
    // was recorded.
    EXPECT_EQ(parent.Only({WM_MOUSEHOVER}).at(0).lParam, MAKELPARAM(4, 5));
    EXPECT_EQ(button.GetState(), 0);
    button.EnableWindow(FALSE);
    EXPECT_EQ(button.GetState(), 3);
}

TEST_F(SkinTest, AlphaStripButtonShowsTheCellOfItsState)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 100, 100), WS_VISIBLE));
    CXpButtonEx button;
    ASSERT_TRUE(button.Create(&parent, 5));
    button.SetImage(Resource("pagetabbtn.png").c_str());  // 4 opaque cells of 12 x 12
    const QImage strip(QString::fromStdString(Resource("pagetabbtn.png")));
    // The middle of a state's cell, read from the file itself: state 2 gives x = 2 * 12 + 6 = 30.
    // Each snapshot is read at (6, 6), the same point within the cell.
    auto cell = [&](int state) { return RgbToColor(strip.pixel(state * 12 + 6, 6)); };
    EXPECT_EQ(PixelAt(Snapshot(button), 6, 6), cell(0));
    button.SendMessage(WM_MOUSEHOVER);
    EXPECT_EQ(PixelAt(Snapshot(button), 6, 6), cell(1));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(PixelAt(Snapshot(button), 6, 6), cell(2));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    button.EnableWindow(FALSE);
    EXPECT_EQ(PixelAt(Snapshot(button), 6, 6), cell(3));
}

TEST_F(SkinTest, TransparentCellsShowTheParentBehindTheButton)
{
    // Four cells of 10 by 10, the size the button is given below.
    QImage strip(40, 10, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);  // every cell fully transparent
    ASSERT_TRUE(strip.save(QString::fromStdString(Resource("clear.png")), "PNG"));
    CRecorderWnd parent;
    // Installed before CreateTop, so erases during creation are answered too.
    parent.handler = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_ERASEBKGND)
            return std::nullopt;
        reinterpret_cast<CDC*>(wParam)->FillSolidRect(0, 0, 100, 100, RGB(12, 34, 56));
        return TRUE;
    };
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 100, 100), WS_VISIBLE));
    CXpButtonEx button;
    ASSERT_TRUE(button.Create(&parent, 5));
    button.SetImage(Resource("clear.png").c_str());
    button.MoveWindow(20, 20, 10, 10);
    Snapshot(parent);
    // The strip adds no colour of its own, so this one must come from the parent's erase handler.
    EXPECT_EQ(PixelAt(Snapshot(button), 5, 5), RGB(12, 34, 56));
}
