// Tests of the props grid: cells and items, drag and swap, the tip messages and the painting.
#include "parvio/PropGrid.h"

#include "platform/draw/DrawingHelpers.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tests/fixtures/TestCanvas.h"
#include "tools/fixtures/WinTestApp.h"
#include "platform/art/BmpFile.h"

namespace {

// The same colour as back.bmp, so a pixel of this colour means that no prop was drawn there.
constexpr COLORREF kGridBackground = RGB(0, 0x40, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// "$" separates the lines of a tip and "#" the fields of a line, whose second field is a box of
// left, top, width and height. The boxes reach to 100 x 20 and to 80 x 36, so the tip measures 100
// x 36.
constexpr const char* kTip = "a#0,0,100,20#b$c#0,20,80,16#d";

// What the parent was sent: 13024 with the tip text and rectangle, or 13028.
struct TipMessage {
    UINT message;
    std::string tip;
    CRect rect;
    // Compares message, text and rectangle, so a whole sequence of messages can be checked in one
    // step, order included.
    bool operator==(const TipMessage&) const = default;
};

// Each test starts with two cells of 40 x 40 and nine props of types 1 to 9, of which only the
// first two find a cell. The parent records the tip messages in the order they arrive.
class PropGridTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        WriteBmp24(m_folder.Path() + "back.bmp", 100, 50, std::vector<uint32_t>(100 * 50, 0x00004000));
        // Type 1: red with a magenta top-left quarter; type 2: blue. Both 20 x 20.
        std::vector<uint32_t> red(20 * 20, 0x00FF0000);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                red[static_cast<size_t>(y * 20 + x)] = 0x00FF00FF;
        WriteBmp24(m_folder.Path() + "red.bmp", 20, 20, red);
        WriteBmp24(m_folder.Path() + "blue.bmp", 20, 20, std::vector<uint32_t>(20 * 20, 0x000000FF));
        // The message carries only pointers to the text and the rectangle, so both are copied
        // while it is being handled.
        m_parent.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_TABLE_PROP_TIP)
                m_tips.push_back({message, reinterpret_cast<const char*>(wParam), *reinterpret_cast<RECT*>(lParam)});
            else if (message == WM_TABLE_LEAVE_TIP)
                m_tips.push_back({message, "", CRect()});
            return std::nullopt;
        };
        ASSERT_TRUE(m_parent.CreateTop(CRect(100, 100, 500, 400)));
        ASSERT_TRUE(m_grid.Create(&m_parent, 2000, Load("back.bmp")));
        // Cells as the table window makes them from "0,0,40,40'45,0,40,40".
        std::vector<PropCell> cells(2);
        cells[0].rect = CRect(0, 0, 40, 40);
        // The 5 pixels between 40 and 45 belong to no cell; the hover and paint tests use x = 42
        // there.
        cells[1].rect = CRect(45, 0, 85, 40);
        // Only types 1 and 2 are described, so the props of types 3 to 9 have neither picture nor
        // tip.
        std::vector<PropEntry> entries(2);
        entries[0].id = 1;
        entries[0].image = Load("red.bmp");
        entries[0].text = kTip;
        entries[1].id = 2;
        entries[1].image = Load("blue.bmp");
        entries[1].text = "b#0,0,30,10#x";
        // The cells must be set before the props are placed, since each prop takes the first free
        // one.
        m_grid.SetItems(cells, entries);
        for (int32_t type = 1; type <= 9; ++type)
            m_grid.PlaceProp(type);
    }
    void TearDown() override
    {
        m_grid.DestroyWindow();
        m_parent.DestroyWindow();
    }
    HBITMAP Load(const char* name) { return LoadBitmapFile((m_folder.Path() + name).c_str()); }
    // SendMessage returns after the grid has handled the event, so a test can check the result on
    // the next line. Coordinates are relative to the grid.
    void Mouse(UINT message, int x, int y) { m_grid.SendMessage(message, 0, MAKELPARAM(x, y)); }
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        Mouse(WM_LBUTTONDOWN, fromX, fromY);
        Mouse(WM_MOUSEMOVE, toX, toY);
        Mouse(WM_LBUTTONUP, toX, toY);
    }
    CRect ItemRect(int id) const
    {
        const PropItem& item = m_grid.Items().at(id);
        return CRect(item.left, item.top, item.right, item.bottom);
    }
    // The id of the item in the cell, or -1 when the cell is free.
    int Occupant(int cell) const { return m_grid.Cells().at(cell).occupant; }
    // The grid's top-left corner on the screen.
    CPoint Origin()
    {
        CRect rect;
        m_grid.GetWindowRect(&rect);
        return rect.TopLeft();
    }

    TempProgramFolder m_folder;
    CRecorderWnd m_parent;
    CPropGrid m_grid;
    std::vector<TipMessage> m_tips;
};

TEST_F(PropGridTest, PropsFillTheFreeCellsInOrderAndTheRestHaveNone)
{
    ASSERT_EQ(m_grid.Items().size(), 9u);
    EXPECT_EQ(ItemRect(0), CRect(0, 0, 40, 40));
    EXPECT_EQ(ItemRect(1), CRect(45, 0, 85, 40));
    EXPECT_EQ(m_grid.Items().at(0).cell, 0);
    EXPECT_EQ(m_grid.Items().at(1).cell, 1);
    for (int id = 2; id < 9; ++id) {
        // Ids count from 0 in the order of placing while types start at 1, hence id + 1.
        EXPECT_EQ(m_grid.Items().at(id).type, id + 1);
        EXPECT_EQ(m_grid.Items().at(id).cell, -1);
        EXPECT_EQ(ItemRect(id), CRect());
    }
    EXPECT_EQ(Occupant(0), 0);
    EXPECT_EQ(Occupant(1), 1);
}

TEST_F(PropGridTest, DroppingOnAnOccupiedCellPicksUpItsPropForTheNextRelease)
{
    Drag(10, 10, 60, 10);
    EXPECT_EQ(m_grid.Items().at(0).cell, 1);
    EXPECT_EQ(ItemRect(0), CRect(45, 0, 85, 40));
    EXPECT_EQ(Occupant(1), 0);
    // Item 1 took item 0's place under the pointer and follows it.
    EXPECT_EQ(m_grid.Dragged(), 1);
    EXPECT_EQ(m_grid.Items().at(1).cell, -1);
    // The grip stays 10, 10 from the corner, as when item 0 was picked up: pointer 60, 10 gives
    // the corner 50, 0.
    EXPECT_EQ(ItemRect(1), CRect(50, 0, 90, 40));
    EXPECT_EQ(Occupant(0), -1);
    Mouse(WM_MOUSEMOVE, 15, 15);
    EXPECT_EQ(ItemRect(1), CRect(5, 5, 45, 45));
    // Cell 0 became free when item 0 left it, so this release ends the exchange with nothing more
    // to pick up.
    Mouse(WM_LBUTTONUP, 15, 15);
    EXPECT_EQ(m_grid.Dragged(), -1);
    EXPECT_EQ(ItemRect(1), CRect(0, 0, 40, 40));
    EXPECT_EQ(Occupant(0), 1);
    EXPECT_EQ(Occupant(1), 0);
}

TEST_F(PropGridTest, AReleaseOutsideTheCellsReturnsThePropAndDragsStayInside)
{
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_MOUSEMOVE, -50, -50);
    EXPECT_EQ(ItemRect(0), CRect(0, 0, 40, 40));
    Mouse(WM_MOUSEMOVE, 500, 500);
    // The grid is 100 x 50 and the prop 40 x 40, so its corner stops at 100 - 40 = 60 and 50 - 40
    // = 10.
    EXPECT_EQ(ItemRect(0), CRect(60, 10, 100, 50));
    // y = 46 is inside the grid but below the cells, which end at 40, so the prop goes back to
    // cell 0.
    Mouse(WM_MOUSEMOVE, 30, 46);
    Mouse(WM_LBUTTONUP, 30, 46);
    EXPECT_EQ(m_grid.Dragged(), -1);
    EXPECT_EQ(ItemRect(0), CRect(0, 0, 40, 40));
    EXPECT_EQ(Occupant(0), 0);
    // A click without a move puts the prop back where it was.
    Drag(50, 5, 50, 5);
    EXPECT_EQ(ItemRect(1), CRect(45, 0, 85, 40));
    EXPECT_EQ(Occupant(1), 1);
}

TEST_F(PropGridTest, HoveringPropsAsksForTheirTipsAndLeavingForItsEnd)
{
    const CPoint origin = Origin();
    Mouse(WM_MOUSEMOVE, 5, 5);
    Mouse(WM_MOUSEMOVE, 6, 6);  // the same prop: nothing
    // Capturing the mouse lets the grid go on receiving moves after the pointer has left it, and
    // so notice the end of the hover.
    EXPECT_EQ(CWnd::GetCapture(), &m_grid);
    Mouse(WM_MOUSEMOVE, 50, 5);  // straight onto the next prop
    // The two moves between the cells together give two leave messages, while going straight from
    // one prop to the next gave none.
    Mouse(WM_MOUSEMOVE, 42, 5);  // between the cells
    Mouse(WM_MOUSEMOVE, 42, 6);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Mouse(WM_MOUSEMOVE, 5, 5);
    // Press and release add one leave message and no new tip, although the pointer is still over
    // the prop.
    Mouse(WM_LBUTTONDOWN, 5, 5);
    Mouse(WM_LBUTTONUP, 5, 5);
    // The tip stands to the left of its prop, 4 pixels away: screen x of the prop, less the tip's
    // width, less 4. Its height is that of the boxes plus 20, so 36 becomes 56 and 10 becomes 30.
    const int x0 = origin.x + 0 - 100 - 4;
    const int x1 = origin.x + 45 - 30 - 4;
    EXPECT_EQ(m_tips,
              (std::vector<TipMessage>{
                  {WM_TABLE_PROP_TIP, kTip, CRect(x0, origin.y, x0 + 100, origin.y + 56)},
                  {WM_TABLE_PROP_TIP, "b#0,0,30,10#x", CRect(x1, origin.y, x1 + 30, origin.y + 30)},
                  {WM_TABLE_LEAVE_TIP, "", CRect()},
                  {WM_TABLE_LEAVE_TIP, "", CRect()},
                  {WM_TABLE_PROP_TIP, kTip, CRect(x0, origin.y, x0 + 100, origin.y + 56)},
                  {WM_TABLE_LEAVE_TIP, "", CRect()},
              }));
}

TEST_F(PropGridTest, APropOfAnUnknownTypeHasNoTip)
{
    CPropGrid grid;
    ASSERT_TRUE(grid.Create(&m_parent, 2001, Load("back.bmp")));
    std::vector<PropCell> cells(1);
    cells[0].rect = CRect(0, 0, 40, 40);
    // No entries are given, so type 1 is unknown to this grid even though its prop sits in the
    // cell under the pointer.
    grid.SetItems(cells, {});
    grid.PlaceProp(1);
    grid.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(m_tips.empty());
    EXPECT_EQ(grid.Hovered(), -1);
    grid.DestroyWindow();
}

// The size is the furthest right and bottom edge of the valid boxes, measured from 0, 0: a box
// 5,5,10,10 gives 15 x 15. A box needs four numbers and a field after it; further fields change
// nothing.
TEST_F(PropGridTest, TheTipIsSizedByTheBoxesOfItsLines)
{
    const struct {
        const char* tip;
        CSize size;
    } cases[] = {
        {kTip, CSize(100, 36)},
        {"plain text", CSize(0, 0)},
        {"a#0,0,5,5", CSize(0, 0)},  // two fields: no box
        {"a#1,2,3#b$c#5,5,10,10#d", CSize(15, 15)},  // three numbers are no box
        {"a#10,0,5,5#b#c#d", CSize(15, 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPropGrid::TipSize(c.tip), c.size) << c.tip;
}

TEST_F(PropGridTest, PropsArePaintedFromTheirSquareWithTheDraggedOneOnTop)
{
    auto paint = [&] {
        // The canvas starts in a colour found in none of the bitmaps, so a spot the grid failed to
        // paint would not pass for background.
        auto canvas = std::make_unique<Canvas>(100, 50, RGB(1, 2, 3));
        m_grid.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas->dc));
        return canvas;
    };
    {
        auto canvas = paint();
        // The 20 x 20 picture fills a 40 x 40 cell, so its magenta quarter covers 0 to 19 in both
        // directions and red shows from 20 on.
        EXPECT_EQ(canvas->dc.GetPixel(5, 5), kGridBackground);  // magenta is left out, stretched x2
        EXPECT_EQ(canvas->dc.GetPixel(17, 17), kGridBackground);
        EXPECT_EQ(canvas->dc.GetPixel(23, 23), kRed);
        EXPECT_EQ(canvas->dc.GetPixel(39, 5), kRed);
        EXPECT_EQ(canvas->dc.GetPixel(42, 5), kGridBackground);
        EXPECT_EQ(canvas->dc.GetPixel(50, 30), kBlue);
        EXPECT_EQ(canvas->dc.GetPixel(95, 45), kGridBackground);
    }
    // Item 1 dragged over item 0 is drawn above it.
    Mouse(WM_LBUTTONDOWN, 50, 5);
    // Gripped 5 pixels from its left edge, item 1 now starts at 25 - 5 = 20 and covers x 20 to 59.
    // At 30, 30 both props overlap; at 10, 30 there is only item 0.
    Mouse(WM_MOUSEMOVE, 25, 5);
    auto canvas = paint();
    EXPECT_EQ(canvas->dc.GetPixel(30, 30), kBlue);
    EXPECT_EQ(canvas->dc.GetPixel(10, 30), kRed);
}

TEST_F(PropGridTest, EnterAndEscapeGiveTheFocusToTheTable)
{
    for (UINT key : {VK_ESCAPE, VK_RETURN}) {
        // Needed in each pass, because the key before has moved the focus to the parent.
        m_grid.SetFocus();
        MSG msg{m_grid.m_hWnd, WM_KEYDOWN, key, 0, {0, 0}};
        EXPECT_TRUE(m_grid.PreTranslateMessage(&msg));
        EXPECT_EQ(CWnd::GetFocus(), &m_parent);
    }
    // Other keys are not consumed, so they go on to normal handling.
    MSG other{m_grid.m_hWnd, WM_KEYDOWN, 'A', 0, {0, 0}};
    EXPECT_FALSE(m_grid.PreTranslateMessage(&other));
}

}  // namespace
