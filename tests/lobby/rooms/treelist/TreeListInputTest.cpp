// Tree-list input: hit tests, clicks, keys, hot tracking and tooltips.
#include "TreeListFixture.h"

#include "tests/fixtures/TestCanvas.h"

#include <QCursor>
#include <QKeyEvent>

// Drives the control with window messages and Qt key events sent straight to it, then checks
// hit-test flags, the caret, item states and the notifications kept by the parent. Everything is
// sent synchronously, so results can be read on the next line. Points are client coordinates built
// from the row height: h / 2 is the middle of row 0 and h + h / 2 that of row 1. Several tests
// clear the parent's notes midway, so that the list compared holds one action's notifications.
class TreeListInputTest : public TreeListTest {
protected:
    // Passing a DC in wParam makes the control draw at once, without waiting for the message loop.
    // The bitmap is thrown away.
    void Paint()
    {
        Canvas canvas(600, 400, RGB(255, 255, 255));
        tree.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(&canvas.dc));
    }
    int RowHeight() const { return static_cast<int>(tree.SendMessage(TVM_GETITEMHEIGHT)); }
    // The message gives two results: the item as its return value and the place within the row in
    // flags. The item is handed out only when a pointer is given.
    UINT Hit(int x, int y, HTREEITEM* item = nullptr)
    {
        TVHITTESTINFO info{{x, y}, 0, 0};
        HTREEITEM h = static_cast<HTREEITEM>(tree.SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        if (item)
            *item = h;
        return info.flags;
    }
    void Key(int qtKey, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(tree.GetWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
        QApplication::sendEvent(tree.GetWidget(), &release);
    }
    int TextWidth(HTREEITEM item, int column = 0)
    {
        return static_cast<int>(tree.SendMessage(TLM_GETCELLTEXTWIDTH, item, column));
    }
};

TEST_F(TreeListInputTest, TheLabelReachesFivePixelsPastTheText)
{
    Make();
    HTREEITEM a = Insert(TVI_ROOT, "label");
    Paint();
    // There is no indent or image here, so the text width serves directly as an x position. The
    // label ends five pixels further: end + 3 is still on it, end + 6 is to its right.
    const int end = TextWidth(a);
    ASSERT_GT(end, 0);
    const int y = RowHeight() / 2;
    HTREEITEM hit = 0;
    EXPECT_EQ(Hit(end + 3, y, &hit), TVHT_ONITEMLABEL);
    EXPECT_EQ(hit, a);
    EXPECT_EQ(Hit(end + 6, y), TVHT_ONITEMRIGHT);
    // Row 3 is inside the 200-pixel window but holds no item, which differs from y = 500, below
    // the window.
    EXPECT_EQ(Hit(5, RowHeight() * 3), TVHT_NOWHERE);
    EXPECT_EQ(Hit(-1, y), TVHT_TOLEFT);
    EXPECT_EQ(Hit(5, 500), TVHT_BELOW);
}

TEST_F(TreeListInputTest, TheButtonIsNearTheRowMiddleOfTheItemsOwnIndentCell)
{
    Make(TVS_HASBUTTONS | TVS_HASLINES);
    tree.SendMessage(TVM_SETITEMHEIGHT, 24);
    HTREEITEM top = Insert(TVI_ROOT, "top");
    HTREEITEM one = Insert(top, "one");
    // The child is what gives "one" a button; it stays collapsed until the click at the end.
    Insert(one, "two");
    Expand(top, TVE_EXPAND);
    const int h = RowHeight();
    const int middle = h + h / 2;  // row 1, the level-1 item with a child
    // With a height of 24 the middle of row 1 is 24 + 12 = 36. Without lines at root, the cell of
    // a level-1 item starts at x = 0, so its button is around x = 7.
    EXPECT_EQ(Hit(7, middle), TVHT_ONITEMBUTTON);
    // y = 26 is still in row 1, which covers 24 to 47, but lies above the button.
    EXPECT_EQ(Hit(7, middle - 10), TVHT_ONITEMINDENT);
    // A click on the button toggles the item.
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, middle));
    EXPECT_TRUE(tree.SendMessage(TVM_GETITEMSTATE, one) & TVIS_EXPANDED);
}

TEST_F(TreeListInputTest, AClickSelectsTheItemAndTellsTheParentAfterwards)
{
    Make();
    Insert(TVI_ROOT, "a");
    HTREEITEM b = Insert(TVI_ROOT, "b");
    Paint();
    const int h = RowHeight();
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, h + h / 2));
    EXPECT_EQ(Caret(), b);
    // The click comes last, so a parent handling NM_CLICK already finds the new caret.
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_SELCHANGINGA, TVN_SELCHANGEDA, NM_CLICK}));
    EXPECT_EQ(parent.notes.back().newItem, b);
    ASSERT_TRUE(parent.Last(TVN_SELCHANGINGA));
    EXPECT_EQ(parent.Last(TVN_SELCHANGINGA)->action, TVC_BYMOUSE);
    // A click on no item still tells the parent, with item 0.
    parent.notes.clear();
    tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 150));
    // The list has the click alone: pressing on empty space sends no selection change.
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{NM_RCLICK}));
    EXPECT_EQ(parent.notes.back().newItem, 0u);
}

TEST_F(TreeListInputTest, ADoubleClickTogglesAnItemWithChildrenThenSendsDblClk)
{
    Make();
    HTREEITEM p = Insert(TVI_ROOT, "p");
    Insert(p, "c");
    Paint();
    const int y = RowHeight() / 2;
    // The first click moves the caret to p. Clearing the notes afterwards keeps its selection
    // messages out of the list compared below.
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, y));
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, y));
    parent.notes.clear();
    tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, y));
    EXPECT_TRUE(tree.SendMessage(TVM_GETITEMSTATE, p) & TVIS_EXPANDED);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA, NM_DBLCLK}));
}

TEST_F(TreeListInputTest, CtrlPageDownScrollsAPageAndLeavesTheCaret)
{
    // 200 pixels with rows of 20 make ten rows to a page. The 41 items leave enough below for a
    // full page of scrolling.
    Make(0, 300, 200);
    tree.SendMessage(TVM_SETITEMHEIGHT, 20);
    HTREEITEM first = Insert(TVI_ROOT, "first");
    for (int i = 0; i < 40; ++i)
        Insert(TVI_ROOT, "row");
    Select(first);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    // A page moves by one row less than fits, so one old row stays in view: the top goes from 0 to
    // 9.
    EXPECT_EQ(TopRow(), 10 - 1);
    EXPECT_EQ(Caret(), first);
    // Without Ctrl the caret moves by the same page.
    Key(Qt::Key_PageDown, Qt::NoModifier);
    // The caret was still on row 0, although scrolled out of view, and so lands on row 9.
    EXPECT_EQ(tree.SendMessage(TLM_GETROWOFITEM, 0, Caret()), 9);
    ASSERT_TRUE(parent.Last(TVN_KEYDOWN));
    // The parent sees the Windows key code, not the Qt one.
    EXPECT_EQ(parent.Last(TVN_KEYDOWN)->key, static_cast<UINT>(VK_NEXT));
}

// Each key builds on the state the one before left: Right opens p, which makes c the next row for
// Down, and Backspace goes up to the parent. Home has to put the caret back on p before Left can
// close it.
TEST_F(TreeListInputTest, ArrowsWalkTheRowsAndOpenAndCloseBranches)
{
    Make(TVS_HASBUTTONS);
    HTREEITEM p = Insert(TVI_ROOT, "p");
    HTREEITEM c = Insert(p, "c");
    HTREEITEM q = Insert(TVI_ROOT, "q");
    Select(p);
    Key(Qt::Key_Right, Qt::NoModifier);
    EXPECT_TRUE(tree.SendMessage(TVM_GETITEMSTATE, p) & TVIS_EXPANDED);
    Key(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(Caret(), c);
    Key(Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(Caret(), p);
    Key(Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(Caret(), q);
    Key(Qt::Key_Home, Qt::NoModifier);
    Key(Qt::Key_Left, Qt::NoModifier);
    EXPECT_FALSE(tree.SendMessage(TVM_GETITEMSTATE, p) & TVIS_EXPANDED);
}

TEST_F(TreeListInputTest, HotTrackingReportsEnteringAndLeaving)
{
    Make(TVS_TRACKSELECT);
    HTREEITEM a = Insert(TVI_ROOT, "a");
    Paint();
    tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    ASSERT_TRUE(parent.Last(TLN_ITEMENTER));
    EXPECT_EQ(parent.Last(TLN_ITEMENTER)->newItem, a);
    // The hot item is read back through the drop-highlight query.
    EXPECT_EQ(Next(0, TVGN_DROPHILITE), a);
    // y = 150 is below the single row, so the pointer leaves a without entering another item.
    tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 150));
    ASSERT_TRUE(parent.Last(TLN_ITEMLEAVE));
    EXPECT_EQ(parent.Last(TLN_ITEMLEAVE)->newItem, a);
    EXPECT_EQ(Next(0, TVGN_DROPHILITE), 0u);
}

TEST_F(TreeListInputTest, ACutTextShowsItsTipAndAFittingOneDoesNot)
{
    Make(0, 200, 200);
    // Two columns of 100 fill the window, so the long text is cut at its column although the
    // window is wider.
    tree.InsertColumn(0, nullptr, -1, 100);
    tree.InsertColumn(1, nullptr, -1, 100);
    HTREEITEM a = Insert(TVI_ROOT, "short");
    HTREEITEM b = Insert(TVI_ROOT, "a text much wider than its column");
    Paint();
    HWND tip = reinterpret_cast<HWND>(tree.SendMessage(TVM_GETTOOLTIPS));
    ASSERT_TRUE(tip);
    const int h = RowHeight();
    tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, h / 2));
    EXPECT_FALSE(TreeListTipShown(tip));
    tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, h + h / 2));
    EXPECT_TRUE(TreeListTipShown(tip));
    // Moving to empty space takes the tip away again.
    tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 150));
    EXPECT_FALSE(TreeListTipShown(tip));
    (void)a;
    (void)b;
}

TEST_F(TreeListInputTest, AnInfoTipWithADelayShowsAfterItsTicks)
{
    Make(0, 300, 200);
    SetExStyle(TLS_EX_INFOTIPS);
    Insert(TVI_ROOT, "a");
    Paint();
    parent.answer = [](const Note& n, NMHDR* header) -> LRESULT {
        if (n.code != TLN_GETINFOTIP)
            return 0;
        auto* nm = reinterpret_cast<NMTREEVIEWA*>(header);
        // The text is written into the buffer the control supplies. The delay counts because its
        // mask bit is set with it, and the return value 1 says that the parent gave a tip.
        std::strcpy(nm->itemNew.pszText, "the parent's tip");
        nm->itemNew.mask |= TLIF_TIPDELAY;
        nm->itemNew.lParam = 1200;
        return 1;
    };
    HWND tip = reinterpret_cast<HWND>(tree.SendMessage(TVM_GETTOOLTIPS));
    POINT at{3, RowHeight() / 2};
    POINT screen = at;
    tree.ClientToScreen(&screen);
    // Sending WM_MOUSEMOVE does not move the real pointer, so it is placed over the same spot
    // first.
    QCursor::setPos(screen.x, screen.y);
    tree.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(parent.Last(TLN_GETINFOTIP));
    EXPECT_FALSE(TreeListTipShown(tip));
    // The ticks are sent by hand, which spares the test the real wait. After two the tip is still
    // hidden, and the third brings it up.
    tree.SendMessage(WM_TIMER, 14610);
    tree.SendMessage(WM_TIMER, 14610);
    EXPECT_FALSE(TreeListTipShown(tip));
    tree.SendMessage(WM_TIMER, 14610);
    EXPECT_TRUE(TreeListTipShown(tip));
}
