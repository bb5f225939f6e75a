// The button bar: anchored placement, ids, ownership, clicks and the strip cell per state.
#include "SkinFixture.h"

#include "controls/ButtonBarImpl.h"

#include <optional>

namespace {
// One colour for each cell of the button strip, in the order normal, hovered, pressed, disabled,
// so that a single pixel tells which cell is drawn.
const COLORREF kCells[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(90, 90, 90)};

// Keeps the ids in click order, so a comparison with the whole vector also catches extra or
// repeated clicks.
struct ClickRecorder : IButtonClickSink {
    void OnButtonClick(int id) override { clicks.push_back(id); }
    std::vector<int> clicks;
};

// Provides an 800 by 300 parent window and a sink for the buttons. Both are members, so they
// outlive the bars that the test bodies hold as locals.
class ButtonBarTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its parent window.
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 800, 300), WS_VISIBLE));
    }
    // Returns the button's rectangle in the client coordinates of the parent, the system in which
    // the expected places are written. The cast is valid only for bars that are CButtonBar
    // objects.
    CRect PlaceOf(IButtonBar* bar, int id)
    {
        CBarButton* button = static_cast<CButtonBar*>(bar)->Find(id);
        CRect rect;
        if (!button)
            return rect;
        button->GetWindowRect(&rect);
        parent.ScreenToClient(&rect);
        return rect;
    }
    CRecorderWnd parent;
    ClickRecorder sink;
};
}  // namespace

TEST_F(ButtonBarTest, PlacesButtonsFromTheAnchoredCorner)
{
    // The expected corners are listed by button id, which is the position in orderAndWidth plus 1.
    struct Case {
        int marginX, marginY, spacing;
        bool left, top;
        std::vector<std::pair<int, int>> orderAndWidth;  // per id 1, 2, ...
        std::vector<CPoint> expected;
    };
    // A button is offset by the margin plus the widths and spacings of all buttons of lower order.
    // In the first case the right-anchored x values are 800 - 20 - 7 = 773, 800 - 30 - 27 = 743
    // and 800 - 25 - 57 = 718. In the third, left-anchored case the second button starts at 10 +
    // 40 + 5 = 55.
    const Case cases[] = {
        {7,
         0,
         0,
         false,
         true,
         {{0, 20}, {1, 30}, {2, 25}},
         {CPoint(800 - 20 - 7, 0), CPoint(800 - 30 - 27, 0), CPoint(800 - 25 - 57, 0)}},
        // No button of order 1: order 2 counts only the order-0 button.
        {7, 0, 0, false, true, {{0, 20}, {2, 25}}, {CPoint(773, 0), CPoint(800 - 25 - 27, 0)}},
        {10, 4, 5, true, true, {{0, 40}, {1, 30}}, {CPoint(10, 4), CPoint(10 + 45, 4)}},
        // Bottom anchoring counts y from the bottom edge (buttons 16 high).
        {0, 5, 0, true, false, {{0, 20}}, {CPoint(0, 300 - 16 - 5)}},
    };
    for (const Case& c : cases) {
        // Each case gets a new bar. The old one is destroyed at the end of the turn and takes its
        // buttons with it.
        std::unique_ptr<IButtonBar> bar(
            CreateButtonBar(&sink, &parent, c.marginX, c.marginY, c.spacing, c.left, c.top));
        for (size_t i = 0; i < c.orderAndWidth.size(); ++i) {
            const auto [order, width] = c.orderAndWidth[i];
            ASSERT_TRUE(bar->AddButton(static_cast<int>(i) + 1, order, MakeStrip(width, 16, kCells), true));
        }
        for (size_t i = 0; i < c.expected.size(); ++i) {
            CRect rect = PlaceOf(bar.get(), static_cast<int>(i) + 1);
            EXPECT_EQ(rect.TopLeft(), c.expected[i]) << "case margin " << c.marginX << " button " << i;
            // The button is as wide as one cell, not as the whole strip of four.
            EXPECT_EQ(rect.Width(), c.orderAndWidth[i].second);
            EXPECT_EQ(rect.Height(), 16);
        }
    }
}

TEST_F(ButtonBarTest, RelayoutFollowsTheRightEdgeOnly)
{
    std::unique_ptr<IButtonBar> right(CreateButtonBar(&sink, &parent, 7, 0, 0, false, true));
    std::unique_ptr<IButtonBar> left(CreateButtonBar(&sink, &parent, 7, 0, 0, true, true));
    ASSERT_TRUE(right->AddButton(1, 0, MakeStrip(20, 16, kCells), true));
    ASSERT_TRUE(left->AddButton(2, 0, MakeStrip(20, 16, kCells), true));
    // Widens the parent by 100. After Relayout the right-anchored button stands at 900 - 20 - 7 =
    // 873, while the left-anchored one stays at its margin of 7.
    parent.MoveWindow(0, 0, 900, 300);
    right->Relayout();
    left->Relayout();
    EXPECT_EQ(PlaceOf(right.get(), 1).left, 900 - 20 - 7);
    EXPECT_EQ(PlaceOf(left.get(), 2).left, 7);
}

TEST_F(ButtonBarTest, UnknownIdsAndMissingParentChangeNothing)
{
    std::unique_ptr<IButtonBar> bar(CreateButtonBar(&sink, &parent, 0, 0, 0, true, true));
    ASSERT_TRUE(bar->AddButton(1, 0, MakeStrip(20, 16, kCells), true));
    // An unknown id is no error: the calls that return a size give zero and the others give false.
    EXPECT_EQ(bar->MoveButton(9, 5, 5).cx, 0);
    EXPECT_EQ(bar->SetButtonRect(9, RECT{0, 0, 5, 5}).cy, 0);
    EXPECT_FALSE(bar->EnableButton(9, FALSE));
    EXPECT_FALSE(bar->ShowButton(9, FALSE));
    // MoveButton returns the size of the button, which the move leaves unchanged: from (50, 60) it
    // reaches to (70, 76).
    const SIZE moved = bar->MoveButton(1, 50, 60);
    EXPECT_EQ(moved.cx, 20);
    EXPECT_EQ(moved.cy, 16);
    EXPECT_EQ(PlaceOf(bar.get(), 1), CRect(50, 60, 70, 76));
    // The RECT holds edges and not a size, so the new width is 41 - 1 = 40.
    const SIZE sized = bar->SetButtonRect(1, RECT{1, 2, 41, 12});
    EXPECT_EQ(sized.cx, 40);
    EXPECT_EQ(PlaceOf(bar.get(), 1), CRect(1, 2, 41, 12));

    // A bar can be created without a parent window, but adding a button to it fails.
    std::unique_ptr<IButtonBar> orphan(CreateButtonBar(&sink, nullptr, 0, 0, 0, true, true));
    EXPECT_FALSE(orphan->AddButton(1, 0, MakeStrip(20, 16, kCells), true));
}

TEST_F(ButtonBarTest, AReusedIdDestroysTheFirstButton)
{
    std::unique_ptr<IButtonBar> bar(CreateButtonBar(&sink, &parent, 0, 0, 0, true, true));
    ASSERT_TRUE(bar->AddButton(5, 0, MakeStrip(20, 16, kCells), true));
    // Keeps the window handle and not the button pointer, because the button may no longer exist
    // after the second AddButton, while IsWindow can still be asked about the handle.
    HWND first = static_cast<CButtonBar*>(bar.get())->Find(5)->m_hWnd;
    ASSERT_TRUE(bar->AddButton(5, 0, MakeStrip(30, 16, kCells), true));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(PlaceOf(bar.get(), 5).Width(), 30);
    HWND second = static_cast<CButtonBar*>(bar.get())->Find(5)->m_hWnd;
    // The bar owns its button windows, so destroying it must destroy the one that is left.
    bar.reset();
    EXPECT_FALSE(IsWindow(second));
}

TEST_F(ButtonBarTest, AClickReportsTheIdToTheSinkOfItsTime)
{
    std::unique_ptr<IButtonBar> bar(CreateButtonBar(&sink, &parent, 0, 0, 0, true, true));
    ASSERT_TRUE(bar->AddButton(1000, 0, MakeStrip(20, 16, kCells), true));
    ClickRecorder later;
    // Affects only buttons added from here on; button 1000 keeps the sink that was set when it was
    // added.
    bar->SetSink(&later);
    ASSERT_TRUE(bar->AddButton(2000, 1, MakeStrip(20, 16, kCells), true));
    auto* bar1 = static_cast<CButtonBar*>(bar.get());
    // Both clicks come after the change of sink, so the two records differ only by the sink each
    // button was added with.
    for (int id : {1000, 2000}) {
        QWidget* widget = bar1->Find(id)->GetWidget();
        SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
        SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(5, 5));
    }
    // A release outside the button is no click.
    QWidget* widget = bar1->Find(1000)->GetWidget();
    SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    // The button is 20 wide, so x = 50 lies outside. The press alone must not report, and
    // sink.clicks keeps its single 1000.
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(50, 5));
    EXPECT_EQ(sink.clicks, std::vector<int>{1000});
    EXPECT_EQ(later.clicks, std::vector<int>{2000});
}

TEST_F(ButtonBarTest, EachStateShowsItsCellOfTheStrip)
{
    std::unique_ptr<IButtonBar> bar(CreateButtonBar(&sink, &parent, 0, 0, 0, true, true));
    ASSERT_TRUE(bar->AddButton(1, 0, MakeStrip(30, 16, kCells), true));
    CBarButton* button = static_cast<CButtonBar*>(bar.get())->Find(1);
    EXPECT_EQ(PixelAt(Snapshot(*button), 15, 8), kCells[0]);
    // SendMessage returns only after the message is handled, so the snapshot on the next line
    // already shows the new state.
    button->SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(PixelAt(Snapshot(*button), 15, 8), kCells[1]);
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(PixelAt(Snapshot(*button), 15, 8), kCells[2]);
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Releasing inside the button goes back to the hovered cell, not the normal one. The pixel is
    // the last corner of the 30 by 16 button, which shows that the cell fills it to the edge.
    EXPECT_EQ(PixelAt(Snapshot(*button), 29, 15), kCells[1]);
    button->SendMessage(WM_MOUSELEAVE);
    // The first corner is checked here, so an offset into a neighbouring cell would show.
    EXPECT_EQ(PixelAt(Snapshot(*button), 0, 0), kCells[0]);
    ASSERT_TRUE(bar->EnableButton(1, FALSE));
    EXPECT_EQ(PixelAt(Snapshot(*button), 15, 8), kCells[3]);
    ASSERT_TRUE(bar->EnableButton(1, TRUE));
    // Enabling brings back the normal cell, since the pointer left before the button was disabled.
    EXPECT_EQ(PixelAt(Snapshot(*button), 15, 8), kCells[0]);
}
