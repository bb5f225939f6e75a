// The list view ("SysListView32") in report view: rows of items with sub-item columns.
#include "ListCtrl.h"

#include "ClientDC.h"
#include "DC.h"
#include "Font.h"
#include "PaintDC.h"
#include "SysColors.h"
#include "SystemWindow.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
// Implements a report-style list view in two halves. CListWindow is the window itself: it keeps
// rows and columns, answers the list messages in DefWindowProc, paints, and tells the parent of
// events by WM_NOTIFY. CListCtrl turns its calls into those messages. Column widths and headings
// live in the header child window and are asked for when needed. While the parent answers a
// notification it may destroy the window or change the rows, so methods that go on afterwards
// compare m_hWnd with a saved value. Scrolling goes by whole rows, counted in m_top.
struct ListRow {
    std::vector<std::string> texts;  // per sub-item, GBK
    std::vector<int> images;  // per sub-item; -1 none
    // LVIS_ bits, such as selected and focused.
    UINT state = 0;
    // The caller's own value; Sort hands it to the compare function and notifications carry it.
    LPARAM lParam = 0;
};

// What the list itself remembers of a column; its width, heading and image are in the header
// window. m_columns must stay in step with the header's items, as one index is used for both.
struct ListColumn {
    int format = LVCFMT_LEFT;
    // Which entry of a row's texts and images the column shows; it need not equal the column's
    // position.
    int subItem = 0;
};

// The window procedure of every list view: owns the rows and columns; ends with its window.
class CListWindow : public CSystemWindow {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int Count() const { return static_cast<int>(m_rows.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    HWND Header() const { return m_header; }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    int HeaderHeight() const;
    // Not const, because the height is measured on first use.
    int RowHeight();
    int RowsPerPage();
    RECT RowRect(int index);
    bool ColumnRect(int column, RECT* rect) const;
    int TotalWidth() const;

    void OnCreate();
    void OnSize();
    void MeasureRows();
    int InsertColumn(int column, const LVCOLUMNA& info);
    BOOL DeleteColumn(int column);
    BOOL GetColumn(int column, LVCOLUMNA* info) const;
    BOOL SetColumn(int column, const LVCOLUMNA& info);
    int InsertItem(const LVITEMA& item);
    BOOL DeleteItem(int index);
    BOOL DeleteAll();
    BOOL GetItem(LVITEMA* item) const;
    BOOL SetItem(const LVITEMA& item);
    // Changes the state bits of one item with LVN_ITEMCHANGING/LVN_ITEMCHANGED; false when
    // refused or nothing changed.
    bool ChangeState(int index, UINT state, UINT mask);
    // Like ChangeState, but also takes the focus, or a single selection, away from the other rows;
    // index -1 means every row.
    void SetStates(int index, UINT state, UINT mask);
    int NextItem(int start, int flags) const;
    BOOL Sort(LPARAM data, PFNLVCOMPARE compare);
    BOOL Reorder(const int* order, size_t count);
    int HitTest(LVHITTESTINFO* info);
    BOOL ItemRect(int index, RECT* rect, int code);
    BOOL SubItemRect(int index, RECT* rect);
    void EnsureVisible(int index);
    void ScrollTo(int top);
    void UpdateScrollBar();
    void Paint();
    void DrawPlainRow(CDC& dc, int index, const RECT& bounds);
    // Returns the parent's answer, or 0 without a parent. For LVN_ITEMCHANGING a non-zero answer
    // refuses the change.
    LRESULT Notify(UINT code, int item, int subItem, POINT point, UINT newState = 0, UINT oldState = 0,
                   UINT changed = 0);
    void OnButton(UINT message, POINT point);

    // Null until OnCreate has run; the methods that may be called earlier check it.
    HWND m_header = nullptr;
    std::vector<ListColumn> m_columns;
    std::vector<ListRow> m_rows;
    // Indexed by the LVSIL_ value. The lists are borrowed: nothing here destroys them, so their
    // owner must keep them as long as they are set.
    HIMAGELIST m_images[3] = {};
    COLORREF m_back = GetSysColor(COLOR_WINDOW);
    COLORREF m_text = GetSysColor(COLOR_WINDOWTEXT);
    // With CLR_NONE the cells are not filled and m_back shows behind the text.
    COLORREF m_textBack = GetSysColor(COLOR_WINDOW);
    DWORD m_exStyle = 0;
    int m_top = 0;  // the first row shown
    int m_rowHeight = 0;  // 0: not measured yet
    int m_selectionMark = -1;
    // Set by a press on the list and cleared by the release, which counts as a click only if the
    // flag was set.
    bool m_leftDown = false;
    bool m_rightDown = false;
};

// 0 when no heading shows, so the rows then start at the top of the client area.
int CListWindow::HeaderHeight() const
{
    if (!m_header || !IsWindow(m_header) || (GetStyle() & LVS_NOCOLUMNHEADER))
        return 0;
    RECT rect{};
    ::CWnd::FromHandle(m_header)->GetClientRect(&rect);
    return rect.bottom - rect.top;
}

int CListWindow::RowHeight()
{
    // WM_SETFONT and LVM_SETIMAGELIST set the height to 0 to have it measured again here. Other
    // methods divide by the result, so it must never be 0.
    if (m_rowHeight <= 0)
        MeasureRows();
    return m_rowHeight;
}

void CListWindow::MeasureRows()
{
    CClientDC dc(this);
    CFont* font = GetFont();
    // The window's font, or the system's default one if none was set; DrawPlainRow chooses in the
    // same way, so measured and drawn text agree.
    CFont* old = dc.SelectObject(font ? font : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    int height = dc.GetTextExtent("Ag", 2).cy;
    dc.SelectObject(old);
    int cx = 0, cy = 0;
    // The taller of text and small image counts, plus 4 pixels: text of 13 and images of 16 give
    // rows of 20.
    if (ImageList_GetIconSize(m_images[LVSIL_SMALL], &cx, &cy))
        height = std::max(height, cy);
    m_rowHeight = height + 4;
    // The parent of an owner-drawn list may choose the height; it gets ours as a start.
    // m_rowHeight is set before the message goes out, so a call to RowHeight made meanwhile does
    // not measure again.
    if (GetStyle() & LVS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT measure{
            ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID()), 0, 0, static_cast<UINT>(m_rowHeight), 0};
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(GetDlgCtrlID()),
                                reinterpret_cast<LPARAM>(&measure));
        // Held at 1 or more, whatever the parent answers, because of the divisions by it.
        m_rowHeight = std::max(1, static_cast<int>(measure.itemHeight));
    }
}

int CListWindow::RowsPerPage()
{
    CRect client;
    GetClientRect(&client);
    // Counts whole rows only: a client height of 205 with a header of 20 and rows of 18 gives 10.
    // It can be 0 in a small window, so callers that need a step take at least 1.
    return std::max(0, (client.Height() - HeaderHeight()) / RowHeight());
}

RECT CListWindow::RowRect(int index)
{
    // With a header of 20, rows of 18 and m_top = 5, row 7 starts at 20 + 2 * 18 = 56.
    const int top = HeaderHeight() + (index - m_top) * RowHeight();
    return RECT{0, top, TotalWidth(), top + RowHeight()};
}

// The header knows where a column stands. Callers take only left and right from it, as top and
// bottom come from the row.
bool CListWindow::ColumnRect(int column, RECT* rect) const
{
    return m_header &&
        ::SendMessage(m_header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(rect));
}

// Takes the greatest right edge, so the order of the columns does not matter. Without columns it
// is 0, and HitTest then finds no row.
int CListWindow::TotalWidth() const
{
    int right = 0;
    for (int i = 0; i < ColumnCount(); ++i) {
        RECT rect{};
        if (ColumnRect(i, &rect))
            right = std::max(right, static_cast<int>(rect.right));
    }
    return right;
}

void CListWindow::OnCreate()
{
    DWORD headerStyle = WS_CHILD | HDS_HORZ | ((GetStyle() & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
    // The header is created even with LVS_NOCOLUMNHEADER, just not shown, because the columns'
    // widths and headings are kept in it.
    if (!(GetStyle() & LVS_NOCOLUMNHEADER))
        headerStyle |= WS_VISIBLE;
    // Created with no size; OnSize puts it in its place.
    m_header = CreateHeaderWindow(headerStyle, RECT{0, 0, 0, 0}, this, 0);
    ModifyStyle(0, WS_VSCROLL, SWP_FRAMECHANGED);
}

void CListWindow::OnSize()
{
    if (m_header && IsWindow(m_header)) {
        CRect client;
        GetClientRect(&client);
        WINDOWPOS pos{};
        // The header is given the client area and answers in pos where it wants to stand. With
        // LVS_NOCOLUMNHEADER its height is forced to 0.
        HDLAYOUT layout{&client, &pos};
        ::SendMessage(m_header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
        if (CWnd* header = CWnd::FromHandle(m_header))
            header->MoveWindow(pos.x, pos.y, pos.cx, (GetStyle() & LVS_NOCOLUMNHEADER) ? 0 : pos.cy);
    }
    // The page size depends on the header's height, so the scroll bar comes after the header.
    UpdateScrollBar();
}

void CListWindow::UpdateScrollBar()
{
    const int page = RowsPerPage();
    // The last row that may stand at the top: 100 rows with 10 on a page give 90. If all rows fit,
    // it is 0.
    const int last = std::max(0, Count() - std::max(1, page));
    // Pulls the position back after rows were removed or the window grew, so no empty space is
    // left below the last row for no reason.
    m_top = std::clamp(m_top, 0, last);
    // The range runs to the last row's index and the page is given too, so the thumb ends at 99 -
    // 10 + 1 = 90 in the same example, which is the limit above.
    SCROLLINFO info{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    std::max(0, Count() - 1),
                    static_cast<UINT>(std::max(0, page)),
                    m_top,
                    0};
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void CListWindow::ScrollTo(int top)
{
    const int last = std::max(0, Count() - std::max(1, RowsPerPage()));
    // Any value may be passed in, such as a position below 0 or Count() for the end; it is brought
    // into range here.
    top = std::clamp(top, 0, last);
    // An unchanged position ends here without a repaint.
    if (top == m_top)
        return;
    m_top = top;
    UpdateScrollBar();
    Invalidate();
}

void CListWindow::EnsureVisible(int index)
{
    if (!Valid(index))
        return;
    // Scrolls no further than needed: a row above the page becomes the first, one below it the
    // last. With a page of 10 and m_top = 0, row 12 makes m_top 3.
    const int page = std::max(1, RowsPerPage());
    if (index < m_top)
        ScrollTo(index);
    else if (index >= m_top + page)
        ScrollTo(index - page + 1);
}

int CListWindow::InsertColumn(int column, const LVCOLUMNA& info)
{
    if (column < 0 || !m_header)
        return -1;
    // A position past the end appends the column.
    column = std::min(column, ColumnCount());
    HDITEMA item{HDI_FORMAT | HDI_WIDTH, 0, nullptr, nullptr, 0, HDF_STRING, 0, 0, 0};
    int format = (info.mask & LVCF_FMT) ? info.fmt & LVCFMT_JUSTIFYMASK : LVCFMT_LEFT;
    // The first column is always left-aligned, as in the system's list.
    if (column == 0)
        format = LVCFMT_LEFT;
    item.fmt |= format == LVCFMT_RIGHT ? HDF_RIGHT : format == LVCFMT_CENTER ? HDF_CENTER : HDF_LEFT;
    // Without LVCF_WIDTH the column starts with width 0 and stays out of sight until it gets one.
    item.cxy = (info.mask & LVCF_WIDTH) ? std::max(0, info.cx) : 0;
    if ((info.mask & LVCF_TEXT) && info.pszText) {
        item.mask |= HDI_TEXT;
        item.pszText = info.pszText;
    }
    if (info.mask & LVCF_IMAGE) {
        item.mask |= HDI_IMAGE;
        item.iImage = info.iImage;
        item.fmt |= HDF_IMAGE;
    }
    // The header goes first: if it refuses, m_columns is unchanged, and the place it reports is
    // the one used for our entry.
    const int at = static_cast<int>(
        ::SendMessage(m_header, HDM_INSERTITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)));
    if (at < 0)
        return -1;
    ListColumn entry;
    entry.format = format;
    // Unless told otherwise, the column shows the sub-item with its own position.
    entry.subItem = (info.mask & LVCF_SUBITEM) ? info.iSubItem : at;
    m_columns.insert(m_columns.begin() + std::min(at, ColumnCount()), entry);
    Invalidate();
    return at;
}

BOOL CListWindow::DeleteColumn(int column)
{
    if (column < 0 || column >= ColumnCount())
        return FALSE;
    // If the header refuses, neither columns nor rows are touched, so the two stay in step.
    if (!::SendMessage(m_header, HDM_DELETEITEM, static_cast<WPARAM>(column), 0))
        return FALSE;
    m_columns.erase(m_columns.begin() + column);
    // A row's texts grow only when a sub-item is set, so a row may hold fewer than there are
    // columns.
    for (ListRow& row : m_rows)
        if (column < static_cast<int>(row.texts.size())) {
            row.texts.erase(row.texts.begin() + column);
            row.images.erase(row.images.begin() + column);
        }
    Invalidate();
    return TRUE;
}

BOOL CListWindow::GetColumn(int column, LVCOLUMNA* info) const
{
    if (!info || column < 0 || column >= ColumnCount())
        return FALSE;
    // Width, text and image are asked of the header, which writes the text straight into the
    // caller's buffer; format and sub-item come from m_columns.
    HDITEMA item{HDI_WIDTH | HDI_TEXT | HDI_IMAGE,
                 0,
                 info->pszText,
                 nullptr,
                 (info->mask & LVCF_TEXT) ? info->cchTextMax : 0,
                 0,
                 0,
                 0,
                 0};
    // Without LVCF_TEXT or a buffer the header must not be asked for the text.
    if (!(info->mask & LVCF_TEXT) || !info->pszText)
        item.mask &= ~HDI_TEXT;
    ::SendMessage(m_header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    if (info->mask & LVCF_FMT)
        info->fmt = m_columns[static_cast<size_t>(column)].format;
    if (info->mask & LVCF_WIDTH)
        info->cx = item.cxy;
    if (info->mask & LVCF_SUBITEM)
        info->iSubItem = m_columns[static_cast<size_t>(column)].subItem;
    if (info->mask & LVCF_IMAGE)
        info->iImage = item.iImage;
    return TRUE;
}

BOOL CListWindow::SetColumn(int column, const LVCOLUMNA& info)
{
    if (column < 0 || column >= ColumnCount())
        return FALSE;
    // The mask starts empty and gains a bit for each part the caller sets, so the header leaves
    // the others as they are.
    HDITEMA item{0, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
    if (info.mask & LVCF_WIDTH) {
        item.mask |= HDI_WIDTH;
        item.cxy = info.cx;
    }
    if ((info.mask & LVCF_TEXT) && info.pszText) {
        item.mask |= HDI_TEXT;
        item.pszText = info.pszText;
    }
    if (info.mask & LVCF_FMT) {
        ListColumn& entry = m_columns[static_cast<size_t>(column)];
        // The first column stays left-aligned here as well, whatever is asked.
        entry.format = column == 0 ? LVCFMT_LEFT : info.fmt & LVCFMT_JUSTIFYMASK;
        item.mask |= HDI_FORMAT;
        item.fmt = HDF_STRING |
            (entry.format == LVCFMT_RIGHT        ? HDF_RIGHT
                 : entry.format == LVCFMT_CENTER ? HDF_CENTER
                                                 : HDF_LEFT);
    }
    if (info.mask & LVCF_SUBITEM)
        m_columns[static_cast<size_t>(column)].subItem = info.iSubItem;
    Invalidate();
    return static_cast<BOOL>(
        ::SendMessage(m_header, HDM_SETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)));
}

int CListWindow::InsertItem(const LVITEMA& item)
{
    // Inserts whole items only; the texts of other sub-items are set afterwards with SetItem.
    if (item.iSubItem != 0 || item.iItem < 0)
        return -1;
    // An index past the end appends, so the index returned can be smaller than the one asked for.
    const int index = std::min(item.iItem, Count());
    ListRow row;
    // At least one entry, so that texts[0] and images[0] exist even before a column does.
    row.texts.resize(static_cast<size_t>(std::max(1, ColumnCount())));
    row.images.assign(row.texts.size(), -1);
    // LPSTR_TEXTCALLBACK is a marker and not a string, so it must not be read; the text stays
    // empty.
    if ((item.mask & LVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACK)
        row.texts[0] = item.pszText;
    if (item.mask & LVIF_IMAGE)
        row.images[0] = item.iImage;
    if (item.mask & LVIF_PARAM)
        row.lParam = item.lParam;
    // The state comes in with the row, without the LVN_ITEMCHANGED that a later change sends.
    if (item.mask & LVIF_STATE)
        row.state = item.state & item.stateMask;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    if (m_selectionMark >= index)
        ++m_selectionMark;
    // Kept for the comparison after Notify: the parent may have destroyed the window while it
    // answered.
    const HWND self = m_hWnd;
    // Sent once the row is in place, so the parent can already ask for it.
    Notify(LVN_INSERTITEM, index, 0, POINT{});
    if (m_hWnd != self)
        return -1;
    UpdateScrollBar();
    Invalidate();
    return index;
}

BOOL CListWindow::DeleteItem(int index)
{
    if (!Valid(index))
        return FALSE;
    const HWND self = m_hWnd;
    // Sent while the row still exists, so the parent can read its lParam and free what hangs on
    // it.
    Notify(LVN_DELETEITEM, index, 0, POINT{});
    // The parent may have removed rows in its answer, so the index is checked again before the
    // erase.
    if (m_hWnd != self || !Valid(index))
        return FALSE;
    m_rows.erase(m_rows.begin() + index);
    if (m_selectionMark == index)
        m_selectionMark = -1;
    else if (m_selectionMark > index)
        --m_selectionMark;
    // With fewer rows, m_top may now be too far down; this brings it back.
    UpdateScrollBar();
    Invalidate();
    return TRUE;
}

BOOL CListWindow::DeleteAll()
{
    const HWND self = m_hWnd;
    // A non-zero answer asks for no LVN_DELETEITEM per item.
    const bool quiet = Notify(LVN_DELETEALLITEMS, -1, 0, POINT{}) != 0;
    if (m_hWnd != self)
        return FALSE;
    // The rows stay in place until each has been announced. Count and window are checked on every
    // pass, as each notification may change them.
    if (!quiet)
        for (int i = 0; i < Count() && m_hWnd == self; ++i)
            Notify(LVN_DELETEITEM, i, 0, POINT{});
    if (m_hWnd != self)
        return FALSE;
    m_rows.clear();
    m_selectionMark = -1;
    m_top = 0;
    UpdateScrollBar();
    Invalidate();
    return TRUE;
}

BOOL CListWindow::GetItem(LVITEMA* item) const
{
    if (!item || !Valid(item->iItem) || item->iSubItem < 0)
        return FALSE;
    const ListRow& row = m_rows[static_cast<size_t>(item->iItem)];
    const auto sub = static_cast<size_t>(item->iSubItem);
    if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // A sub-item that was never set reads as an empty text, and below as image -1.
        const std::string text = sub < row.texts.size() ? row.texts[sub] : std::string();
        // One byte is kept for the closing zero: "abcdef" with cchTextMax = 5 is returned as
        // "abcd".
        size_t n = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
        text.copy(item->pszText, n);
        item->pszText[n] = '\0';
    }
    if (item->mask & LVIF_IMAGE)
        item->iImage = sub < row.images.size() ? row.images[sub] : -1;
    if (item->mask & LVIF_PARAM)
        item->lParam = row.lParam;
    // Only the bits named in stateMask are returned.
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    return TRUE;
}

BOOL CListWindow::SetItem(const LVITEMA& item)
{
    if (!Valid(item.iItem) || item.iSubItem < 0)
        return FALSE;
    const auto sub = static_cast<size_t>(item.iSubItem);
    {
        // The reference must not live beyond this block: the notifications below let the parent
        // change m_rows, and it could then point at nothing.
        ListRow& row = m_rows[static_cast<size_t>(item.iItem)];
        // Grows the row up to this sub-item; those in between get an empty text and no image.
        if (sub >= row.texts.size()) {
            row.texts.resize(sub + 1);
            row.images.resize(sub + 1, -1);
        }
        if ((item.mask & LVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACK)
            row.texts[sub] = item.pszText;
        if (item.mask & LVIF_IMAGE)
            row.images[sub] = item.iImage;
    }
    // lParam belongs to the whole item, so it is taken with sub-item 0 only.
    if (item.iSubItem == 0 && (item.mask & LVIF_PARAM)) {
        const HWND self = m_hWnd;
        const int index = item.iItem;
        // The note carries the value still held. A non-zero answer keeps that value, but the call
        // goes on with the state.
        NMLISTVIEW note{{m_hWnd, static_cast<uintptr_t>(GetDlgCtrlID()), LVN_ITEMCHANGING},
                        index,
                        0,
                        0,
                        0,
                        LVIF_PARAM,
                        {},
                        m_rows[static_cast<size_t>(index)].lParam};
        CWnd* parent = GetParent();
        if (!parent ||
            !parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&note))) {
            // The row may have gone while the parent answered.
            if (m_hWnd != self || !Valid(index))
                return FALSE;
            m_rows[static_cast<size_t>(index)].lParam = item.lParam;
            Notify(LVN_ITEMCHANGED, index, 0, POINT{}, 0, 0, LVIF_PARAM);
        }
        if (m_hWnd != self)
            return FALSE;
    }
    // Goes through SetStates, so the rules for focus and single selection hold here too.
    if (item.iSubItem == 0 && (item.mask & LVIF_STATE))
        SetStates(item.iItem, item.state, item.stateMask);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE);
    return TRUE;
}

bool CListWindow::ChangeState(int index, UINT state, UINT mask)
{
    if (!Valid(index))
        return false;
    const UINT old = m_rows[static_cast<size_t>(index)].state;
    // Bits outside the mask keep their value: old 3 with mask 2 and state 0 becomes 1.
    const UINT now = (old & ~mask) | (state & mask);
    // No change, no notification; the loops over all rows build on this.
    if (now == old)
        return false;
    const HWND self = m_hWnd;
    // The parent is asked before anything is stored. Its answer may be a refusal, and it may also
    // have removed the row or the window.
    if (Notify(LVN_ITEMCHANGING, index, 0, POINT{}, now, old, LVIF_STATE) || m_hWnd != self || !Valid(index))
        return false;
    m_rows[static_cast<size_t>(index)].state = now;
    if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED))
        m_selectionMark = index;
    // The window may be gone after this, and the result does not tell; callers compare m_hWnd
    // themselves.
    Notify(LVN_ITEMCHANGED, index, 0, POINT{}, now, old, LVIF_STATE);
    return true;
}

void CListWindow::SetStates(int index, UINT state, UINT mask)
{
    const HWND self = m_hWnd;
    // Only one item has the focus, and with LVS_SINGLESEL only one is selected.
    UINT exclusive = mask & state & LVIS_FOCUSED;
    if (GetStyle() & LVS_SINGLESEL)
        exclusive |= mask & state & LVIS_SELECTED;
    // The other rows give the bits up first, so the parent does not hear of two focused rows at
    // once.
    if (exclusive)
        for (int i = 0; i < Count() && m_hWnd == self; ++i)
            if (i != index && (m_rows[static_cast<size_t>(i)].state & exclusive))
                ChangeState(i, 0, exclusive);
    if (m_hWnd != self)
        return;
    // -1 stands for every row, each changed with its own notifications.
    if (index == -1) {
        for (int i = 0; i < Count() && m_hWnd == self; ++i)
            ChangeState(i, state, mask);
    } else {
        ChangeState(index, state, mask);
    }
    if (m_hWnd == self)
        Invalidate();
}

int CListWindow::NextItem(int start, int flags) const
{
    // The search begins after start, so -1 begins at row 0 and passing the last result goes on
    // from there. A row must meet both conditions if both flags are given; without flags the next
    // row is returned.
    for (int i = std::max(0, start + 1); i < Count(); ++i) {
        const UINT state = m_rows[static_cast<size_t>(i)].state;
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
            continue;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
            continue;
        return i;
    }
    return -1;
}

BOOL CListWindow::Sort(LPARAM data, PFNLVCOMPARE compare)
{
    if (!compare)
        return FALSE;
    // The compare function gets the lParam values of two rows, not their indices or texts. Whole
    // rows move, so selection and images go with them, and rows that compare equal keep their
    // order.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const ListRow& a, const ListRow& b) { return compare(a.lParam, b.lParam, data) < 0; });
    m_selectionMark = -1;
    Invalidate();
    return TRUE;
}

// Only the rows between the first and the last that change place are moved.
BOOL CListWindow::Reorder(const int* order, size_t count)
{
    if (!order || count != m_rows.size())
        return FALSE;
    // order[i] is the old index of the row that comes to place i. With the right count, indices in
    // range and none seen twice, each row occurs exactly once. This is settled before any row
    // moves, so a bad order changes nothing.
    std::vector<bool> seen(count, false);
    size_t first = count, last = 0;
    for (size_t i = 0; i < count; ++i) {
        const int from = order[i];
        if (from < 0 || static_cast<size_t>(from) >= count || seen[static_cast<size_t>(from)])
            return FALSE;
        seen[static_cast<size_t>(from)] = true;
        // Finds the span that changes: for the order 0, 2, 1, 3, 4 first is 1 and last is 2, so
        // two rows are moved out and back.
        if (static_cast<size_t>(from) != i) {
            first = std::min(first, i);
            last = i;
        }
    }
    // Each row is already in its place, so not even a repaint is needed.
    if (first == count)
        return TRUE;
    std::vector<ListRow> moved;
    moved.reserve(last - first + 1);
    // Rows outside the span keep their places, so the sources of the span lie within it and none
    // is moved out twice.
    for (size_t i = first; i <= last; ++i)
        moved.push_back(std::move(m_rows[static_cast<size_t>(order[i])]));
    std::move(moved.begin(), moved.end(), m_rows.begin() + static_cast<std::ptrdiff_t>(first));
    m_selectionMark = -1;
    Invalidate();
    return TRUE;
}

int CListWindow::HitTest(LVHITTESTINFO* info)
{
    if (!info)
        return -1;
    CRect client;
    GetClientRect(&client);
    const POINT p = info->pt;
    info->iItem = -1;
    info->iSubItem = -1;
    info->flags = 0;
    // A point outside the client area can get two flags, such as above and to the left. Over the
    // header counts as above.
    if (p.y < HeaderHeight())
        info->flags |= LVHT_ABOVE;
    else if (p.y >= client.Height())
        info->flags |= LVHT_BELOW;
    if (p.x < 0)
        info->flags |= LVHT_TOLEFT;
    else if (p.x >= client.Width())
        info->flags |= LVHT_TORIGHT;
    if (info->flags)
        return -1;
    // With a header of 20, rows of 18 and m_top = 5, y = 60 gives 5 + 40 / 18 = 7.
    const int index = m_top + (p.y - HeaderHeight()) / RowHeight();
    // Below the last row, or right of the last column, no item is hit.
    if (!Valid(index) || p.x >= TotalWidth()) {
        info->flags = LVHT_NOWHERE;
        return -1;
    }
    info->iItem = index;
    info->flags = LVHT_ONITEMLABEL;
    for (int column = 0; column < ColumnCount(); ++column) {
        RECT rect{};
        if (ColumnRect(column, &rect) && p.x >= rect.left && p.x < rect.right) {
            // This is the column's position, not the sub-item number stored with the column.
            info->iSubItem = column;
            int cx = 0;
            // Only the first column tells icon from label. With small images 16 wide, its first 18
            // pixels count as the icon.
            if (column == 0 && ImageList_GetIconSize(m_images[LVSIL_SMALL], &cx, nullptr) && p.x < rect.left + cx + 2)
                info->flags = LVHT_ONITEMICON;
        }
    }
    return index;
}

BOOL CListWindow::ItemRect(int index, RECT* rect, int code)
{
    if (!rect || !Valid(index))
        return FALSE;
    *rect = RowRect(index);
    RECT first{};
    // Icon and label are parts of the first column; for LVIR_BOUNDS the whole row set above stays.
    ColumnRect(0, &first);
    int cx = 0;
    const bool icons = ImageList_GetIconSize(m_images[LVSIL_SMALL], &cx, nullptr);
    switch (code) {
    case LVIR_ICON:
        rect->left = first.left;
        // Without small images the icon part has no width and the label starts at the column's
        // edge.
        rect->right = first.left + (icons ? cx : 0);
        break;
    case LVIR_LABEL:
        rect->left = first.left + (icons ? cx : 0);
        rect->right = first.right;
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CListWindow::SubItemRect(int index, RECT* rect)
{
    if (!rect || !Valid(index))
        return FALSE;
    // The caller passes its question in the rectangle: the column in top and the wanted part in
    // left. Both must be read before the rectangle is overwritten.
    const int column = rect->top;
    const int code = rect->left;
    if (column < 0 || column >= ColumnCount())
        return FALSE;
    // Sub-item 0 with LVIR_BOUNDS is the whole row, as in the system's list.
    if (column == 0 && code == LVIR_BOUNDS)
        return ItemRect(index, rect, LVIR_BOUNDS);
    // From here on the whole cell is returned, whichever part was asked for.
    RECT cell{};
    ColumnRect(column, &cell);
    const RECT row = RowRect(index);
    *rect = RECT{cell.left, row.top, cell.right, row.bottom};
    return TRUE;
}

LRESULT CListWindow::Notify(UINT code, int item, int subItem, POINT point, UINT newState, UINT oldState, UINT changed)
{
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    // The note can live on the stack, as SendMessage returns only after the parent has dealt with
    // it. For item -1, as with a click on a heading, lParam is 0.
    NMITEMACTIVATE note{
        {m_hWnd, static_cast<uintptr_t>(GetDlgCtrlID()), code},     item, subItem, newState, oldState, changed, point,
        Valid(item) ? m_rows[static_cast<size_t>(item)].lParam : 0, 0};
    return parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&note));
}

void CListWindow::OnButton(UINT message, POINT point)
{
    LVHITTESTINFO hit{point, 0, -1, -1};
    // The hit is worked out once, before focus or selection change; both the selection and the
    // click notifications use it.
    HitTest(&hit);
    const HWND self = m_hWnd;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // Taking the focus sends messages, in which the window may be destroyed; hence the check
        // after it.
        SetFocus();
        if (m_hWnd != self)
            return;
        if (hit.iItem >= 0) {
            // A right press on a selected row keeps the selection as it is, so a menu can act on
            // several rows. Any other press on a row selects that row alone.
            if (message == WM_LBUTTONDOWN || !(m_rows[static_cast<size_t>(hit.iItem)].state & LVIS_SELECTED)) {
                for (int i = 0; i < Count() && m_hWnd == self; ++i)
                    if (i != hit.iItem)
                        ChangeState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
                // The pressed row comes last, after the others have given up selection and focus.
                if (m_hWnd == self)
                    ChangeState(hit.iItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            }
        } else if (message == WM_LBUTTONDOWN) {
            // A left press beside the rows clears the selection but leaves the focus where it is.
            for (int i = 0; i < Count() && m_hWnd == self; ++i)
                ChangeState(i, 0, LVIS_SELECTED);
        }
        if (m_hWnd != self)
            return;
        Invalidate();
        (message == WM_LBUTTONDOWN ? m_leftDown : m_rightDown) = true;
        return;
    case WM_LBUTTONUP:
        // The flag is cleared as it is read. A release whose press went elsewhere gives no click;
        // the item reported is the one under the release.
        if (std::exchange(m_leftDown, false))
            Notify(NM_CLICK, hit.iItem, hit.iSubItem, point);
        return;
    case WM_RBUTTONUP:
        if (std::exchange(m_rightDown, false))
            Notify(NM_RCLICK, hit.iItem, hit.iSubItem, point);
        return;
    case WM_LBUTTONDBLCLK:
        // A double click does not set m_leftDown, so the release after it sends no second
        // NM_CLICK.
        Notify(NM_DBLCLK, hit.iItem, hit.iSubItem, point);
        return;
    case WM_RBUTTONDBLCLK:
        Notify(NM_RDBLCLK, hit.iItem, hit.iSubItem, point);
        return;
    default:
        return;
    }
}

void CListWindow::Paint()
{
    // Must be created even if nothing is to be drawn: it marks the area as painted, or WM_PAINT
    // would come again.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int headerHeight = HeaderHeight();
    const int rowHeight = RowHeight();
    // WM_ERASEBKGND draws nothing, so this fill is the background for all the space below the
    // header.
    dc.FillSolidRect(0, headerHeight, client.Width(), std::max(0, client.Height() - headerHeight), m_back);
    CWnd* parent = GetParent();
    const bool ownerDraw = (GetStyle() & LVS_OWNERDRAWFIXED) != 0;
    const HWND self = m_hWnd;
    // The parent may destroy the window while it draws a row, so the handle is checked before the
    // next one.
    for (int index = m_top; index < Count() && m_hWnd == self; ++index) {
        const RECT bounds = RowRect(index);
        // Stops at the first row wholly below the client area; one that shows in part is still
        // drawn.
        if (bounds.top >= client.Height())
            break;
        if (ownerDraw) {
            const ListRow& row = m_rows[static_cast<size_t>(index)];
            UINT state = 0;
            if (row.state & LVIS_SELECTED)
                state |= ODS_SELECTED;
            // The focus is passed on only while the list itself has the keyboard focus.
            if ((row.state & LVIS_FOCUSED) && GetFocus() == this)
                state |= ODS_FOCUS;
            // An owner-drawn row is left wholly to the parent: it gets our DC, the row's place and
            // its lParam, and DrawPlainRow with its colours and images is not used.
            DRAWITEMSTRUCT draw{ODT_LISTVIEW,
                                static_cast<UINT>(GetDlgCtrlID()),
                                static_cast<UINT>(index),
                                ODA_DRAWENTIRE,
                                state,
                                m_hWnd,
                                &dc,
                                bounds,
                                static_cast<uintptr_t>(row.lParam)};
            if (parent)
                parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&draw));
        } else {
            DrawPlainRow(dc, index, bounds);
        }
    }
    (void)rowHeight;
}

void CListWindow::DrawPlainRow(CDC& dc, int index, const RECT& bounds)
{
    const ListRow& row = m_rows[static_cast<size_t>(index)];
    // Without the keyboard focus the selection is not shown, unless the list has
    // LVS_SHOWSELALWAYS.
    const bool selected = (row.state & LVIS_SELECTED) && (GetFocus() == this || (GetStyle() & LVS_SHOWSELALWAYS));
    CFont* font = GetFont();
    CFont* oldFont = dc.SelectObject(font ? font
                                          : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    for (int column = 0; column < ColumnCount(); ++column) {
        RECT cell{};
        if (!ColumnRect(column, &cell))
            continue;
        cell.top = bounds.top;
        cell.bottom = bounds.bottom;
        // Only the first column is highlighted, unless the list selects full rows.
        const bool highlight = selected && (column == 0 || (m_exStyle & LVS_EX_FULLROWSELECT));
        if (highlight)
            dc.FillSolidRect(&cell, GetSysColor(COLOR_HIGHLIGHT));
        else if (m_textBack != CLR_NONE)
            dc.FillSolidRect(&cell, m_textBack);
        // The column says which sub-item it shows. The row may not have it, so the size is checked
        // before each use.
        const auto sub = static_cast<size_t>(m_columns[static_cast<size_t>(column)].subItem);
        RECT text{cell.left + 2, cell.top, cell.right - 2, cell.bottom};
        const int image = sub < row.images.size() ? row.images[sub] : -1;
        int cx = 0, cy = 0;
        // Columns after the first show images only with LVS_EX_SUBITEMIMAGES.
        if (image >= 0 && (column == 0 || (m_exStyle & LVS_EX_SUBITEMIMAGES)) &&
            ImageList_GetIconSize(m_images[LVSIL_SMALL], &cx, &cy)) {
            // Centred in height: in a cell from 100 to 120 an image 16 high starts at 102.
            ImageList_Draw(m_images[LVSIL_SMALL], image, &dc, cell.left + 1, (cell.top + cell.bottom - cy) / 2,
                           ILD_TRANSPARENT);
            // With an image 16 wide the text starts 2 + 17 = 19 pixels from the cell's left edge.
            text.left += cx + 1;
        }
        dc.SetTextColor(highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : m_text);
        if (sub < row.texts.size()) {
            const int format = m_columns[static_cast<size_t>(column)].format;
            dc.DrawText(row.texts[sub], &text,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                            (format == LVCFMT_RIGHT        ? DT_RIGHT
                                 : format == LVCFMT_CENTER ? DT_CENTER
                                                           : DT_LEFT));
        }
        // The lines come last, as the cell's fill would cover them. They take the last column and
        // row of pixels inside the cell.
        if (m_exStyle & LVS_EX_GRIDLINES) {
            dc.FillSolidRect(cell.right - 1, cell.top, 1, cell.bottom - cell.top, GetSysColor(COLOR_BTNFACE));
            dc.FillSolidRect(cell.left, cell.bottom - 1, cell.right - cell.left, 1, GetSysColor(COLOR_BTNFACE));
        }
    }
    // The font is not ours, so the DC gets its old one back before it ends.
    dc.SelectObject(oldFont);
}

// The list's side of each message that CListCtrl sends. Most cases only unpack the parameters and
// call the method that does the work; messages not handled here go to CWnd.
LRESULT CListWindow::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate();
        return 0;
    case WM_SIZE:
        OnSize();
        return 0;
    case WM_SETFONT: {
        // The base class takes the font first, because OnSize leads to MeasureRows, which asks for
        // it with GetFont.
        CWnd::DefWindowProc(message, wParam, lParam);
        if (m_header)
            ::SendMessage(m_header, WM_SETFONT, wParam, lParam);
        m_rowHeight = 0;
        // The header's height can change with its font, so it is laid out anew along with the
        // scroll bar.
        OnSize();
        Invalidate();
        return 0;
    }
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is done; Paint fills it, which avoids drawing it twice.
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHEADER*>(lParam);
        // Only the header's notifications matter here; others are answered with 0.
        if (!header || header->hdr.hwndFrom != m_header)
            return 0;
        // A click on a heading reaches the parent as LVN_COLUMNCLICK with the column as sub-item
        // and no item. New widths only need a repaint, since they are asked of the header each
        // time.
        if (header->hdr.code == HDN_ITEMCLICK)
            Notify(LVN_COLUMNCLICK, -1, header->iItem, POINT{});
        else if (header->hdr.code == HDN_ITEMCHANGED || header->hdr.code == HDN_TRACK)
            Invalidate();
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        OnButton(message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_VSCROLL: {
        // At least 1, so that paging still moves in a window too low for a whole row.
        const int page = std::max(1, RowsPerPage());
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            ScrollTo(m_top - 1);
            break;
        case SB_LINEDOWN:
            ScrollTo(m_top + 1);
            break;
        case SB_PAGEUP:
            ScrollTo(m_top - page);
            break;
        case SB_PAGEDOWN:
            ScrollTo(m_top + page);
            break;
        case SB_TOP:
            ScrollTo(0);
            break;
        case SB_BOTTOM:
            // One past the last row; ScrollTo brings it back to the last full page.
            ScrollTo(Count());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The position is asked of the scroll bar, as the message itself has only 16 bits for
            // it.
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(SB_VERT, &info, SIF_TRACKPOS);
            ScrollTo(info.nTrackPos);
            break;
        }
        default:
            break;
        }
        return 0;
    }
    case WM_GETDLGCODE:
        // Asks a dialog to leave arrow keys and characters to the list.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LVM_GETBKCOLOR:
        return m_back;
    case LVM_SETBKCOLOR:
        m_back = static_cast<COLORREF>(lParam);
        Invalidate();
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return m_text;
    case LVM_SETTEXTCOLOR:
        m_text = static_cast<COLORREF>(lParam);
        Invalidate();
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return m_textBack;
    case LVM_SETTEXTBKCOLOR:
        m_textBack = static_cast<COLORREF>(lParam);
        Invalidate();
        return TRUE;
    case LVM_GETIMAGELIST:
        return wParam < 3 ? reinterpret_cast<LRESULT>(m_images[wParam]) : 0;
    case LVM_SETIMAGELIST: {
        if (wParam >= 3)
            return 0;
        // The old list goes back to the caller and is not destroyed.
        HIMAGELIST old = std::exchange(m_images[wParam], reinterpret_cast<HIMAGELIST>(lParam));
        // Images of another height may change the rows, so they are measured again.
        m_rowHeight = 0;
        UpdateScrollBar();
        Invalidate();
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT:
        return Count();
    case LVM_GETITEMA:
        return GetItem(reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA:
        return lParam ? SetItem(*reinterpret_cast<const LVITEMA*>(lParam)) : FALSE;
    case LVM_INSERTITEMA:
        return lParam ? InsertItem(*reinterpret_cast<const LVITEMA*>(lParam)) : -1;
    case LVM_DELETEITEM:
        return DeleteItem(static_cast<int>(wParam));
    case LVM_DELETEALLITEMS:
        return DeleteAll();
    case LVM_GETNEXTITEM:
        // The start is often -1, so it goes through a signed type on its way back to int.
        return NextItem(static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        // On entry left holds the LVIR_ code of the wanted part; ItemRect gets it by value before
        // it overwrites the rectangle.
        return rect ? ItemRect(static_cast<int>(wParam), rect, rect->left) : FALSE;
    }
    case LVM_GETSUBITEMRECT:
        return SubItemRect(static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
        // One answer serves both messages, as HitTest fills in the sub-item as well.
        return HitTest(reinterpret_cast<LVHITTESTINFO*>(lParam));
    case LVM_ENSUREVISIBLE:
        EnsureVisible(static_cast<int>(wParam));
        return Valid(static_cast<int>(wParam));
    case LVM_SCROLL: {
        // The distance is in pixels, the list moves by whole rows: 40 with rows of 18 scrolls by
        // 2, and less than one row does not scroll.
        const int rows = static_cast<int>(lParam) / RowHeight();
        ScrollTo(m_top + rows);
        return TRUE;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        Invalidate();
        return TRUE;
    case LVM_GETCOLUMNA:
        return GetColumn(static_cast<int>(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA:
        return lParam ? SetColumn(static_cast<int>(wParam), *reinterpret_cast<const LVCOLUMNA*>(lParam)) : FALSE;
    case LVM_INSERTCOLUMNA:
        return lParam ? InsertColumn(static_cast<int>(wParam), *reinterpret_cast<const LVCOLUMNA*>(lParam)) : -1;
    case LVM_DELETECOLUMN:
        return DeleteColumn(static_cast<int>(wParam));
    case LVM_GETCOLUMNWIDTH: {
        HDITEMA item{HDI_WIDTH, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
        // Widths are held by the header alone; 0 if there is no header or no such column.
        return m_header && ::SendMessage(m_header, HDM_GETITEMA, wParam, reinterpret_cast<LPARAM>(&item)) ? item.cxy
                                                                                                          : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
        // A negative width is taken as 0.
        HDITEMA item{HDI_WIDTH, std::max(0, static_cast<int>(lParam)), nullptr, nullptr, 0, 0, 0, 0, 0};
        Invalidate();
        return m_header ? ::SendMessage(m_header, HDM_SETITEMA, wParam, reinterpret_cast<LPARAM>(&item)) : FALSE;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(m_header);
    case LVM_GETTOPINDEX:
        return m_top;
    case LVM_GETCOUNTPERPAGE:
        return RowsPerPage();
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        // -1 is allowed through and means every row.
        if (!item || (static_cast<int>(wParam) != -1 && !Valid(static_cast<int>(wParam))))
            return FALSE;
        SetStates(static_cast<int>(wParam), item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return Valid(static_cast<int>(wParam)) ? m_rows[wParam].state & static_cast<UINT>(lParam) : 0;
    case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (!item || !Valid(static_cast<int>(wParam)) || !item->pszText || item->cchTextMax <= 0)
            return 0;
        // Works on a copy, so the caller's mask and index stay as they are. The copy points to the
        // same buffer, so the text still arrives there, and its length in bytes is returned.
        LVITEMA copy = *item;
        copy.mask = LVIF_TEXT;
        copy.iItem = static_cast<int>(wParam);
        GetItem(&copy);
        return static_cast<LRESULT>(std::strlen(item->pszText));
    }
    case LVM_SETITEMTEXTA: {
        const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (!item)
            return FALSE;
        // The index comes from wParam and only the text is set, whatever else the caller's
        // structure holds.
        LVITEMA copy = *item;
        copy.mask = LVIF_TEXT;
        copy.iItem = static_cast<int>(wParam);
        return SetItem(copy);
    }
    case LVM_SORTITEMS:
        // wParam carries the value for the compare function, lParam the function itself.
        return Sort(static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_REORDERITEMS:
        return Reorder(reinterpret_cast<const int*>(lParam), static_cast<size_t>(wParam));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(m_rows.begin(), m_rows.end(),
                             [](const ListRow& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = m_exStyle;
        // A mask of 0 means every style bit. Otherwise only the masked ones change: 0x21 with mask
        // 0x20 and value 0 becomes 0x01.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        m_exStyle = (m_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        Invalidate();
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return m_exStyle;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
}  // namespace

HWND CreateListViewWindow(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOwnWindow<CListWindow>(0, "SysListView32", "", style | WS_CHILD, rect, parent, id);
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The list window is made first, then this object is attached to it.
    return SubclassWindow(CreateListViewWindow(style, rect, parent, id));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    auto header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header)
        return nullptr;
    // The view is kept between calls and follows the header if its handle changes. It is detached
    // rather than destroyed, since the header belongs to the list. The pointer returned is this
    // object's own.
    if (m_headerView.m_hWnd != header) {
        if (m_headerView.m_hWnd)
            m_headerView.Detach();
        m_headerView.Attach(header);
    }
    return &m_headerView;
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* info)
{
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width, int subItem)
{
    // The text is only read, so the const_cast does no writing. A width or sub-item of -1 means
    // not given: the list then uses width 0 and the column's position.
    LVCOLUMN info{LVCF_TEXT | LVCF_FMT, format, width, const_cast<char*>(heading), 0, subItem, 0, 0};
    if (width != -1)
        info.mask |= LVCF_WIDTH;
    if (subItem != -1)
        info.mask |= LVCF_SUBITEM;
    return InsertColumn(column, &info);
}

BOOL CListCtrl::DeleteColumn(int column)
{
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column)));
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMN* info) const
{
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* info)
{
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}

int CListCtrl::GetColumnWidth(int column) const
{
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width));
}

int CListCtrl::GetItemCount() const
{
    return static_cast<int>(SendMessage(LVM_GETITEMCOUNT));
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

int CListCtrl::InsertItem(int index, const char* text)
{
    LVITEM item{LVIF_TEXT, index, 0, 0, 0, const_cast<char*>(text), 0, 0, 0, 0};
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int index, const char* text, int image)
{
    // The same as above with an image index, which refers to the list set for LVSIL_SMALL.
    LVITEM item{LVIF_TEXT | LVIF_IMAGE, index, 0, 0, 0, const_cast<char*>(text), 0, image, 0, 0};
    return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int index)
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index)));
}

BOOL CListCtrl::DeleteAllItems()
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS));
}

BOOL CListCtrl::GetItem(LVITEM* item) const
{
    return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItem(const LVITEM* item)
{
    return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItemText(int index, int subItem, const char* text)
{
    // A null text is sent as an empty one: SetItem skips null pointers, and the old text would
    // stay.
    LVITEM item{LVIF_TEXT, index, subItem, 0, 0, const_cast<char*>(text ? text : ""), 0, 0, 0, 0};
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

std::string CListCtrl::GetItemText(int index, int subItem) const
{
    // Holds 1023 bytes and the closing zero; longer texts are cut. It starts zeroed, so a row that
    // does not exist gives an empty string.
    char buffer[1024] = {};
    LVITEM item{LVIF_TEXT, index, subItem, 0, 0, buffer, sizeof(buffer), 0, 0, 0};
    SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

BOOL CListCtrl::SetItemData(int index, uintptr_t data)
{
    LVITEM item{LVIF_PARAM, index, 0, 0, 0, nullptr, 0, 0, static_cast<LPARAM>(data), 0};
    // Goes through SetItem, so the parent is asked first and may keep the old value; the result is
    // TRUE even then.
    return SetItem(&item);
}

uintptr_t CListCtrl::GetItemData(int index) const
{
    LVITEM item{LVIF_PARAM, index, 0, 0, 0, nullptr, 0, 0, 0, 0};
    // 0 is returned for a missing row as well as for a stored 0, so the two cannot be told apart.
    return GetItem(&item) ? static_cast<uintptr_t>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    // Only bits in mask change: to clear the selection pass state 0 with LVIS_SELECTED as mask.
    // Index -1 addresses every row.
    LVITEM item{LVIF_STATE, index, 0, state, mask, nullptr, 0, 0, 0, 0};
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

UINT CListCtrl::GetItemState(int index, UINT mask) const
{
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
}

int CListCtrl::GetNextItem(int start, int flags) const
{
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}

UINT CListCtrl::GetSelectedCount() const
{
    return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT));
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, uintptr_t data)
{
    // The data value travels in wParam and comes back as the third argument of compare.
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, data, reinterpret_cast<LPARAM>(compare)));
}

BOOL CListCtrl::ReorderItems(const std::vector<int>& order)
{
    // Each place holds the old index of the row that shall stand there; the vector must name every
    // row once, or FALSE comes back and the order stays. It is read only during this call.
    return static_cast<BOOL>(SendMessage(LVM_REORDERITEMS, order.size(), reinterpret_cast<LPARAM>(order.data())));
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const
{
    // Item and sub-item start at -1, for a point that hits nothing.
    LVHITTESTINFO info{point, 0, -1, -1};
    const int index = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return index;
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const
{
    return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info)
{
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const
{
    if (!rect)
        return FALSE;
    // The message takes the wanted part in left, so whatever the caller had there is replaced.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, CRect& rect)
{
    // The question travels in the rectangle that brings the answer: column in top, part in left.
    rect.top = subItem;
    rect.left = code;
    return static_cast<BOOL>(
        SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)));
}

BOOL CListCtrl::EnsureVisible(int index, BOOL partialOK)
{
    // The result says whether the row exists, not whether the list had to scroll.
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOK));
}

int CListCtrl::GetTopIndex() const
{
    return static_cast<int>(SendMessage(LVM_GETTOPINDEX));
}

int CListCtrl::GetCountPerPage() const
{
    return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE));
}

BOOL CListCtrl::RedrawItems(int first, int last)
{
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
}

BOOL CListCtrl::Update(int index)
{
    return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index)));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which)
{
    // The window keeps the bare handle, so the CImageList must live on while it is set. A null
    // list takes the images away.
    SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which),
                reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr));
    // The list set before is not returned; ask GetImageList beforehand if it is needed.
    return nullptr;
}

HIMAGELIST CListCtrl::GetImageList(int which) const
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(which)));
}

BOOL CListCtrl::SetBkColor(COLORREF color)
{
    return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
}

COLORREF CListCtrl::GetBkColor() const
{
    return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR));
}

BOOL CListCtrl::SetTextColor(COLORREF color)
{
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)));
}

COLORREF CListCtrl::GetTextColor() const
{
    return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR));
}

BOOL CListCtrl::SetTextBkColor(COLORREF color)
{
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color)));
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    // The mask is sent as 0, so the given style replaces the whole extended style. The old one is
    // returned; to add a bit, combine it with GetExtendedStyle.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}

DWORD CListCtrl::GetExtendedStyle() const
{
    return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
}
