// The list view stand-in: items and columns, sorting, hit tests, notifications from clicks,
// owner-drawn rows and the header seen through a subclass.
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/DC.h"
#include "platform/win/ListCtrl.h"

#include <QWidget>
#include <string>

namespace {
// A parent that records every list notification as (code, item, sub-item).
class CListParent : public CRecorderWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            // The code, item and sub-item lie at the same place in the list view's other
            // notification structures, so this one cast serves column clicks and item changes as
            // well.
            auto* note = reinterpret_cast<NMITEMACTIVATE*>(lParam);
            // Filling the list would otherwise put an entry per row in front of those that the
            // clicks cause.
            if (note->hdr.code != LVN_INSERTITEM)
                notes.emplace_back(note->hdr.code, note->iItem, note->iSubItem);
            // Zero also lets a change go ahead: a nonzero answer to LVN_ITEMCHANGING would forbid
            // the selection.
            return 0;
        }
        if (message == WM_MEASUREITEM) {
            // The row height that all positions in these tests are worked out from.
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
            return TRUE;
        }
        return CRecorderWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::tuple<UINT, int, int>> notes;
};

class COwnerList : public CListCtrl {
public:
    // Notes each row and its state in drawing order, and fills it with a colour that the grabbed
    // picture can be checked for.
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        drawn.push_back(static_cast<int>(item->itemID));
        states.push_back(item->itemState);
        item->hDC->FillSolidRect(&item->rcItem, RGB(0, 128, 0));
    }
    std::vector<int> drawn;
    std::vector<UINT> states;
};

// Subclasses the list's header and takes its layout height.
class CTallHeader : public CHeaderCtrl {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == HDM_INSERTITEMA)
            ++inserts;
        // The base class answers first, because the adjustment below builds on the rectangle and
        // height it has filled in.
        LRESULT result = CHeaderCtrl::WindowProc(message, wParam, lParam);
        if (message == HDM_LAYOUT) {
            auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
            // Takes the default header height off the top and adds 30: with a default of 20, top
            // goes 20 - 20 + 30 = 30. The rows then start where the taller header ends.
            layout->prc->top = layout->prc->top - layout->pwpos->cy + 30;
            layout->pwpos->cy = 30;
        }
        return result;
    }
    int inserts = 0;
};

class ListCtrlTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(RECT{0, 0, 400, 300}));
        ASSERT_TRUE(
            list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, RECT{0, 0, 300, 200}, &parent, 7));
        // Must come before the columns are inserted, as the header counts the insert messages
        // passing through it.
        ASSERT_TRUE(header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd));
        list.InsertColumn(0, "name", LVCFMT_LEFT, 100);
        list.InsertColumn(1, "score", LVCFMT_RIGHT, 80);
        list.MoveWindow(0, 0, 300, 200);
    }
    void Click(QEvent::Type type, Qt::MouseButton button, int x, int y)
    {
        // The buttons still held are passed separately: on a release the released one is no longer
        // among them.
        SendMouse(list.GetWidget(), type, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                  QPoint(x, y));
    }
    // Members are destroyed in reverse order, so the header and the list go before the parent
    // window.
    CListParent parent;
    COwnerList list;
    CTallHeader header;
};

TEST_F(ListCtrlTest, ItemsColumnsAndSortingThroughTheHeader)
{
    EXPECT_EQ(header.inserts, 2);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_EQ(list.GetColumnWidth(1), 80);
    for (int i = 0; i < 5; ++i) {
        // An index past the end appends, so 99 adds rows 0 to 3 in order, and row 4 then goes to
        // the front. The returned index is the real place, which the texts and data need. The
        // order is now 4, 0, 1, 2, 3.
        int at = list.InsertItem(i == 4 ? 0 : 99, ("row" + std::to_string(i)).c_str());
        list.SetItemText(at, 1, std::to_string(10 - i).c_str());
        list.SetItemData(at, static_cast<uintptr_t>(i));
    }
    ASSERT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItemText(0, 0), "row4");
    EXPECT_EQ(list.GetItemText(1, 1), "10");
    EXPECT_EQ(list.GetItemData(4), 3u);

    int calls = 0;
    // The comparison is passed as a plain function pointer, so the lambda cannot capture; it
    // reaches the counter through this static.
    static int* s_calls;
    s_calls = &calls;
    // The callback compares the items' data, not their indexes, and gets the last argument, 1, as
    // its third parameter. That selects b - a, the descending order.
    list.SortItems(
        [](LPARAM a, LPARAM b, LPARAM descending) {
            ++*s_calls;
            return descending ? static_cast<int>(b - a) : static_cast<int>(a - b);
        },
        1);
    EXPECT_GT(calls, 0);
    std::vector<uintptr_t> order;
    for (int i = 0; i < list.GetItemCount(); ++i)
        order.push_back(list.GetItemData(i));
    EXPECT_EQ(order, (std::vector<uintptr_t>{4, 3, 2, 1, 0}));

    // Removes the row with data 3 and leaves 4, 2, 1, 0, so index 1 holds 2 and index 9 is out of
    // range.
    EXPECT_TRUE(list.DeleteItem(1));
    EXPECT_FALSE(list.DeleteItem(9));
    EXPECT_EQ(list.GetItemData(1), 2u);
    EXPECT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 1);
    // The front row is row 4, whose score was 10 - 4 = 6.
    EXPECT_EQ(list.GetItemText(0, 0), "6");  // the score texts moved into column 0
}

// The layer's own reorder: each row moves with its data and state; anything but each row once is
// refused and changes nothing.
TEST_F(ListCtrlTest, ReorderingMovesRowsWithTheirDataAndStates)
{
    for (int i = 0; i < 5; ++i) {
        list.InsertItem(i, ("row" + std::to_string(i)).c_str());
        list.SetItemData(i, static_cast<uintptr_t>(i));
    }
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    const auto data = [&] {
        std::vector<uintptr_t> out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(list.GetItemData(i));
        return out;
    };
    // Each entry names the old index of the row that goes to that place: old row 3 moves to place
    // 1, and rows 1 and 2 move down by one.
    EXPECT_TRUE(list.ReorderItems({0, 3, 1, 2, 4}));
    EXPECT_EQ(data(), (std::vector<uintptr_t>{0, 3, 1, 2, 4}));
    EXPECT_EQ(list.GetItemText(1, 0), "row3");
    EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), LVIS_SELECTED);
    // Place 3 now holds old row 2; the selection must not stay behind at the index.
    EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED), 0u);
    // The three refused orders are one that is too short, one that has row 1 twice and lacks row
    // 2, and one that names row 5 of a list ending at 4.
    EXPECT_FALSE(list.ReorderItems({0, 1, 2, 3}));
    EXPECT_FALSE(list.ReorderItems({0, 1, 1, 3, 4}));
    EXPECT_FALSE(list.ReorderItems({0, 1, 2, 3, 5}));
    EXPECT_EQ(data(), (std::vector<uintptr_t>{0, 3, 1, 2, 4}));
}

TEST_F(ListCtrlTest, HitTestsAndRectanglesFollowTheHeaderAndRowHeight)
{
    for (int i = 0; i < 20; ++i)
        list.InsertItem(i, "x");
    // The subclass made the header 30 high; the parent measured rows at 20.
    CRect rect;
    ASSERT_TRUE(list.GetSubItemRect(2, 1, LVIR_BOUNDS, rect));
    // Row 2 starts at 30 + 2 * 20 = 70, and column 1 spans 100 to 180 after the first column's
    // width of 100.
    EXPECT_EQ(rect, CRect(100, 70, 180, 90));
    ASSERT_TRUE(list.GetSubItemRect(2, 0, LVIR_BOUNDS, rect));
    EXPECT_EQ(rect, CRect(0, 70, 180, 90));  // sub-item 0: the whole row
    struct Case {
        POINT at;
        int item;
        int subItem;
        UINT flags;
    };
    // The row is (y - 30) / 20, so y 35 gives 0 and y 95 gives 3. x 250 is right of the columns,
    // which end at 180, and y 10 lies in the header.
    for (const Case& c : std::vector<Case>{{{10, 35}, 0, 0, LVHT_ONITEMLABEL},
                                           {{150, 95}, 3, 1, LVHT_ONITEMLABEL},
                                           {{250, 95}, -1, -1, LVHT_NOWHERE},
                                           {{10, 10}, -1, -1, LVHT_ABOVE}}) {
        LVHITTESTINFO info{c.at, 0, 0, 0};
        EXPECT_EQ(list.SubItemHitTest(&info), c.item) << c.at.y;
        EXPECT_EQ(info.iSubItem, c.subItem) << c.at.y;
        EXPECT_EQ(info.flags, c.flags) << c.at.y;
    }
    // The 170 pixels below the header hold 8 whole rows of 20; the half row left over does not
    // count.
    EXPECT_EQ(list.GetCountPerPage(), 8);
    EXPECT_TRUE(list.EnsureVisible(15, FALSE));
    // Row 15 becomes the last whole row of the page: 15 - 8 + 1 = 8.
    EXPECT_EQ(list.GetTopIndex(), 8);
    LVHITTESTINFO info{{10, 35}, 0, 0, 0};
    EXPECT_EQ(list.HitTest(&info), 8);
    list.SendMessage(WM_VSCROLL, SB_BOTTOM);
    // The last page of 20 rows starts at 20 - 8 = 12.
    EXPECT_EQ(list.GetTopIndex(), 12);
    EXPECT_EQ(list.GetScrollPos(SB_VERT), 12);
}

TEST_F(ListCtrlTest, ClicksSelectThenNotifyInTheSystemsOrder)
{
    for (int i = 0; i < 3; ++i)
        list.InsertItem(i, "x");
    // y 55 is row 1 and x 120 is in column 1; the next click, at y 75 and x 20, hits row 2 in
    // column 0.
    Click(QEvent::MouseButtonPress, Qt::LeftButton, 120, 55);
    Click(QEvent::MouseButtonRelease, Qt::LeftButton, 120, 55);
    Click(QEvent::MouseButtonPress, Qt::LeftButton, 20, 75);
    Click(QEvent::MouseButtonRelease, Qt::LeftButton, 20, 75);
    Click(QEvent::MouseButtonDblClick, Qt::LeftButton, 20, 75);
    Click(QEvent::MouseButtonPress, Qt::RightButton, 20, 180);
    Click(QEvent::MouseButtonRelease, Qt::RightButton, 20, 180);
    using N = std::tuple<UINT, int, int>;
    // Selecting reports the row with sub-item 0, while the click itself names the sub-item hit.
    // The second click first deselects row 1, then selects row 2. The double click finds row 2
    // selected already and adds only its own entry; the right click at y 180 lies below the three
    // rows and gives -1.
    std::vector<N> want{N{LVN_ITEMCHANGING, 1, 0}, N{LVN_ITEMCHANGED, 1, 0}, N{NM_CLICK, 1, 1},
                        N{LVN_ITEMCHANGING, 1, 0}, N{LVN_ITEMCHANGED, 1, 0}, N{LVN_ITEMCHANGING, 2, 0},
                        N{LVN_ITEMCHANGED, 2, 0},  N{NM_CLICK, 2, 0},        N{NM_DBLCLK, 2, 0},
                        N{NM_RCLICK, -1, -1}};
    EXPECT_EQ(parent.notes, want);
    // The right click on empty space has left row 2 selected.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);

    // A click on a header item is a column click.
    parent.notes.clear();
    QWidget* headerWidget = header.GetWidget();
    SendMouse(headerWidget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(130, 10));
    SendMouse(headerWidget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(130, 10));
    // The column stands in the sub-item and the item is -1; x 130 lies in column 1.
    EXPECT_EQ(parent.notes, (std::vector<N>{N{LVN_COLUMNCLICK, -1, 1}}));
}

TEST_F(ListCtrlTest, OwnerDrawnRowsArePaintedByTheControlWithTheirState)
{
    for (int i = 0; i < 3; ++i)
        list.InsertItem(i, "x");
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    parent.ShowWindow(SW_SHOW);
    // Grabbing paints at once, without the event loop, so the rows drawn and their states are
    // complete for the checks below.
    QImage shot = list.GetWidget()->grab().toImage();
    EXPECT_EQ(list.drawn, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(list.states.size(), 3u);
    EXPECT_EQ(list.states[1] & ODS_SELECTED, ODS_SELECTED);
    EXPECT_EQ(list.states[0] & ODS_SELECTED, 0u);
    // Row 0 covers y 30 to 49, so this pixel must show the colour that DrawItem filled in.
    EXPECT_EQ(shot.pixelColor(50, 45).rgb(), qRgb(0, 128, 0));
}
}  // namespace
