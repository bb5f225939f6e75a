// Tree-list selection modes, sorting, the insertion placeholder, check boxes and drag start.
#include "TreeListFixture.h"

#include "tests/fixtures/TestCanvas.h"

#include <QKeyEvent>
#include <algorithm>

namespace {
// Gets the two items' lParam values, not their handles. A positive result puts a after b, so the
// larger value comes first. The subtraction is fit for small values like those used here.
int CompareDescending(LPARAM a, LPARAM b, LPARAM)
{
    return static_cast<int>(b - a);
}

// One call of the extended comparison, kept so that a test can check which window and items it was
// given.
struct ExCall {
    HWND control;
    HTREEITEM item, pivot;
};
// Global, and so shared between tests; clear it before the sort to be examined.
std::vector<ExCall> g_exCalls;

// Orders by rising lParam and also receives the window and both item handles, unlike the plain
// comparison.
int CompareAscendingEx(HWND control, HTREEITEM item, HTREEITEM pivot, LPARAM a, LPARAM b, LPARAM)
{
    g_exCalls.push_back({control, item, pivot});
    return static_cast<int>(a - b);
}
}  // namespace

// Clicks on rows by number and reads the selection, expansion and check states back with messages.
// The helpers count rows from the top of the window, so a row number matches an item's index only
// while the list is unscrolled and no branch is open above it. Painting clears the selected bits
// of the rows it draws, so these tests paint before they click and not between a click and its
// check, except where that effect is the subject.
class TreeListSelectionTest : public TreeListTest {
protected:
    HTREEITEM InsertParam(HTREEITEM parentItem, const char* text, LPARAM lParam)
    {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parentItem;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<char*>(text);
        insert.item.lParam = lParam;
        return static_cast<HTREEITEM>(tree.SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    bool Expanded(HTREEITEM item) const { return tree.SendMessage(TVM_GETITEMSTATE, item) & TVIS_EXPANDED; }
    bool Selected(HTREEITEM item) const { return tree.SendMessage(TVM_GETITEMSTATE, item) & TVIS_SELECTED; }
    int RowHeight() const { return static_cast<int>(tree.SendMessage(TVM_GETITEMHEIGHT)); }
    // The middle of the row, close to the left edge: with a height of 20, row 2 gives y = 2 * 20 +
    // 10 = 50.
    POINT RowPoint(int row) const { return POINT{3, row * RowHeight() + RowHeight() / 2}; }
    // A full press and release. The modifier keys go with both messages, because in multi-select
    // mode some of the work waits for the release.
    void Click(int row, WPARAM keys = 0)
    {
        POINT p = RowPoint(row);
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
        tree.SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
    }
    void Paint()
    {
        Canvas canvas(300, 200, RGB(255, 255, 255));
        tree.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(&canvas.dc));
    }
};

TEST_F(TreeListSelectionTest, SingleExpandOpensTheNewBranchAndClosesTheOldOne)
{
    Make(TVS_SINGLEEXPAND);
    HTREEITEM a = Insert(TVI_ROOT, "a");
    Insert(a, "a1");
    HTREEITEM b = Insert(TVI_ROOT, "b");
    Insert(b, "b1");
    Select(a);
    EXPECT_TRUE(Expanded(a));
    ASSERT_TRUE(parent.Last(TVN_SINGLEEXPAND));
    // Moving the caret is enough to open b and close a; no expand message is sent.
    Select(b);
    EXPECT_FALSE(Expanded(a));
    EXPECT_TRUE(Expanded(b));
    // The parent's answer may keep the old branch open.
    parent.answer = [](const Note& n, NMHDR*) -> LRESULT { return n.code == TVN_SINGLEEXPAND ? TVNRET_KEEPOLD : 0; };
    // Coming back to a opens it as before, but this time b stays open too.
    Select(a);
    EXPECT_TRUE(Expanded(a));
    EXPECT_TRUE(Expanded(b));
    // The expanded bit cannot be set directly with this style.
    TVITEMA set{};
    set.mask = TVIF_STATE;
    set.hItem = b;
    // State 0 with the expanded bit in the mask asks for the branch to be closed. The request must
    // have no effect.
    set.state = 0;
    set.stateMask = TVIS_EXPANDED;
    tree.SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set));
    EXPECT_TRUE(Expanded(b));
}

TEST_F(TreeListSelectionTest, SortingByCallBackOrdersTheChildren)
{
    Make();
    HTREEITEM one = InsertParam(TVI_ROOT, "x", 1);
    HTREEITEM three = InsertParam(TVI_ROOT, "y", 3);
    // Inserted as 1, 3, 2, the items are in neither order, so both sorts below have something to
    // move.
    HTREEITEM two = InsertParam(TVI_ROOT, "z", 2);
    TVSORTCB sort{TVI_ROOT, CompareDescending, 0};
    EXPECT_EQ(tree.SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)), 1);
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{three, two, one}));
    // The table of rows has to follow the new order, not just the links between siblings.
    EXPECT_EQ(tree.SendMessage(TLM_GETITEMOFROW, 0, 0), three);

    g_exCalls.clear();
    // The structure's field has the type of the three-argument comparison, so the longer function
    // is cast to fit. That is valid only with TLM_SORTCHILDRENEX, which calls it with its real
    // arguments.
    TVSORTCB ex{TVI_ROOT, reinterpret_cast<PFNTVCOMPARE>(reinterpret_cast<void*>(CompareAscendingEx)), 0};
    EXPECT_EQ(tree.SendMessage(TLM_SORTCHILDRENEX, 0, reinterpret_cast<LPARAM>(&ex)), 1);
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{one, two, three}));
    ASSERT_FALSE(g_exCalls.empty());
    EXPECT_EQ(g_exCalls[0].control, tree.GetSafeHwnd());

    // By text, case ignored, the children's children first with recursion.
    HTREEITEM p = Insert(TVI_ROOT, "p");
    HTREEITEM cB = Insert(p, "B");
    HTREEITEM ca = Insert(p, "a");
    // The 1 asks for recursion, so the children of p are sorted as well. Compared by character
    // code, "B" would come before "a"; ignoring case turns them round.
    EXPECT_EQ(tree.SendMessage(TVM_SORTCHILDREN, 1, static_cast<LPARAM>(TVI_ROOT)), 1);
    EXPECT_EQ(Children(p), (std::vector<HTREEITEM>{ca, cB}));
    // 999 is no item here, and the sort reports failure.
    EXPECT_EQ(tree.SendMessage(TVM_SORTCHILDREN, 0, 999), 0);
}

TEST_F(TreeListSelectionTest, TheInsertMarkIsAnEmptyItemInTheMarkColour)
{
    Make();
    tree.InsertColumn(0, nullptr, -1, 150);
    tree.InsertColumn(1, nullptr, -1, 100);
    HTREEITEM a = Insert(TVI_ROOT, "a");
    HTREEITEM b = Insert(TVI_ROOT, "b");
    tree.SendMessage(TVM_SETINSERTMARKCOLOR, 0, RGB(9, 8, 7));
    // A 0 in wParam puts the mark after the given item. The result is the handle of a real item,
    // which therefore shows up among the children.
    HTREEITEM mark = static_cast<HTREEITEM>(tree.SendMessage(TVM_SETINSERTMARK, 0, a));
    ASSERT_NE(mark, 0u);
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{a, mark, b}));
    EXPECT_EQ(tree.SendMessage(TLM_GETCELLBKCOLOR, mark, 0), static_cast<LRESULT>(RGB(9, 8, 7)));
    EXPECT_EQ(tree.SendMessage(TLM_GETCELLBKCOLOR, mark, 1), static_cast<LRESULT>(RGB(9, 8, 7)));
    // Before b this time: the old placeholder goes.
    HTREEITEM before = static_cast<HTREEITEM>(tree.SendMessage(TVM_SETINSERTMARK, 1, b));
    // Three children and not four: setting a new mark has removed the old one.
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{a, before, b}));
    // Item 0 takes the mark away and creates none, hence the result 0.
    EXPECT_EQ(tree.SendMessage(TVM_SETINSERTMARK, 0, 0), 0);
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{a, b}));
}

TEST_F(TreeListSelectionTest, CtrlAndShiftClicksSelectSeveralItemsInMultiSelectMode)
{
    Make();
    SetExStyle(TLS_EX_MULTISELECT);
    std::vector<HTREEITEM> items;
    for (const char* t : {"a", "b", "c", "d", "e"})
        items.push_back(Insert(TVI_ROOT, t));
    Paint();
    Click(0);
    // Ctrl adds c without dropping a, and the caret moves to c, from where the Shift click then
    // extends.
    Click(2, MK_CONTROL);
    EXPECT_TRUE(Selected(items[0]));
    EXPECT_TRUE(Selected(items[2]));
    EXPECT_EQ(Caret(), items[2]);
    Click(4, MK_SHIFT);
    for (int i : {2, 3, 4})
        EXPECT_TRUE(Selected(items[static_cast<size_t>(i)])) << i;
    std::vector<HTREEITEM> walked;
    for (HTREEITEM h = Next(TVI_ROOT, TLGN_NEXTSELECTED); h; h = Next(h, TLGN_NEXTSELECTED))
        walked.push_back(h);
    // The Shift range 2 to 4 is added to what was selected, so the first item is still in the
    // walk.
    EXPECT_EQ(walked, (std::vector<HTREEITEM>{items[0], items[2], items[3], items[4]}));
    // A plain click on one of the selected items keeps the others until the button goes up.
    POINT p = RowPoint(3);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    EXPECT_TRUE(Selected(items[0]));
    // Only the release reduces the selection to the clicked item. Waiting until then leaves the
    // group whole in case the press begins a drag.
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_FALSE(Selected(items[0]));
    EXPECT_TRUE(Selected(items[3]));
    EXPECT_EQ(Caret(), items[3]);
}

TEST_F(TreeListSelectionTest, AShiftClickRangeStopsAtAnItemTheParentDeletesWhenItIsSelected)
{
    Make(0, 300, 300);
    SetExStyle(TLS_EX_MULTISELECT);
    std::vector<HTREEITEM> items;
    for (const char* t : {"a", "b", "c", "d", "e", "f"})
        items.push_back(Insert(TVI_ROOT, t));
    Paint();
    Click(0);
    parent.answer = [&](const Note& n, NMHDR*) -> LRESULT {
        // Deletes "c" from inside the notification that reports its selection, while the control
        // is still working through the range.
        if (n.code == TVN_SELCHANGEDA && n.newItem == items[2] && n.oldItem == 0)
            tree.SendMessage(TVM_DELETEITEM, 0, items[2]);
        return 0;
    };
    Click(5, MK_SHIFT);
    // The answer refers to the local items vector, while the parent outlives the test body.
    // Dropping it here keeps it from being called later.
    parent.answer = nullptr;
    EXPECT_EQ(tree.SendMessage(TVM_GETCOUNT), 5);
    EXPECT_EQ(Caret(), items[5]);
    // The rows after the deleted one moved up: none of them is taken for a row of the range.
    for (size_t i : {0u, 1u, 5u})
        EXPECT_TRUE(Selected(items[i])) << i;
    for (size_t i : {3u, 4u})
        EXPECT_FALSE(Selected(items[i])) << i;
}

TEST_F(TreeListSelectionTest, ADeferredClickIsForgottenWithItsItem)
{
    Make(0, 300, 300);
    SetExStyle(TLS_EX_MULTISELECT);
    std::vector<HTREEITEM> items;
    // 64 items fill the control's table, which makes the handle of a deleted item the next one to
    // be given out.
    for (int i = 0; i < 64; ++i)
        items.push_back(Insert(TVI_ROOT, "item"));
    Select(items[0]);
    // A plain click on the selected item waits for the button to go up.
    const POINT p = RowPoint(0);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ASSERT_EQ(tree.SendMessage(TVM_DELETEITEM, 0, items[0]), 1);
    // The table is full: the next item takes the freed slot, so the same handle.
    const HTREEITEM child = Insert(items[10], "never clicked");
    ASSERT_EQ(child, items[0]);
    // The release must not act on the remembered handle, which now names another item. Selecting
    // that child would also have opened its parent, and the last check would show it.
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(Caret(), 0u);
    EXPECT_FALSE(Selected(child));
    EXPECT_FALSE(Expanded(items[10]));
}

TEST_F(TreeListSelectionTest, ARepaintClearsTheSelectionCountWithItsBits)
{
    Make();
    SetExStyle(TLS_EX_MULTISELECT);
    const HTREEITEM a = Insert(TVI_ROOT, "a");
    const HTREEITEM b = Insert(TVI_ROOT, "b");
    Paint();
    Click(0);
    Click(1, MK_CONTROL);
    ASSERT_TRUE(Selected(a) && Selected(b));
    Paint();
    // The bits are gone, but the caret is still on b.
    ASSERT_FALSE(Selected(a) || Selected(b));
    // With nothing selected any more, the caret clicked again is no change of selection.
    parent.notes.clear();
    // Were the old count of two still held, this click would look like reducing several items to
    // one and would send a selection change.
    Click(1);
    EXPECT_EQ(parent.Last(TVN_SELCHANGINGA), nullptr);
    EXPECT_EQ(Caret(), b);
}

TEST_F(TreeListSelectionTest, MovingWithTheButtonHeldStartsADragOnce)
{
    Make();
    HTREEITEM a = Insert(TVI_ROOT, "a");
    Paint();
    POINT p = RowPoint(0);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    // Twenty pixels are far enough to count as a drag; the second move belongs to the same press
    // and must not report another.
    tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x + 20, p.y));
    tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x + 30, p.y));
    std::vector<UINT> drags;
    for (const Note& n : parent.notes)
        if (n.code == TVN_BEGINDRAGA)
            drags.push_back(n.newItem);
    EXPECT_EQ(drags, (std::vector<UINT>{a}));
    EXPECT_EQ(parent.Last(TVN_BEGINDRAGA)->action, 2u);
    // The point is where the pointer was on the move that started the drag, 3 + 20 = 23, not where
    // the button went down.
    EXPECT_EQ(parent.Last(TVN_BEGINDRAGA)->point.x, p.x + 20);
}

TEST_F(TreeListSelectionTest, CheckBoxesStartUncheckedAndToggleByClickAndSpace)
{
    Make(TVS_CHECKBOXES);
    EXPECT_NE(tree.SendMessage(TVM_GETIMAGELIST, TVSIL_STATE), 0);
    HTREEITEM a = Insert(TVI_ROOT, "a");
    // The state picture's index is kept in bits 12 to 15: 0x1000 is picture 1, unchecked, and
    // 0x2000 is picture 2, checked.
    EXPECT_EQ(tree.SendMessage(TVM_GETITEMSTATE, a) & TVIS_STATEIMAGEMASK, 0x1000);
    Paint();
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, RowHeight() / 2));
    EXPECT_EQ(tree.SendMessage(TVM_GETITEMSTATE, a) & TVIS_STATEIMAGEMASK, 0x2000);
    ASSERT_TRUE(parent.Last(TLN_CHECKCHANGED));
    EXPECT_EQ(parent.Last(TLN_CHECKCHANGED)->newItem, a);
    Select(a);
    // Cleared after Select, so that whatever is found below can only come from the space key.
    parent.notes.clear();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(tree.GetWidget(), &space);
    EXPECT_EQ(tree.SendMessage(TVM_GETITEMSTATE, a) & TVIS_STATEIMAGEMASK, 0x1000);
    // The space key changes the box without the notification that a click sends.
    EXPECT_FALSE(parent.Last(TLN_CHECKCHANGED));
}

TEST_F(TreeListSelectionTest, ItemRectanglesAndUserData)
{
    Make(TVS_HASLINES);
    // The size is set before the first insert, so each item gets its eight bytes when it is
    // created.
    tree.SendMessage(TLM_SETUSERDATASIZE, 0, 8);
    HTREEITEM a = Insert(TVI_ROOT, "a");
    HTREEITEM c = Insert(a, "c");
    auto* data = reinterpret_cast<const uint8_t*>(tree.SendMessage(TLM_GETITEMUSERDATA, 0, a));
    ASSERT_TRUE(data);
    // The bytes of a new item start out as zero.
    EXPECT_EQ(std::count(data, data + 8, 0), 8);
    // The item handle goes in through left, and the call replaces it with the real edge.
    RECT rect{static_cast<LONG>(a), 0, 0, 0};
    ASSERT_EQ(tree.SendMessage(TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect)), 1);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, RowHeight());
    // A hidden item has no rectangle.
    RECT hidden{static_cast<LONG>(c), 0, 0, 0};
    // c is inside the collapsed a, so the call returns 0.
    EXPECT_EQ(tree.SendMessage(TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&hidden)), 0);
    Expand(a, TVE_EXPAND);
    // A fresh rectangle is needed for each call, since left has to hold the handle again.
    RECT child{static_cast<LONG>(c), 0, 0, 0};
    ASSERT_EQ(tree.SendMessage(TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&child)), 1);
    EXPECT_EQ(child.top, RowHeight());
    EXPECT_EQ(child.left, 0);
}
