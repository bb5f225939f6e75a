// Tree-list drawing probes: the control paints into a bitmap through WM_PAINT with a DC.
#include "TreeListFixture.h"

#include "platform/win/SysColors.h"
#include "platform/win/WindowHost.h"
#include "tests/fixtures/TestCanvas.h"

#include <QImage>
#include <QPainter>

namespace {
// Dark pixels are text (the text colour is black on white).
bool Dark(COLORREF c)
{
    // All three channels must be dark, so a pure blue or green picture does not count as ink, nor
    // does the light edge of a smoothed letter.
    return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
}

// A list of solid squares, one colour each.
HIMAGELIST SolidList(int size, std::initializer_list<QRgb> colours)
{
    // The caller owns the list and must destroy it, after taking it away from the control.
    HIMAGELIST list = ImageList_Create(size, size, ILC_MASK | ILC_COLORDDB, 4, 4);
    // The squares lie side by side in one strip, which becomes one picture each: four colours at
    // size 16 make a strip of 64 by 16.
    QImage strip(size * static_cast<int>(colours.size()), size, QImage::Format_RGB32);
    int x = 0;
    for (QRgb c : colours) {
        // The painter is a temporary that ends with this statement, so its drawing is finished
        // before the strip is used.
        QPainter(&strip).fillRect(x, 0, size, size, QColor::fromRgb(c));
        x += size;
    }
    // Magenta is the mask colour. A square in that colour would come out transparent, so callers
    // have to avoid it.
    TreeListAddPicture(list, strip, RGB(255, 0, 255));
    return list;
}

struct Ink {
    // The start values are an empty box that the first dark pixel replaces. If none is found right
    // stays at -1, which tests can check for.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// x1 and y1 are not examined, but the box returned includes its right and bottom pixels.
Ink InkIn(CDC& dc, int x0, int y0, int x1, int y1)
{
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Dark(dc.GetPixel(x, y))) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}
}  // namespace

// Paints into a bitmap of known background and reads single pixels back. Positions follow from the
// column widths, the indent and the row height, so they hold for whatever font the control uses.
class TreeListPaintTest : public TreeListTest {
protected:
    void PaintInto(Canvas& canvas) { tree.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(&canvas.dc)); }
    int RowHeight() const { return static_cast<int>(tree.SendMessage(TVM_GETITEMHEIGHT)); }
};

TEST_F(TreeListPaintTest, ALongTextIsCutAndEndsWithDots)
{
    Make(0, 300, 200);
    std::string text(600, 'W');
    Insert(TVI_ROOT, text.c_str());
    Canvas canvas(300, 200, RGB(255, 255, 255));
    PaintInto(canvas);
    const int h = RowHeight();
    Ink all = InkIn(canvas.dc, 0, 0, 300, h);
    ASSERT_GT(all.right, 0);
    EXPECT_LT(all.right, 300);
    // The end of the row holds the dots: ink only in the lower part of the text.
    Ink dots = InkIn(canvas.dc, all.right - 5, 0, all.right + 1, h);
    // The first 40 pixels hold whole letters and give the height to compare with.
    Ink letters = InkIn(canvas.dc, 0, 0, 40, h);
    // Dots sit low in the line. If the letters covered 3 to 12, the middle would be 3 + 9 / 2 = 7
    // and the dots would have to start at 8 or lower.
    EXPECT_GT(dots.top, letters.top + (letters.bottom - letters.top) / 2);
    // The cut must come near the right edge, not early in the row.
    EXPECT_GT(all.right, 250);
}

TEST_F(TreeListPaintTest, AColumnTooNarrowForAnyLetterShowsOnlyTheDots)
{
    Make(0, 300, 200);
    tree.InsertColumn(0, nullptr, -1, 100);
    tree.InsertColumn(1, nullptr, -1, 22);
    tree.InsertColumn(2, nullptr, -1, 100);
    HTREEITEM a = Insert(TVI_ROOT, "a");
    tree.SetItem(a, 1, TVIF_TEXT, "WWWW", 0, 0, 0, 0, 0);
    Canvas canvas(300, 200, RGB(255, 255, 255));
    PaintInto(canvas);
    const int h = RowHeight();
    // Column 1 covers x = 100 to 121; the scan stops just short of its last pixel.
    Ink cell = InkIn(canvas.dc, 100, 0, 121, h);
    Ink tree0 = InkIn(canvas.dc, 0, 0, 99, h);
    // Without this check an empty cell would pass the next one, because its top is still the huge
    // start value.
    ASSERT_GE(cell.right, 0);
    EXPECT_GT(cell.top, tree0.top + (tree0.bottom - tree0.top) / 2);
}

TEST_F(TreeListPaintTest, ACellImageFrom10000OnIsDrawnFromTheStateList)
{
    Make(0, 300, 200);
    HIMAGELIST normal = SolidList(16, {qRgb(0, 0, 255)});
    // The four colours differ, so a wrong index shows up as a wrong colour.
    HIMAGELIST state = SolidList(16, {qRgb(10, 10, 10), qRgb(20, 20, 20), qRgb(30, 30, 30), qRgb(0, 200, 0)});
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(normal));
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(state));
    EXPECT_EQ(tree.SendMessage(TVM_GETIMAGELIST, TVSIL_STATE), reinterpret_cast<LRESULT>(state));
    tree.InsertColumn(0, nullptr, -1, 100);
    tree.InsertColumn(1, nullptr, -1, 100);
    HTREEITEM a = Insert(TVI_ROOT, "a");
    // 10003 stands for picture 10003 - 10000 = 3 of the state list, the green one.
    tree.SetItemImage(a, 10003, 1);
    Canvas canvas(300, 200, RGB(255, 255, 255));
    PaintInto(canvas);
    const int h = RowHeight();
    // Column 1 starts at 100, and 8 pixels further is the middle of a 16-pixel picture.
    EXPECT_EQ(canvas.dc.GetPixel(100 + 8, h / 2), RGB(0, 200, 0));
    // The lists are detached before they are destroyed, since the window lives on until TearDown
    // and would otherwise keep dead handles.
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, 0);
    ImageList_Destroy(normal);
    ImageList_Destroy(state);
}

TEST_F(TreeListPaintTest, ImagesAreClippedToTheirColumn)
{
    // A 36-pixel state picture in a column of 20 does not reach into the next column.
    Make(0, 300, 200);
    HIMAGELIST normal = SolidList(30, {qRgb(0, 0, 255)});
    HIMAGELIST state = ImageList_Create(36, 17, ILC_MASK | ILC_COLORDDB, 1, 1);
    QImage wide(36, 17, QImage::Format_RGB32);
    wide.fill(qRgb(0, 200, 0));
    TreeListAddPicture(state, wide, RGB(255, 0, 255));
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(normal));
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(state));
    tree.InsertColumn(0, nullptr, -1, 20);
    tree.InsertColumn(1, nullptr, -1, 20);
    tree.InsertColumn(2, nullptr, -1, 100);
    HTREEITEM a = Insert(TVI_ROOT, "a");
    tree.SetItemImage(a, 0, 0);
    // 10000 is the first picture of the state list. The 0 in the line above comes from the normal
    // list.
    tree.SetItemImage(a, 10000, 1);
    Canvas canvas(300, 200, RGB(255, 255, 255));
    PaintInto(canvas);
    const int h = RowHeight();
    EXPECT_EQ(canvas.dc.GetPixel(10, h / 2), RGB(0, 0, 255));  // the tree column's picture
    EXPECT_EQ(canvas.dc.GetPixel(30, h / 2), RGB(0, 200, 0));  // the state picture
    // Column 2 starts at 40. Unclipped, the 36-pixel picture starting at 20 would reach x = 55, so
    // these points cover the whole overlap.
    for (int x : {41, 45, 55})
        EXPECT_EQ(canvas.dc.GetPixel(x, h / 2), RGB(255, 255, 255)) << x;
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    tree.SendMessage(TVM_SETIMAGELIST, TVSIL_STATE, 0);
    ImageList_Destroy(normal);
    ImageList_Destroy(state);
}

TEST_F(TreeListPaintTest, ADisabledWindowPaintsItsBackgroundInTheScrollBarColour)
{
    Make(0, 300, 200);
    Insert(TVI_ROOT, "a");
    tree.EnableWindow(FALSE);
    // The canvas starts black, so a background colour found later must have been painted by the
    // control.
    Canvas canvas(300, 200, RGB(0, 0, 0));
    PaintInto(canvas);
    // One point is beside the item's text and the other below the last row, as both areas have to
    // change colour.
    EXPECT_EQ(canvas.dc.GetPixel(250, 5), GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(canvas.dc.GetPixel(150, 150), GetSysColor(COLOR_SCROLLBAR));
    tree.EnableWindow(TRUE);
    PaintInto(canvas);
    EXPECT_EQ(canvas.dc.GetPixel(150, 150), GetSysColor(COLOR_WINDOW));
}

// Each level is drawn in the indent cells the hit test counts (one more with lines at root), so a
// group shows its button where a click opens it; lines join the items.
TEST_F(TreeListPaintTest, EachLevelIsIndentedByTheCellsTheHitTestCounts)
{
    // Without lines at root, top items have no button cell, and every level moves left by one
    // indent.
    for (const bool atRoot : {true, false}) {
        Make(TVS_HASBUTTONS | TVS_HASLINES | (atRoot ? TVS_LINESATROOT : 0), 300, 200);
        HIMAGELIST normal = SolidList(16, {qRgb(200, 0, 0)});
        tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(normal));
        HTREEITEM top = Insert(TVI_ROOT, "top");
        HTREEITEM one = Insert(top, "one");
        HTREEITEM two = Insert(one, "two");
        Insert(TVI_ROOT, "next");
        for (HTREEITEM h : {top, one, two})
            tree.SetItemImage(h, 0, 0);
        Expand(top, TVE_EXPAND);
        Canvas canvas(300, 200, RGB(255, 255, 255));
        PaintInto(canvas);
        const int h = RowHeight();
        const int indent = static_cast<int>(tree.SendMessage(TVM_GETINDENT));
        const int first = atRoot ? indent : 0;  // where a top item's image starts
        // Each level's image starts at first + level * indent. The pixel there must be red and the
        // one to its left must not, which pins the edge exactly.
        for (int level = 0; level < 3; ++level) {
            const int y = level * h + h / 2;
            EXPECT_NE(canvas.dc.GetPixel(first + level * indent - 1, y), RGB(200, 0, 0)) << atRoot << level;
            EXPECT_EQ(canvas.dc.GetPixel(first + level * indent, y), RGB(200, 0, 0)) << atRoot << level;
            if (level == 2)
                break;  // "two" is collapsed
            // Opens the next level and paints again, so that the coming pass finds its row on the
            // canvas. On level 0 the branch is open already.
            Expand(level == 0 ? top : one, TVE_EXPAND);
            PaintInto(canvas);
        }
        // The top item's button, in its own cell, where the hit test finds it.
        const int button = first - indent + 7;
        if (atRoot) {
            // Four pixels left of the button's middle is its frame.
            EXPECT_EQ(canvas.dc.GetPixel(button - 4, h / 2),
                      static_cast<COLORREF>(tree.SendMessage(TVM_GETBKCOLOR, TLC_BUTTONFRAME)))
                << "frame";
            // The same point goes through the hit test, so drawing and clicking cannot drift apart
            // unnoticed.
            TVHITTESTINFO hit{{button, h / 2}, 0, 0};
            EXPECT_EQ(static_cast<HTREEITEM>(tree.SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), top);
            EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
        }
        // "one"'s button sits in the second cell, below the line that joins "top" to "next".
        EXPECT_EQ(canvas.dc.GetPixel(button + indent - 4, h + h / 2),
                  static_cast<COLORREF>(tree.SendMessage(TVM_GETBKCOLOR, TLC_BUTTONFRAME)));
        tree.SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
        ImageList_Destroy(normal);
        // The window has to go before the next pass can call Make on the same object with another
        // style.
        tree.DestroyWindow();
    }
}

// Drawing a row takes its selected bit away while the caret stays. A test that wants to read
// TVIS_SELECTED therefore has to do so before it paints.
TEST_F(TreeListPaintTest, ARepaintClearsTheSelectedBitOfTheRowsDrawn)
{
    Make();
    HTREEITEM a = Insert(TVI_ROOT, "a");
    Select(a);
    ASSERT_TRUE(tree.SendMessage(TVM_GETITEMSTATE, a) & TVIS_SELECTED);
    Canvas canvas(300, 200, RGB(255, 255, 255));
    PaintInto(canvas);
    EXPECT_FALSE(tree.SendMessage(TVM_GETITEMSTATE, a) & TVIS_SELECTED);
    EXPECT_EQ(Caret(), a);
}

// A window paint draws only its update rectangle: a changed text repaints its own row, and the
// rows outside are neither drawn again nor asked for their call-back texts.
TEST_F(TreeListPaintTest, AWindowPaintDrawsOnlyItsUpdateRectangle)
{
    Make();
    // This item has no text of its own, so drawing its row makes the control ask the parent. The
    // number of questions thus shows how often the row was drawn.
    HTREEITEM asked = Insert(TVI_ROOT, LPSTR_TEXTCALLBACKA);
    Insert(TVI_ROOT, "middle");
    HTREEITEM changed = Insert(TVI_ROOT, "old");
    parent.answer = [](const Note& note, NMHDR* header) -> LRESULT {
        if (note.code == TVN_GETDISPINFOA) {
            // The text is static because the control reads the pointer after the answer has
            // returned.
            static char text[] = "asked";
            reinterpret_cast<NMTVDISPINFOA*>(header)->item.pszText = text;
        }
        return 0;
    };
    // The tree must be on screen for real window paints, which arrive through the message loop and
    // not by a direct call.
    parent.ShowWindow(SW_SHOW);
    CWindowHost* host = CWindowHost::FromHwnd(tree.m_hWnd);
    ASSERT_NE(host, nullptr);
    // Counts from the recorded notes on each call, so the result is current whenever it is asked
    // for.
    const auto asks = [&] {
        return std::count_if(parent.notes.begin(), parent.notes.end(),
                             [&](const Note& n) { return n.code == TVN_GETDISPINFOA && n.newItem == asked; });
    };
    ASSERT_TRUE(PumpUntil([&] { return asks() > 0; })) << "the first paint asks for the text";
    // A real copy is taken, as later paints change the host's buffer.
    const QImage before = host->Buffer().copy();
    const long asksBefore = asks();

    tree.SetItem(changed, 0, TVIF_TEXT, "a new text", 0, 0, 0, 0, 0);
    // The message expects the item handle in left and then overwrites the rectangle with the
    // result.
    RECT row{static_cast<LONG>(changed), 0, 0, 0};
    ASSERT_EQ(tree.SendMessage(TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)), 1);
    const auto rowShown = [&](const QImage& image) {
        return image.copy(0, row.top, image.width(), row.bottom - row.top);
    };
    // Waits for the changed row's strip of pixels to differ, not just for some paint to happen.
    ASSERT_TRUE(PumpUntil([&] { return rowShown(host->Buffer()) != rowShown(before); })) << "the row repaints";
    EXPECT_EQ(asks(), asksBefore) << "the first row was not drawn again";
    // The pixels above the row must also be untouched, which the count of questions alone would
    // not show.
    EXPECT_EQ(host->Buffer().copy(0, 0, before.width(), row.top), before.copy(0, 0, before.width(), row.top));

    // A paint into a DC paints everything.
    Canvas canvas(300, 200, RGB(255, 255, 255));
    PaintInto(canvas);
    // Exactly one more: the full paint draws the first row again and asks once for it.
    EXPECT_EQ(asks(), asksBefore + 1);
}
