// The grid of equal cells: layout, scrolling, the wheel, clicks and the two avatar pickers.
#include "SkinFixture.h"

#include "controls/ListCtrlPictureAvatar.h"
#include "controls/ListCtrlTableAvatar.h"
#include "platform/draw/AvatarMap.h"

namespace {
constexpr int kBar = 17;  // the standard vertical bar takes this much of the window's width

// A grid of w x h cells that records the scroll messages it gets.
class CTestGrid : public CListCtrlEx {
public:
    CTestGrid(int w, int h)
    {
        m_cellWidth = w;
        m_cellHeight = h;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_VSCROLL)
            scrolls.push_back(LOWORD(wParam));
        return CListCtrlEx::WindowProc(message, wParam, lParam);
    }
    std::vector<int> scrolls;
};

// A grid that fills each cell with its own colour and records the cells it drew.
class CColourGrid : public CTestGrid {
public:
    CColourGrid() : CTestGrid(68, 68) {}
    void DrawCell(CDC* dc, int index) override
    {
        drawn.push_back(index);
        CRect cell = GetCellRect(index);
        dc->FillSolidRect(&cell, colours[static_cast<size_t>(index)]);
    }
    std::vector<COLORREF> colours = std::vector<COLORREF>(10, RGB(10, 20, 30));
    std::vector<int> drawn;
};

struct Selections : IListCtrlExSink {
    void OnCellSelected(int userValue, int index) override { calls.emplace_back(userValue, index); }
    std::vector<std::pair<int, int>> calls;
};

class GridTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 800, 600), WS_VISIBLE));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        SkinTest::TearDown();
    }
    // A client of width x height (the bar comes on top of the width).
    void Make(CListCtrlEx& grid, int width, int height, int count)
    {
        ASSERT_EQ(grid.Create(&parent, CRect(0, 0, width + kBar, height), RGB(240, 240, 240), 1, 1, 77, &sink, 1.0),
                  &grid);
        grid.SetItemCount(count);
    }
    CRecorderWnd parent;
    Selections sink;
};

// A 96 x 96 picture of one colour (or transparent when alpha is 0), added to the avatar map once.
void AddAvatar(int number, int width, int height, QRgb colour)
{
    if (CAvatarMap::Instance().Find(number))
        return;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    auto avatar = std::make_unique<CImage>();
    avatar->Attach(CreateBitmapFromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), 32),
                   qAlpha(colour) != 255);
    CAvatarMap::Instance().Add(number, std::move(avatar));
}
}  // namespace

TEST_F(GridTest, LayoutSpreadsTheSpareWidthAndCountsRowsAndPage)
{
    struct Case {
        int width, height, cell, count;
        int columns, gapX, gapY, rows, page;
    };
    const Case cases[] = {
        {500, 300, 68, 20, 7, 3, 8, 3, 3},  // (500 - 476) / 8 = 3
        {230, 300, 68, 11, 3, 6, 8, 4, 3},  // eleven cells in three columns: four rows
        {210, 100, 68, 5, 2, 24, 8, 3, 1},  // two columns fit with their 2-pixel gaps only
        {134, 600, 134, 3, 1, 0, 8, 3, 4},  // too narrow for gaps: one column without a gap
        {1, 100, 68, 4, 1, 0, 8, 4, 1},  // one pixel: one column, nothing divided by zero
    };
    for (const Case& c : cases) {
        CTestGrid grid(c.cell, c.cell);
        Make(grid, c.width, c.height, c.count);
        EXPECT_EQ(grid.GetColumnCount(), c.columns) << c.width;
        EXPECT_EQ(grid.GetGaps(), CSize(c.gapX, c.gapY)) << c.width;
        EXPECT_EQ(grid.GetRowCount(), c.rows) << c.width;
        EXPECT_EQ(grid.GetPageRows(), c.page) << c.width;
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        grid.GetScrollInfo(SB_VERT, &info);
        EXPECT_EQ(info.nMax, c.rows - 1) << c.width;
        EXPECT_EQ(static_cast<int>(info.nPage), std::min(c.page, c.rows))
            << c.width;  // the bar keeps the page within the range
        grid.DestroyWindow();
    }
}

TEST_F(GridTest, CellsHitAndSelection)
{
    CTestGrid grid(68, 68);
    Make(grid, 500, 300, 10);
    EXPECT_EQ(grid.GetCellRect(0), CRect(3, 8, 71, 76));
    EXPECT_EQ(grid.GetCellRect(8), CRect(3 + 71, 8 + 76, 142, 152));
    EXPECT_EQ(grid.GetCellRect(10), CRect(0, 0, 0, 0));
    int index = 0;
    EXPECT_TRUE(grid.HitTest(CPoint(80, 90), &index));
    EXPECT_EQ(index, 8);
    EXPECT_FALSE(grid.HitTest(CPoint(1, 1), &index));  // in a gap
    EXPECT_EQ(index, -1);

    grid.SetCurSel(50, TRUE);
    EXPECT_EQ(grid.GetCurSel(), 9);
    grid.SetCurSel(-1, TRUE);
    EXPECT_EQ(grid.GetCurSel(), -1);

    // A click on a new cell tells the sink; on the current cell again, nothing.
    const CRect cell = grid.GetCellRect(8);
    for (int i = 0; i < 2; ++i)
        grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 5, cell.top + 5));
    EXPECT_EQ(sink.calls, (std::vector<std::pair<int, int>>{{77, 8}}));
    EXPECT_EQ(grid.GetCurSel(), 8);
    EXPECT_EQ(grid.SendMessage(WM_GETDLGCODE), DLGC_WANTALLKEYS);
}

// Once drawn, a repaint of one cell draws that cell again and no other; a repaint of the whole
// grid draws every cell.
TEST_F(GridTest, ARepaintOfOneCellDrawsOnlyThatCell)
{
    CColourGrid grid;
    Make(grid, 500, 300, 10);
    Snapshot(grid);
    PumpFor(100);  // the first paints, of the whole grid
    grid.drawn.clear();
    grid.colours[0] = RGB(200, 0, 0);  // changed, drawn with the next whole repaint
    grid.colours[8] = RGB(0, 200, 0);
    const CRect cell = grid.GetCellRect(8);
    grid.InvalidateRect(&cell, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return !grid.drawn.empty(); }));
    PumpFor(50);
    EXPECT_EQ(grid.drawn, std::vector<int>{8});
    grid.drawn.clear();
    grid.Invalidate(FALSE);
    ASSERT_TRUE(PumpUntil([&] { return !grid.drawn.empty(); }));
    PumpFor(50);
    EXPECT_EQ(grid.drawn.size(), 10u);
    const QImage all = Snapshot(grid);
    EXPECT_EQ(PixelAt(all, grid.GetCellRect(0).left + 5, grid.GetCellRect(0).top + 5), RGB(200, 0, 0));
    EXPECT_EQ(PixelAt(all, cell.left + 5, cell.top + 5), RGB(0, 200, 0));
}

TEST_F(GridTest, ScrollingKeepsTheFirstRowWithinRowsLessPage)
{
    CTestGrid grid(68, 68);
    Make(grid, 500, 300, 70);  // 10 rows of 7, 3 in view
    ASSERT_EQ(grid.GetRowCount(), 10);
    EXPECT_EQ(grid.ScrollToRow(-1), 0);
    EXPECT_EQ(grid.ScrollToRow(9), 8);  // rows - page + 1: refused
    EXPECT_EQ(grid.GetFirstRow(), 0);
    EXPECT_EQ(grid.ScrollToRow(7), 0);
    EXPECT_EQ(grid.GetFirstRow(), 7);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), 7);
    EXPECT_EQ(grid.GetCellRect(49).top, 8);  // row 7 is at the top

    struct Step {
        int code, thumb, firstRow;
    };
    const Step steps[] = {{SB_TOP, 0, 0},    {SB_LINEDOWN, 0, 1},   {SB_PAGEDOWN, 0, 4}, {SB_LINEUP, 0, 3},
                          {SB_BOTTOM, 0, 3}, {SB_THUMBTRACK, 6, 6}, {SB_PAGEUP, 0, 3},   {SB_ENDSCROLL, 0, 3}};
    for (const Step& s : steps) {
        grid.SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, s.thumb), 0);
        EXPECT_EQ(grid.GetFirstRow(), s.firstRow) << s.code;
    }
    // Selecting a cell out of view scrolls it in: below, it becomes the last visible row.
    grid.SetCurSel(69, TRUE);
    EXPECT_EQ(grid.GetFirstRow(), 7);
    grid.SetCurSel(3, TRUE);
    EXPECT_EQ(grid.GetFirstRow(), 0);

    // The count shrunk, or the view grown, while scrolled: the first row comes back within rows -
    // page, and the top stays within reach.
    grid.ScrollToRow(7);
    grid.SetItemCount(21);  // 3 rows, all in view
    EXPECT_EQ(grid.GetFirstRow(), 0);
    grid.SetItemCount(70);
    grid.ScrollToRow(7);
    grid.MoveWindow(0, 0, 500 + kBar, 800);  // 10 pages of rows: every row in view
    EXPECT_EQ(grid.GetFirstRow(), 0);
    EXPECT_EQ(grid.GetCellRect(0).top, 8);
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    EXPECT_EQ(grid.GetFirstRow(), 0);
}

TEST_F(GridTest, WheelStepsAddUpToOneLinePosted)
{
    CTestGrid grid(68, 68);
    Make(grid, 500, 300, 70);
    CPoint inside(50, 50);
    grid.ClientToScreen(&inside);
    const LPARAM at = MAKELPARAM(inside.x, inside.y);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -40), at), TRUE);
        PumpFor(30);
        EXPECT_TRUE(grid.scrolls.empty());
    }
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -40), at);
    ASSERT_TRUE(PumpUntil([&] { return !grid.scrolls.empty(); }));
    EXPECT_EQ(grid.scrolls, std::vector<int>{SB_LINEDOWN});
    EXPECT_EQ(grid.GetFirstRow(), 1);
    // Turned away from the user: a line up; outside the window: ignored.
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(700, 500));
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at);
    ASSERT_TRUE(PumpUntil([&] { return grid.scrolls.size() == 2; }));
    EXPECT_EQ(grid.scrolls.back(), SB_LINEUP);
    EXPECT_EQ(grid.GetFirstRow(), 0);
}

TEST_F(GridTest, PictureCellsShowTheirAvatarsInFrames)
{
    AddAvatar(0, 96, 96, qRgb(200, 30, 30));
    AddAvatar(1, 96, 96, qRgb(30, 30, 200));
    CListCtrlPictureAvatar grid;
    Make(grid, 500, 300, 3);
    grid.SetCurSel(1, FALSE);
    const QImage shot = Snapshot(grid);
    const CRect c0 = grid.GetCellRect(0), c1 = grid.GetCellRect(1), c2 = grid.GetCellRect(2);
    EXPECT_EQ(PixelAt(shot, c0.left + 34, c0.top + 34), RGB(200, 30, 30));
    EXPECT_EQ(PixelAt(shot, c1.left + 34, c1.top + 34), RGB(30, 30, 200));
    EXPECT_EQ(PixelAt(shot, c0.left, c0.top + 30), COLORREF(0xCCCDCB));
    EXPECT_EQ(PixelAt(shot, c0.left + 1, c0.top + 30), RGB(240, 240, 240));
    EXPECT_EQ(PixelAt(shot, c1.left, c1.top + 30), COLORREF(0xFE8800));
    EXPECT_EQ(PixelAt(shot, c1.left + 1, c1.top + 30), COLORREF(0xFE8800));
    // No picture for avatar 2: background and frame only.
    EXPECT_EQ(PixelAt(shot, c2.left + 34, c2.top + 34), RGB(240, 240, 240));
}

TEST_F(GridTest, TableCellsSeatTheFigureAtTheTable)
{
    AddAvatar(523, 150, 60, qRgb(30, 160, 30));  // the table
    AddAvatar(10001, 684, 146, qRgb(230, 200, 20));  // figure 1; figure 0 has none
    CListCtrlTableAvatar grid;
    Make(grid, 500, 300, 2);
    const QImage shot = Snapshot(grid);
    const CRect c0 = grid.GetCellRect(0), c1 = grid.GetCellRect(1);
    // The table at (26, 72) of the 210 x 218 scene, shown at 130 x 130 from (2, 2) of the cell.
    auto at = [](const CRect& cell, int sx, int sy) {
        return CPoint(cell.left + 2 + sx * 130 / 210, cell.top + 2 + sy * 130 / 218);
    };
    const CPoint table = at(c0, 100, 100);
    EXPECT_EQ(PixelAt(shot, table.x, table.y), RGB(30, 160, 30));
    const CPoint white = at(c0, 100, 20);
    EXPECT_EQ(PixelAt(shot, white.x, white.y), RGB(255, 255, 255));
    const CPoint figure = at(c1, 60, 100);
    EXPECT_EQ(PixelAt(shot, figure.x, figure.y), RGB(230, 200, 20));
    EXPECT_EQ(PixelAt(shot, c0.left + 1, c0.top + 1), COLORREF(0x9F7251));
}
