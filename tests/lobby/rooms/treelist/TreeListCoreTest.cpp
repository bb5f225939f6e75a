// Tree-list items, rows, selection, scrolling and columns, driven by messages.
#include "TreeListFixture.h"

#include "platform/win/SysColors.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {
// The text the parent gives an item whose text is a call-back: later handles sort first.
std::string CallbackText(HTREEITEM item)
{
    // Handles from 1 to 900 give three digits each, so comparing them as text agrees with
    // comparing them as numbers: handle 1 gives "999" and handle 64 gives "936", which sorts in
    // front.
    return std::to_string(1000 - item);
}
}  // namespace

// Handles are slot numbers counted from 1, and the search for a free slot starts after the last
// one handed out, not at the lowest free one. A handle kept after its item was deleted may
// therefore stand for a new item later.
TEST_F(TreeListTest, TablesGrowFrom64To160AndFreedSlotsAreReusedAfterTheLastOneWrapping)
{
    Make();
    for (int i = 1; i <= 64; ++i)
        ASSERT_EQ(Insert(TVI_ROOT, "x"), static_cast<HTREEITEM>(i));
    ASSERT_EQ(tree.SendMessage(TVM_DELETEITEM, 0, 5), 1);
    // The table is full at 64: the search runs past the end and wraps to the freed slot.
    EXPECT_EQ(Insert(TVI_ROOT, "again"), 5u);
    // The 65th item grows the table to 160 and takes the first slot after the last handed out.
    EXPECT_EQ(Insert(TVI_ROOT, "grown"), 65u);
    // Slot 10 is free here, but the search starts after 65 and finds 66 before it would reach the
    // end of the 160 slots, so it does not wrap to 10.
    ASSERT_EQ(tree.SendMessage(TVM_DELETEITEM, 0, 10), 1);
    EXPECT_EQ(Insert(TVI_ROOT, "no wrap"), 66u);
    EXPECT_EQ(tree.SendMessage(TVM_GETCOUNT), 65);
    // A handle above the capacity is refused.
    TVITEMA get{};
    get.mask = TVIF_PARAM;
    get.hItem = 161;
    EXPECT_EQ(tree.SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)), 0);
}

// The order ignores case: "B" counts as equal to "b" and goes in front of it. Compared by
// character code, "B" would come before "a" as well.
TEST_F(TreeListTest, SortedInsertPutsAnEqualTextInFrontOfTheSiblingFound)
{
    Make();
    HTREEITEM b = Insert(TVI_ROOT, "b", TVI_SORT);
    HTREEITEM d = Insert(TVI_ROOT, "d", TVI_SORT);
    HTREEITEM a = Insert(TVI_ROOT, "a", TVI_SORT);
    HTREEITEM upperB = Insert(TVI_ROOT, "B", TVI_SORT);
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{a, upperB, b, d}));
}

TEST_F(TreeListTest, InsertPositionsPlaceTheItem)
{
    Make();
    HTREEITEM p = Insert(TVI_ROOT, "p");
    HTREEITEM c1 = Insert(p, "c1");
    HTREEITEM c2 = Insert(p, "c2");
    HTREEITEM first = Insert(p, "first", TVI_FIRST);
    // For TLI_AFTERITEM and TLI_BEFOREITEM the first argument is the sibling to insert next to,
    // not the parent; the new item gets that sibling's parent, here p.
    HTREEITEM after = Insert(c1, "after c1", TLI_AFTERITEM);
    HTREEITEM before = Insert(c1, "before c1", TLI_BEFOREITEM);
    // Positions count from 0. At this point the children are "first", "before c1", "c1", "after
    // c1" and "c2", so position 1 puts the new one between the first two.
    HTREEITEM second = Insert(p, "position 1", TLI_POSITION + 1);
    HTREEITEM top = Insert(p, "to the top level", TVI_ROOT);
    EXPECT_EQ(Children(p), (std::vector<HTREEITEM>{first, second, before, c1, after, c2}));
    // TVI_ROOT as insert-after appends at the top level whatever the parent.
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<HTREEITEM>{p, top}));
    EXPECT_EQ(Next(top, TVGN_PARENT), 0u);
    EXPECT_EQ(Insert(999, "bad parent"), 0u);
}

// While the parent is asked for the texts of a sorted insert or of a sort, items are neither
// inserted nor deleted (a sort the parent runs meanwhile included): the insert or the sort goes on
// over the items it found.
TEST_F(TreeListTest, WhileTextsAreAskedForSortingItemsAreNeitherInsertedNorDeleted)
{
    Make();
    HTREEITEM p = 0;
    struct Meanwhile {
        const char* name;
        std::function<LRESULT()> parentDoes;  // what the parent sends when first asked for a text
    };
    // The actions capture p by reference, because each run below builds its tree anew and p gets
    // its handle only then.
    const Meanwhile cases[] = {
        {"delete the parent", [&] { return tree.SendMessage(TVM_DELETEITEM, 0, p); }},
        {"delete a child", [&] { return tree.SendMessage(TVM_DELETEITEM, 0, Next(p, TVGN_CHILD)); }},
        {"insert a child", [&] { return static_cast<LRESULT>(Insert(p, "new")); }},
        {"sort, then delete a child",
         [&] {
             // This inner sort is allowed and returns 1, but its end must not lift the ban that
             // the outer sort or insert set: the delete that follows still has to be refused.
             EXPECT_EQ(tree.SendMessage(TVM_SORTCHILDREN, 0, p), 1);
             return tree.SendMessage(TVM_DELETEITEM, 0, Next(p, TVGN_CHILD));
         }},
    };
    for (const bool sortedInsert : {true, false}) {
        for (const Meanwhile& c : cases) {
            SCOPED_TRACE(std::string(sortedInsert ? "sorted insert, " : "sort, ") + c.name);
            tree.SendMessage(TVM_DELETEITEM, 0, 0);
            bool armed = false;
            // Starts at -1 so that the later check for 0 also proves that the parent was asked for
            // a text and its action ran.
            LRESULT refused = -1;
            parent.answer = [&](const Note& n, NMHDR* header) -> LRESULT {
                if (n.code != TVN_GETDISPINFOA)
                    return 0;
                if (armed) {
                    // Disarmed before the action runs: the inner sort asks for texts too and would
                    // otherwise start the action again from within itself.
                    armed = false;
                    refused = c.parentDoes();
                }
                std::strcpy(reinterpret_cast<NMTVDISPINFOA*>(header)->item.pszText, CallbackText(n.newItem).c_str());
                return 0;
            };
            // 63 items: a sorted insert places the 64th, which fills the table. The children are in
            // text order for the sorted insert, in reverse order for the sort.
            p = Insert(TVI_ROOT, "p");
            for (int i = 0; i < 62; ++i)
                Insert(p, LPSTR_TEXTCALLBACKA, sortedInsert ? TVI_FIRST : TVI_LAST);
            armed = true;
            if (sortedInsert) {
                EXPECT_NE(Insert(p, LPSTR_TEXTCALLBACKA, TVI_SORT), 0u);
            } else {
                EXPECT_EQ(tree.SendMessage(TVM_SORTCHILDREN, 0, p), 1);
            }
            parent.answer = nullptr;
            EXPECT_EQ(refused, 0);
            const std::vector<HTREEITEM> children = Children(p);
            // The sorted insert adds its own item to the 62 children and the sort adds none. A
            // child inserted or deleted by the parent would change these counts.
            EXPECT_EQ(children.size(), sortedInsert ? 63u : 62u);
            EXPECT_TRUE(std::is_sorted(children.begin(), children.end(),
                                       [](HTREEITEM a, HTREEITEM b) { return CallbackText(a) < CallbackText(b); }));
        }
    }
}

// A subtree goes child by child and its rows are rebuilt after the last one: meanwhile the parent,
// told of each item deleted, finds on the rows only items that are still there.
TEST_F(TreeListTest, WhileASubtreeIsDeletedTheRowsShowOnlyItemsStillThere)
{
    Make(0, 300, 300);
    const int height = static_cast<int>(tree.SendMessage(TVM_GETITEMHEIGHT));
    const struct {
        const char* name;
        bool all;
    } cases[] = {{"one subtree", false}, {"every item", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTREEITEM p = Insert(TVI_ROOT, "p");
        for (const char* text : {"a", "b", "c"})
            Insert(p, text);
        Expand(p, TVE_EXPAND);
        Insert(TVI_ROOT, "q");
        std::vector<std::string> stale;
        int told = 0;
        parent.answer = [&](const Note& n, NMHDR*) -> LRESULT {
            if (n.code != TVN_DELETEITEMA)
                return 0;
            ++told;
            // An item found on row r is still there, on row r.
            auto check = [&](const char* how, int row, LRESULT found) {
                // A found value of 0 means no item and passes, as a row may have none to show by
                // now. A handle fails when its item is not listed on the row it was found on.
                if (found && tree.SendMessage(TLM_GETROWOFITEM, 0, found) != row)
                    stale.push_back(std::string(how) + " " + std::to_string(row));
            };
            const int rows = static_cast<int>(tree.SendMessage(TLM_GETROWCOUNT));
            for (int r = 0; r < rows; ++r) {
                const auto item = static_cast<HTREEITEM>(tree.SendMessage(TLM_GETITEMOFROW, 0, r));
                check("item of row", r, item);
                if (item)
                    check("next visible", r + 1, Next(item, TVGN_NEXTVISIBLE));
                // Aims at the middle of row r: with a row height of 20, row 2 is hit at y = 2 * 20
                // + 10 = 50.
                TVHITTESTINFO hit{{30, r * height + height / 2}, 0, 0};
                check("hit test", r, tree.SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
            }
            check("first visible", 0, Next(0, TVGN_FIRSTVISIBLE));
            check("last visible", rows - 1, Next(0, TVGN_LASTVISIBLE));
            return 0;
        };
        EXPECT_EQ(tree.SendMessage(TVM_DELETEITEM, 0, c.all ? 0 : p), 1);
        parent.answer = nullptr;
        EXPECT_EQ(stale, std::vector<std::string>{});
        // p and its three children make four notifications; deleting every item adds the one for
        // q.
        EXPECT_EQ(told, c.all ? 5 : 4);
        EXPECT_EQ(tree.SendMessage(TLM_GETROWCOUNT), c.all ? 0 : 1);
        tree.SendMessage(TVM_DELETEITEM, 0, 0);
    }
}

TEST_F(TreeListTest, DeletingAllRemovesEveryItemWithANotificationEach)
{
    Make();
    EXPECT_EQ(tree.SendMessage(TVM_DELETEITEM, 0, 0), 0);
    HTREEITEM p = Insert(TVI_ROOT, "p");
    Insert(p, "c");
    Insert(TVI_ROOT, "q");
    EXPECT_EQ(tree.SendMessage(TVM_DELETEITEM, 0, static_cast<LPARAM>(TVI_ROOT)), 1);
    EXPECT_EQ(tree.SendMessage(TVM_GETCOUNT), 0);
    EXPECT_EQ(tree.SendMessage(TLM_GETROWCOUNT), 0);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_DELETEITEMA, TVN_DELETEITEMA, TVN_DELETEITEMA}));
}

TEST_F(TreeListTest, SelectionNotifiesBeforeAndAfterAndARefusalKeepsTheCaret)
{
    Make();
    HTREEITEM a = Insert(TVI_ROOT, "a");
    HTREEITEM b = Insert(TVI_ROOT, "b");
    ASSERT_EQ(Select(a), 1);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
    EXPECT_EQ(parent.notes[1].oldItem, 0u);
    EXPECT_EQ(parent.notes[1].newItem, a);

    parent.notes.clear();
    parent.answer = [](const Note& n, NMHDR*) -> LRESULT { return n.code == TVN_SELCHANGINGA; };
    EXPECT_EQ(Select(b), 0);
    EXPECT_EQ(Caret(), a);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_SELCHANGINGA}));

    // Deleting the caret tells the parent the selection changed, then that the item goes.
    parent.answer = nullptr;
    parent.notes.clear();
    tree.SendMessage(TVM_DELETEITEM, 0, a);
    // No TVN_SELCHANGINGA is sent here, so the parent cannot refuse to lose the caret by a delete.
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_SELCHANGEDA, TVN_DELETEITEMA}));
    EXPECT_EQ(parent.notes[0].oldItem, a);
    EXPECT_EQ(parent.notes[0].newItem, 0u);
    // The caret does not move on to b; there is none until something is selected again.
    EXPECT_EQ(Caret(), 0u);
}

TEST_F(TreeListTest, ExpandingNotifiesAroundTheChangeAndARefusalLeavesItCollapsed)
{
    Make();
    HTREEITEM p = Insert(TVI_ROOT, "p");
    Insert(p, "c");
    parent.answer = [](const Note& n, NMHDR*) -> LRESULT { return n.code == TVN_ITEMEXPANDINGA; };
    EXPECT_EQ(Expand(p, TVE_EXPAND), 0);
    EXPECT_EQ(tree.SendMessage(TLM_GETROWCOUNT), 1);
    parent.answer = nullptr;
    parent.notes.clear();
    EXPECT_EQ(Expand(p, TVE_EXPAND), 1);
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}));
    EXPECT_EQ(parent.notes[0].action, TVE_EXPAND);
    // The first notification already carries the expanded bit in the new state, although the item
    // is expanded only if the parent does not refuse.
    EXPECT_TRUE(parent.notes[0].newState & TVIS_EXPANDED);
    EXPECT_EQ(tree.SendMessage(TLM_GETROWCOUNT), 2);
}

TEST_F(TreeListTest, CollapsingTheCaretsParentMovesTheCaretToIt)
{
    Make();
    HTREEITEM p = Insert(TVI_ROOT, "p");
    HTREEITEM q = Insert(p, "q");
    HTREEITEM c = Insert(q, "c");
    Expand(p, TVE_EXPAND);
    Expand(q, TVE_EXPAND);
    Select(c);
    ASSERT_EQ(Caret(), c);
    // c is two levels below p and both levels are expanded. The caret goes to p, the item
    // collapsed, not to q, which is c's own parent but is hidden too.
    Expand(p, TVE_COLLAPSE);
    EXPECT_EQ(Caret(), p);
    EXPECT_TRUE(tree.SendMessage(TVM_GETITEMSTATE, p) & TVIS_SELECTED);
    EXPECT_EQ(tree.SendMessage(TLM_GETROWCOUNT), 1);
}

TEST_F(TreeListTest, RowsListTheShownItemsInDepthFirstOrder)
{
    Make();
    HTREEITEM a = Insert(TVI_ROOT, "a");
    HTREEITEM a1 = Insert(a, "a1");
    HTREEITEM a11 = Insert(a1, "a11");
    HTREEITEM b = Insert(TVI_ROOT, "b");
    Expand(a, TVE_EXPAND);
    Expand(a1, TVE_EXPAND);
    std::vector<HTREEITEM> rows;
    for (int r = 0; r < tree.SendMessage(TLM_GETROWCOUNT); ++r)
        rows.push_back(static_cast<HTREEITEM>(tree.SendMessage(TLM_GETITEMOFROW, 0, r)));
    EXPECT_EQ(rows, (std::vector<HTREEITEM>{a, a1, a11, b}));
    EXPECT_EQ(tree.SendMessage(TLM_GETROWOFITEM, 0, b), 3);
    // Deleting a1 takes a11 with it, so the rows a, a1, a11, b shrink to a, b and b moves from row
    // 3 to row 1.
    tree.SendMessage(TVM_DELETEITEM, 0, a1);
    EXPECT_EQ(tree.SendMessage(TLM_GETROWOFITEM, 0, b), 1);
    EXPECT_EQ(tree.SendMessage(TLM_GETROWOFITEM, 0, a11), -1);
}

TEST_F(TreeListTest, RowHeightIsEvenAndClampedTo1Through256)
{
    Make();
    struct Case {
        // An odd height loses its lowest bit, 15 becoming 14, but the lower limit wins over
        // evenness: 0 is stored as 1. Above 256 the height is cut to 256.
        int asked, stored;
    } cases[] = {{15, 14}, {0, 1}, {300, 256}, {20, 20}};
    for (const Case& c : cases) {
        int before = static_cast<int>(tree.SendMessage(TVM_GETITEMHEIGHT));
        EXPECT_EQ(tree.SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(c.asked)), before) << c.asked;
        EXPECT_EQ(tree.SendMessage(TVM_GETITEMHEIGHT), c.stored) << c.asked;
    }
    // -1 is not clamped to 1 as 0 is: it leaves a height of at least 10.
    tree.SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(-1));
    EXPECT_GE(tree.SendMessage(TVM_GETITEMHEIGHT), 10);
}

TEST_F(TreeListTest, TheTopRowGoesToOnePastTheLastFullPage)
{
    Make(0, 300, 200);
    tree.SendMessage(TVM_SETITEMHEIGHT, 20);
    for (int i = 0; i < 50; ++i)
        Insert(TVI_ROOT, "row");
    // 200 pixels hold 10 rows of 20. The tree has no columns here, so no header takes part of the
    // height.
    const int full = static_cast<int>(tree.SendMessage(TVM_GETVISIBLECOUNT));
    ASSERT_EQ(full, 10);
    // 60 steps are more than the 50 rows allow, so the scrolling has to stop by itself at row 41.
    // Rows 41 to 49 then fill nine places and the tenth stays empty.
    for (int i = 0; i < 60; ++i)
        tree.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(TopRow(), 50 - full + 1);
    tree.SendMessage(WM_VSCROLL, SB_PAGEUP);
    // A page is one row less than the window holds, so that one row stays in sight: 41 - 9 = 32.
    EXPECT_EQ(TopRow(), 50 - full + 1 - (full - 1));
    // The wheel moves a row per 60 units, up for a positive delta.
    tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    // 120 units make two rows: 32 - 2 = 30.
    EXPECT_EQ(TopRow(), 50 - full + 1 - (full - 1) - 2);
    // With a button or a modifier held the wheel does nothing.
    tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120));
    EXPECT_EQ(TopRow(), 50 - full + 1 - (full - 1) - 2);
}

TEST_F(TreeListTest, EnsureVisibleExpandsTheAncestorsAndScrollsTheRowIn)
{
    Make(0, 300, 200);
    tree.SendMessage(TVM_SETITEMHEIGHT, 20);
    for (int i = 0; i < 30; ++i)
        Insert(TVI_ROOT, "row");
    HTREEITEM p = Insert(TVI_ROOT, "p");
    HTREEITEM c = Insert(p, "c");
    // The answer is 0 when the view had to change, here by expanding p and scrolling, and 1 when
    // the item was already in view.
    EXPECT_EQ(tree.SendMessage(TVM_ENSUREVISIBLE, 0, c), 0);
    EXPECT_TRUE(tree.SendMessage(TVM_GETITEMSTATE, p) & TVIS_EXPANDED);
    // The 30 rows and p take rows 0 to 30, so c is on row 31. It is brought to the last of the ten
    // full places, which makes 22 the top row.
    EXPECT_EQ(TopRow(), 31 - 10 + 1);
    EXPECT_EQ(tree.SendMessage(TVM_ENSUREVISIBLE, 0, c), 1);
    EXPECT_EQ(tree.SendMessage(TVM_ENSUREVISIBLE, 0, 500), -1);
}

TEST_F(TreeListTest, SettersClampAndReportThePreviousValue)
{
    Make();
    // 19 is the indent before the first change. The 3 asked for is raised to 5 and, below, 100 is
    // lowered to 64; each call answers with the value before it.
    EXPECT_EQ(tree.SendMessage(TVM_SETINDENT, 3), 19);
    EXPECT_EQ(tree.SendMessage(TVM_GETINDENT), 5);
    EXPECT_EQ(tree.SendMessage(TVM_SETINDENT, 100), 5);
    EXPECT_EQ(tree.SendMessage(TVM_GETINDENT), 64);

    // Index 12 is refused with -1. Index 0 with no colour set yet answers with the system's window
    // colour instead.
    EXPECT_EQ(tree.SendMessage(TVM_SETBKCOLOR, 12, RGB(1, 2, 3)), -1);
    EXPECT_EQ(tree.SendMessage(TVM_SETBKCOLOR, 0, RGB(1, 2, 3)), static_cast<LRESULT>(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(tree.SendMessage(TVM_GETBKCOLOR, 0), static_cast<LRESULT>(RGB(1, 2, 3)));
    tree.SendMessage(TVM_SETBKCOLOR, 0, -1);
    EXPECT_EQ(tree.SendMessage(TVM_GETBKCOLOR, 0), static_cast<LRESULT>(GetSysColor(COLOR_WINDOW)));

    Insert(TVI_ROOT, "x");
    // With an item in the tree the user data size stays as it is: the 16 asked for is not taken
    // and both calls answer 0.
    EXPECT_EQ(tree.SendMessage(TLM_SETUSERDATASIZE, 0, 16), 0);
    EXPECT_EQ(tree.SendMessage(TLM_GETUSERDATASIZE), 0);
    EXPECT_EQ(tree.SendMessage(TLM_SETUSERDATASIZE, 0, 0x1000001), -1);
}

TEST_F(TreeListTest, CellsHoldTextsAndColoursOfTheirOwn)
{
    Make();
    tree.InsertColumn(0, nullptr, -1, 100);
    tree.InsertColumn(1, nullptr, -1, 100);
    HTREEITEM a = Insert(TVI_ROOT, "a");
    EXPECT_TRUE(tree.SetItem(a, 1, TVIF_TEXT, "cell", 0, 0, 0, 0, 0));
    EXPECT_EQ(Text(a, 1), "cell");
    EXPECT_EQ(Text(a, 0), "a");
    EXPECT_EQ(tree.SendMessage(TLM_SETCELLTEXTCOLOR, TLCELL(a, 1), RGB(255, 0, 0)), -1);
    EXPECT_EQ(tree.SendMessage(TLM_SETCELLTEXTCOLOR, TLCELL(a, 1), RGB(0, 255, 0)),
              static_cast<LRESULT>(RGB(255, 0, 0)));
    // The setter takes item and column packed into one TLCELL word, the getter takes them as two
    // parameters.
    EXPECT_EQ(tree.SendMessage(TLM_GETCELLTEXTCOLOR, a, 1), static_cast<LRESULT>(RGB(0, 255, 0)));
    EXPECT_EQ(tree.SendMessage(TLM_GETCELLBKCOLOR, a, 1), -1);
    EXPECT_EQ(tree.SendMessage(TLM_GETCELLBKCOLOR, a, 5), -1);
}

// --- columns ---

TEST_F(TreeListTest, ASharingColumnTakesTheWholeFreeWidth)
{
    Make(0, 300, 200);
    // A width of -1 makes a column a sharing one, which gets what the fixed columns leave.
    EXPECT_EQ(tree.InsertColumn(0, nullptr, -1, -1), 0);
    EXPECT_EQ(ColumnWidth(0), 300);
    // A fixed column takes its width from the sharing one.
    EXPECT_EQ(tree.InsertColumn(1, nullptr, -1, 100), 1);
    EXPECT_EQ(ColumnWidth(0), 200);
    EXPECT_EQ(ColumnWidth(1), 100);
    // A wider window widens only the sharing column.
    tree.MoveWindow(0, 0, 400, 200);
    EXPECT_EQ(ColumnWidth(0), 300);
    EXPECT_EQ(ColumnWidth(1), 100);
}

TEST_F(TreeListTest, FixedColumnsKeepTheirWidthsWhenTheWindowChanges)
{
    Make(0, 600, 200);
    // The widths add up to 378, so 72 of the 450 pixels are free after the move. With no sharing
    // column they stay free, and the 0 is kept as a real width.
    const int widths[] = {0, 16, 325, 37};
    for (int i = 0; i < 4; ++i)
        tree.InsertColumn(i, "", -1, widths[i]);
    tree.MoveWindow(0, 0, 450, 200);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ColumnWidth(i), widths[i]) << i;
    EXPECT_EQ(tree.SendMessage(TLM_GETCOLUMNCOUNT), 4);
}

TEST_F(TreeListTest, DeletingTheLastColumnRemovesTheHeader)
{
    Make();
    tree.InsertColumn(0, nullptr, -1, -1);
    tree.InsertColumn(1, nullptr, -1, 50);
    EXPECT_NE(tree.SendMessage(TLM_GETHEADER), 0);
    EXPECT_EQ(tree.SendMessage(TLM_DELETECOLUMN, 5), 0);
    EXPECT_EQ(tree.SendMessage(TLM_DELETECOLUMN, 1), 1);
    // The 50 pixels of the deleted column go back to the sharing one.
    EXPECT_EQ(ColumnWidth(0), 300);
    EXPECT_EQ(tree.SendMessage(TLM_DELETECOLUMN, 0), 1);
    EXPECT_EQ(tree.SendMessage(TLM_GETHEADER), 0);
    EXPECT_EQ(tree.SendMessage(TLM_GETCOLUMNCOUNT), 0);
}

TEST_F(TreeListTest, ADividerDoubleClickGivesTheColumnItsBestWidth)
{
    Make();
    tree.InsertColumn(0, nullptr, -1, 150);
    tree.InsertColumn(1, nullptr, -1, 100);
    // Sends the tree the notification its header would send, with the header as sender and 1 as
    // its id, so that no mouse input is needed.
    auto doubleClick = [this](int column) {
        NMHEADER nm{};
        nm.hdr.hwndFrom = reinterpret_cast<HWND>(tree.SendMessage(TLM_GETHEADER));
        nm.hdr.idFrom = 1;
        nm.hdr.code = HDN_DIVIDERDBLCLICKA;
        nm.iItem = column;
        tree.SendMessage(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&nm));
    };
    // No rows: nothing to measure, nothing changes.
    doubleClick(1);
    EXPECT_EQ(ColumnWidth(1), 100);
    Insert(TVI_ROOT, "a");
    doubleClick(1);
    // An empty cell measures 0, and 8 pixels are added to the widest text.
    EXPECT_EQ(ColumnWidth(1), 8);
    HTREEITEM b = Insert(TVI_ROOT, "b");
    tree.SetItem(b, 1, TVIF_TEXT, "a longer text", 0, 0, 0, 0, 0);
    doubleClick(1);
    EXPECT_EQ(ColumnWidth(1), tree.SendMessage(TLM_GETCELLTEXTWIDTH, b, 1) + 8);
    EXPECT_GT(ColumnWidth(1), 8);
}

TEST_F(TreeListTest, HeaderClicksReachTheParentFromTheControl)
{
    Make();
    tree.InsertColumn(0, nullptr, -1, -1);
    NMHEADER nm{};
    nm.hdr.hwndFrom = reinterpret_cast<HWND>(tree.SendMessage(TLM_GETHEADER));
    nm.hdr.idFrom = 1;
    nm.hdr.code = HDN_ITEMCLICKA;
    // The notification goes to the tree as if from its header. The parent is sent nothing
    // directly, so the one it records was passed on by the tree.
    tree.SendMessage(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(parent.Codes(), (std::vector<UINT>{HDN_ITEMCLICKA}));
}
