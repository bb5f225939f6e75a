// The tree-list's columns: the header, column edges, sizing kinds, widths and cell colours.
#include "TreeListWindow.h"

#include "TreeListShared.h"

#include "platform/win/Font.h"
#include "platform/win/Screen.h"

#include <algorithm>

namespace {
// Keeps the column geometry of the tree-list in a header control and mirrors it in m_edges, which
// the painting and scrolling code can read without asking the header. Columns have a sizing kind:
// 0 for a fixed width, 1 for an equal share of the free width, 2 for a given start width that
// still follows later resizing. A change of columns or widths goes to the header first, then
// RecomputeEdges refreshes the mirror, and the body and the horizontal scroll bar follow. The
// per-column arrays and the remembered column numbers must shift together with the header's items.
constexpr int kMinShare = 16;

// Gives 0 when the header has no such column, so such a column takes nothing from the free width.
int HeaderWidth(HWND header, int column)
{
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    if (!::SendMessage(header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
        return 0;
    return item.cxy;
}

void SetHeaderWidth(HWND header, int column, int width)
{
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    ::SendMessage(header, HDM_SETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
}
}  // namespace

// The right edge of the last column. With no columns this is m_edges[0], which RecomputeEdges sets
// to 0.
int CTreeListWindow::LastEdge() const
{
    return m_edges[static_cast<size_t>(m_columnCount)];
}

// Returns the new column's index, or -1 on failure. The first call also creates the header, which
// then stays even if a later step fails.
LRESULT CTreeListWindow::InsertColumn(int position, const TLCOLUMN* column)
{
    if (!column)
        return -1;
    if (!m_header) {
        RECT rect{0, 0, m_clientWidth, GetSystemMetrics(SM_CYHSCROLL)};
        m_header = CreateTreeListHeader(m_wnd, rect, 1);
        if (!m_header)
            return -1;
        // Rows start at the top: the header only holds the column geometry.
        m_headerHeight = 0;
        CWnd::FromHandle(m_header)->MoveWindow(-m_hPos, 0, m_hPos + m_clientWidth, 0, FALSE);
        CalcRowHeight();
        UpdateRowsPerPage();
        InvalidateBody();
        ::SendMessage(m_header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images));
        CFont* font = TreeListNormalFont();
        ::SendMessage(m_header, WM_SETFONT, reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(*font) : nullptr), 0);
    }
    if (m_columnCount >= kMaxColumns)
        return -1;

    int freeWidth = m_clientWidth;
    std::vector<int> shareColumns;  // existing columns of sizing kind 1
    // Start-width columns count as fixed here and keep their width; DeleteColumn and SizeWidth do
    // resize them.
    for (int c = 0; c < m_columnCount; ++c) {
        if (m_sizing[c] == 1)
            shareColumns.push_back(c);
        else
            freeWidth -= HeaderWidth(m_header, c);
    }
    const int k = static_cast<int>(shareColumns.size());

    HDITEMA hd{};
    int align = 0;
    if (column->mask & TLCF_FMT) {
        hd.mask |= HDI_FORMAT;
        hd.fmt = column->fmt & 3;
        align = (column->fmt & 3) == TLCFMT_RIGHT ? 2 : (column->fmt & 3) == TLCFMT_CENTER ? 1 : 0;
    }
    if (column->mask & TLCF_IMAGE) {
        hd.mask |= HDI_IMAGE;
        hd.iImage = column->iImage;
    }
    if (column->mask & TLCF_TEXT) {
        hd.mask |= HDI_TEXT;
        hd.pszText = column->pszText;
        hd.cchTextMax = column->cchTextMax;
    }
    hd.mask |= HDI_WIDTH;
    int kind;
    std::vector<int> shares(static_cast<size_t>(k), 0);
    if (column->mask & (TLCF_WIDTH | TLCF_STARTWIDTH)) {
        kind = (column->mask & TLCF_STARTWIDTH) ? 2 : 0;
        hd.cxy = column->cx;
        if (k > 0) {
            // The new column takes its width first and the share columns divide the rest, the last
            // one also getting the remainder. With 500 free, a new width of 99 and two share
            // columns, the rest of 401 becomes 200 and 201.
            int rest = freeWidth - column->cx;
            for (int i = 0; i < k; ++i)
                shares[static_cast<size_t>(i)] = std::max(rest / k, kMinShare);
            shares.back() = std::max(rest / k + rest % k, kMinShare);
        }
    } else {
        kind = 1;
        // The new column counts as one more share. With 500 free and two share columns, each share
        // is 166 and the last existing column gets 2 more, 168, which adds up to 500.
        int share = freeWidth / (k + 1);
        hd.cxy = std::max(share, kMinShare);
        for (int i = 0; i < k; ++i)
            shares[static_cast<size_t>(i)] = std::max(share, kMinShare);
        if (k > 0)
            shares.back() = std::max(share + freeWidth % (k + 1), kMinShare);
    }

    LRESULT placed = ::SendMessage(m_header, HDM_INSERTITEMA, static_cast<WPARAM>(position),
                                   reinterpret_cast<LPARAM>(&hd));
    if (placed < 0)
        return -1;
    // The header's answer is used instead of the requested position, since a position past the end
    // is placed at the end.
    const int at = static_cast<int>(placed);
    if (m_columnCount > 0) {
        // Column 0 keeps its text and colours in the items themselves, so cell arrays start at 1.
        // An insertion at 0 therefore opens an empty array at 1, and the very first column needs
        // none.
        const int data = std::max(at, 1);
        try {
            // The new array is allocated before anything is moved. If memory runs out, m_cells is
            // still whole and only the header's item has to be taken back.
            std::vector<std::unique_ptr<TreeListCell>> cells(static_cast<size_t>(m_capacity) + 1);
            for (int c = kMaxColumns - 1; c > data; --c)
                m_cells[c] = std::move(m_cells[c - 1]);
            m_cells[data] = std::move(cells);
        } catch (const std::bad_alloc&) {
            ::SendMessage(m_header, HDM_DELETEITEM, static_cast<WPARAM>(at), 0);
            return -1;
        }
    }
    // Copies from the end downwards, because going upwards would spread one value over the whole
    // tail.
    for (int c = kMaxColumns - 1; c > at; --c) {
        m_align[c] = m_align[c - 1];
        m_sizing[c] = m_sizing[c - 1];
    }
    m_align[at] = align;
    m_sizing[at] = kind;
    ++m_columnCount;
    // Lets a caller that has run the parent's code notice that the columns changed meanwhile, as
    // DeleteColumn does around CloseEdit.
    ++m_columnChanges;
    if (kind != 0)
        ++m_sizingCount;
    // A reference to column 0 stays where it is, since 0 is also the resting value used when
    // nothing is marked. With an insertion at 2, a reference to 2 becomes 3 and one to 1 stays.
    auto shift = [at](int& ref) {
        if (ref != 0 && ref >= at)
            ++ref;
    };
    shift(m_caretColumn);
    shift(m_hotColumn);
    shift(m_flaggedColumn);
    shift(m_editColumn);

    for (int i = 0; i < k; ++i) {
        int c = shareColumns[static_cast<size_t>(i)];
        // The indices in shareColumns were collected before the insertion, so those at or past the
        // new column have moved up by one.
        SetHeaderWidth(m_header, c >= at ? c + 1 : c, shares[static_cast<size_t>(i)]);
    }
    RecomputeEdges();
    InvalidateBody();
    UpdateHScroll();
    // The row of the insert mark is coloured cell by cell, so the new column needs a coloured cell
    // of its own.
    if (m_insertMark && m_columnCount > 1)
        if (TreeListCell* cell = MakeCell(m_insertMark, std::max(at, 1))) {
            cell->flags |= TLF_OWNBKCOLOUR;
            cell->bkColour = m_colours[TLC_INSERTMARK];
        }
    return at;
}

// Returns 1 when the column is gone and 0 when nothing was deleted. References to the column are
// released first, while its number is still valid.
LRESULT CTreeListWindow::DeleteColumn(int column)
{
    if (column < 0 || column >= m_columnCount)
        return 0;
    if (column != 0) {
        if (m_caretColumn == column) {
            m_caretColumn = 0;
            InvalidateCell(m_caret, 0);
        }
        if (m_editItem && m_editColumn == column) {
            // The parent, told that the edit ended, may have changed the columns: the delete stops.
            const unsigned columns = m_columnChanges;
            CloseEdit(0);
            if (m_columnChanges != columns)
                return 0;
        }
        if (m_flaggedColumn == column)
            m_flaggedItem = 0, m_flaggedColumn = 0;
    }
    if (m_hotColumn == column)
        m_hotItem = 0, m_hotColumn = 0;
    // Measured before the header drops its item, while header and m_sizing still use the same
    // indices. The loop subtracts just the fixed columns, because both other kinds are given new
    // widths below.
    int freeWidth = m_clientWidth;
    for (int c = 0; c < m_columnCount; ++c)
        if (c != column && m_sizing[c] == 0)
            freeWidth -= HeaderWidth(m_header, c);
    ::SendMessage(m_header, HDM_DELETEITEM, static_cast<WPARAM>(column), 0);
    --m_columnCount;
    ++m_columnChanges;
    if (m_columnCount > 0) {
        const int data = std::max(column, 1);
        for (int c = data; c < kMaxColumns - 1; ++c)
            m_cells[c] = std::move(m_cells[c + 1]);
        m_cells[kMaxColumns - 1].clear();
    }
    // The kind must be read before the arrays below close the gap and overwrite it.
    if (m_sizing[column] != 0)
        --m_sizingCount;
    for (int c = column; c < kMaxColumns - 1; ++c) {
        m_align[c] = m_align[c + 1];
        m_sizing[c] = m_sizing[c + 1];
    }
    m_align[kMaxColumns - 1] = m_sizing[kMaxColumns - 1] = 0;
    int toServe = m_sizingCount;
    for (int c = 0; c < m_columnCount && toServe > 0; ++c) {
        if (m_sizing[c] == 0)
            continue;
        // Dividing what is left by the columns still to serve spreads the remainder: 500 over
        // three columns gives 166, 167 and 167.
        int width = freeWidth / toServe;
        SetHeaderWidth(m_header, c, width);
        freeWidth -= width;
        --toServe;
    }
    // References equal to the deleted column were reset to 0 above, so just the higher ones move
    // down.
    auto shift = [column](int& ref) {
        if (ref > column)
            --ref;
    };
    shift(m_caretColumn);
    shift(m_hotColumn);
    shift(m_flaggedColumn);
    shift(m_editColumn);
    // Without columns the header goes too, and the next InsertColumn creates a new one.
    if (m_columnCount == 0) {
        ::DestroyWindow(m_header);
        m_header = nullptr;
        m_headerHeight = 0;
        CalcRowHeight();
        UpdateRowsPerPage();
    }
    RecomputeEdges();
    InvalidateRowsFrom(0);
    UpdateHScroll();
    return 1;
}

// Returns the left edge of the first column whose right edge moved, or 0x10000 when none did.
// Callers use that value to skip repainting. For widths 100 and 50 the edges are 0, 99 and 149;
// widening the second to 60 moves 149 to 159 and returns 99.
int CTreeListWindow::RecomputeEdges()
{
    int moved = 0x10000;
    m_edges[0] = 0;
    for (int j = 0; j < m_columnCount; ++j) {
        RECT rect{0, 0, 0, 0};
        ::SendMessage(m_header, HDM_GETITEMRECT, static_cast<WPARAM>(j), reinterpret_cast<LPARAM>(&rect));
        int edge = rect.right - 1;
        if (moved == 0x10000 && edge != m_edges[static_cast<size_t>(j + 1)]) {
            moved = m_edges[static_cast<size_t>(j)];
            // When the first moved column grew, the caret cell or hot cell in it is invalidated
            // while the old edges are still stored.
            if (edge > m_edges[static_cast<size_t>(j + 1)]) {
                if (m_caretColumn == j)
                    InvalidateCell(m_caret, j);
                if (m_hotColumn == j)
                    InvalidateCell(m_hotItem, j);
            }
        }
        m_edges[static_cast<size_t>(j + 1)] = edge;
    }
    if (m_columnCount == 0)
        m_edges[0] = 0;
    // One entry past the last column holds the client width, so the space to the right of the
    // columns has an end as well.
    m_edges[static_cast<size_t>(m_columnCount + 1)] = m_clientWidth;
    return moved;
}

// Spreads a change of the client width over the columns whose kind is not 0, then moves the header
// along.
void CTreeListWindow::SizeWidth(int width)
{
    const int oldWidth = m_clientWidth;
    bool headerChanged = false;
    if (m_header && m_sizingCount > 0 && width != oldWidth) {
        const int n = m_sizingCount;
        const int d = width - oldWidth;
        // Splits the change into a part that n divides and a rest from 0 to n - 1. For -5 over
        // three columns, r is 1 and the even part is -6: each column loses 2 and one gets a pixel
        // back, -5 in total.
        int r = d % n;
        if (r < 0)
            r += n;
        int remaining = d - r;
        int left = n;
        // Starting from the new width rotates the odd pixels among the columns. Growing from 400
        // to 401 with three columns gives r = 1 and number = 2, so the second column gets the
        // pixel; at 402 it is the first.
        int number = width % n;
        for (int c = 0; c < m_columnCount; ++c) {
            if (m_sizing[c] == 0)
                continue;
            int extra = number < r ? 1 : 0;
            number = (number + 1) % n;
            int share = remaining / left;
            --left;
            remaining -= share;
            int old = HeaderWidth(m_header, c);
            int wanted = old + share + extra;
            int now = wanted;
            // A column wider than 16 stops at 16, and one already at or below that does not shrink
            // further. With old = 20 and a share of -10, wanted is 10 and now is 16, so -6 passes
            // to the columns after it.
            if (old > kMinShare && wanted < kMinShare)
                now = kMinShare;
            else if (old <= kMinShare && wanted < kMinShare)
                now = old;
            // The part this column could not take stays for the others.
            remaining += wanted - now;
            if (now != old) {
                SetHeaderWidth(m_header, c, now);
                headerChanged = true;
            }
        }
        RecomputeEdges();
        InvalidateRowsFrom(0);
    }
    if (width > oldWidth) {
        RECT strip{oldWidth, 0, width, m_clientHeight};
        m_wnd->InvalidateRect(&strip, FALSE);
    }
    m_clientWidth = width;
    // RecomputeEdges above ran with the old m_clientWidth, so the closing entry has to be written
    // again.
    m_edges[static_cast<size_t>(m_columnCount + 1)] = width;
    // The header starts m_hPos to the left and is wider by the same amount, which keeps its right
    // end at the client edge when scrolled.
    if (m_header)
        CWnd::FromHandle(m_header)->MoveWindow(-m_hPos, 0, m_hPos + width, m_headerHeight, FALSE);
    UpdateHScroll();
    if (headerChanged && m_header) {
        HWND header = m_header;
        // The immediate repaint sends messages at once, so it runs with the lock released, on a
        // handle copied beforehand.
        CTreeListUnlocked unlocked(*this);
        CWnd::FromHandle(header)->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    }
}

void CTreeListWindow::SizeHeight(int height)
{
    if (height > m_clientHeight) {
        RECT strip{0, m_clientHeight, m_clientWidth, height};
        m_wnd->InvalidateRect(&strip, FALSE);
    }
    m_clientHeight = height;
    UpdateRowsPerPage();
    UpdateVScroll();
}

// Turns dragging and double-clicking of the header's dividers into column widths and passes item
// clicks on to the parent.
LRESULT CTreeListWindow::HeaderNotify(NMHDR* header)
{
    auto* nm = reinterpret_cast<NMHEADER*>(header);
    switch (header->code) {
    case HDN_DIVIDERDBLCLICKA: {
        int best;
        {
            // The lock covers the measuring alone and ends with the block, since TrackColumn takes
            // its own and SetFocus can run other handlers.
            CTreeListLock lock(*this);
            best = BestWidth(nm->iItem);
        }
        // BestWidth gives 0 for a list without rows or an invalid column, and then the width stays
        // as it is.
        if (best != 0)
            TrackColumn(nm->iItem, best);
        if (best != 0 && !m_focused)
            m_wnd->SetFocus();
        return 0;
    }
    case HDN_TRACKA:
    case HDN_ENDTRACKA:
        if (nm->pitem && (nm->pitem->mask & HDI_WIDTH))
            TrackColumn(nm->iItem, nm->pitem->cxy);
        if (header->code == HDN_ENDTRACKA && !m_focused)
            m_wnd->SetFocus();
        return 0;
    case HDN_ITEMCLICKA:
    case HDN_ITEMDBLCLICKA: {
        // The parent is given a copy, so the header's own structure is not the one handed on.
        NMHEADER copy = *nm;
        return Notify(header->code, &copy.hdr);
    }
    default:
        return 0;
    }
}

void CTreeListWindow::TrackColumn(int column, int width)
{
    CTreeListLock lock(*this);
    if (column < 0 || column >= m_columnCount)
        return;
    SetHeaderWidth(m_header, column, width);
    int moved = RecomputeEdges();
    if (moved != 0x10000)
        InvalidateBody();
    UpdateHScroll();
}

// The widest content among the entries of m_rows, in pixels. The texts are measured as needed and
// their widths are kept in the item or cell for the next call.
int CTreeListWindow::BestWidth(int column)
{
    if (column < 0 || column >= m_columnCount || m_rowCount == 0)
        return 0;
    int best = 0;
    for (int r = 0; r < m_rowCount; ++r) {
        HTREEITEM handle = m_rows[static_cast<size_t>(r)];
        TreeListItem* it = Item(handle);
        if (!it)
            continue;
        int width;
        if (column == 0) {
            // A textWidth of 0 means not yet measured. Empty texts stay at 0 and are skipped.
            if (it->textWidth == 0 && !it->text.empty())
                it->textWidth = MeasureText(it->text, it->state & TVIS_BOLD);
            // With an indent of 19, level 2 and a text of 60, the width is 38 + 60 + 8 = 106; a
            // shown image of 16 makes it 122.
            width = m_indent * it->level + it->textWidth + 8;
            if (it->flags & TLF_IMAGESHOWN)
                width += m_imageSize.cx;
        } else {
            TreeListCell* cell = Cell(handle, column);
            if (!cell) {
                width = 8;
            } else {
                if (cell->textWidth == 0 && !cell->text.empty())
                    cell->textWidth = MeasureText(cell->text, cell->state & TVIS_BOLD);
                width = cell->textWidth + 8;
                if (cell->flags & TLF_IMAGESHOWN)
                    width += m_imageSize.cx;
            }
        }
        best = std::max(best, width);
    }
    // These parts are equally wide in each row, so they are added once to the maximum.
    if (column == 0) {
        if (m_exStyle & TLS_EX_GRIDLINES)
            best += 1;
        if (m_linesAtRoot)
            best += m_indent;
        if (m_stateImages)
            best += m_stateSize.cx;
    }
    return best;
}

LRESULT CTreeListWindow::SetColumnWidth(int column, int width)
{
    if (!m_header || column < 0 || column >= m_columnCount)
        return 0;
    SetHeaderWidth(m_header, column, width);
    if (RecomputeEdges() != 0x10000)
        InvalidateBody();
    UpdateHScroll();
    return 1;
}

// Without a header the answer is 0; for a column that the header does not know, it is the value
// the caller chose.
LRESULT CTreeListWindow::GetColumnWidth(int column, LRESULT failure)
{
    if (!m_header)
        return 0;
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    if (!::SendMessage(m_header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
        return failure;
    return item.cxy;
}

// Translates between the list's column record and the header's item, in the direction that set
// gives. Setting a width here leaves the column's sizing kind as it was.
LRESULT CTreeListWindow::ColumnRecord(int column, TLCOLUMN* record, bool set)
{
    if (!m_header || !record)
        return 0;
    HDITEMA hd{};
    if (record->mask & TLCF_FMT)
        hd.mask |= HDI_FORMAT, hd.fmt = record->fmt;
    if (record->mask & TLCF_WIDTH)
        hd.mask |= HDI_WIDTH, hd.cxy = record->cx;
    if (record->mask & TLCF_TEXT)
        hd.mask |= HDI_TEXT, hd.pszText = record->pszText, hd.cchTextMax = record->cchTextMax;
    if (record->mask & TLCF_IMAGE)
        hd.mask |= HDI_IMAGE, hd.iImage = record->iImage;
    if (set) {
        LRESULT result = ::SendMessage(m_header, HDM_SETITEMA, static_cast<WPARAM>(column),
                                       reinterpret_cast<LPARAM>(&hd));
        if ((record->mask & TLCF_WIDTH) && RecomputeEdges() != 0x10000) {
            InvalidateBody();
            UpdateHScroll();
        }
        return result;
    }
    LRESULT result = ::SendMessage(m_header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
    if (!result)
        return result;
    // On reading, the mask is rebuilt from what the header delivered. The text needs no copying
    // here, because the header was given the caller's own buffer.
    UINT mask = 0;
    if (hd.mask & HDI_FORMAT)
        record->fmt = hd.fmt, mask |= TLCF_FMT;
    if (hd.mask & HDI_WIDTH)
        record->cx = hd.cxy, mask |= TLCF_WIDTH;
    if (hd.mask & HDI_TEXT)
        mask |= TLCF_TEXT;
    if (hd.mask & HDI_IMAGE)
        record->iImage = hd.iImage, mask |= TLCF_IMAGE;
    record->mask = mask;
    return result;
}

// Returns the cell's own colour from before the call, or -1 if it had none or does not exist. A
// colour of -1 on setting removes the own colour.
LRESULT CTreeListWindow::CellColour(WPARAM cell, LPARAM colour, bool text, bool set)
{
    // The low 24 bits are the item and the next 8 the column: 0x02000005 means item 5, column 2.
    const HTREEITEM handle = static_cast<HTREEITEM>(cell & 0xFFFFFF);
    const int column = static_cast<int>((cell >> 24) & 0xFF);
    TreeListItem* it = Item(handle);
    if (!it || (column > 0 && column >= m_columnCount))
        return -1;
    uint8_t* flags = &it->flags;
    COLORREF* own = text ? &it->textColour : &it->bkColour;
    if (column > 0) {
        TreeListCell* c = Cell(handle, column);
        if (!c) {
            if (!set)
                return -1;
            // Setting a colour may need a cell that does not exist yet. SetItem is called with
            // nothing but the column, carried in cChildren, and the cell is then looked up again
            // because creating it can fail.
            TVITEMA empty{};
            empty.mask = TLIF_COLUMN;
            empty.hItem = handle;
            empty.cChildren = column;
            SetItem(&empty);
            c = Cell(handle, column);
            if (!c)
                return -1;
        }
        flags = &c->flags;
        own = text ? &c->textColour : &c->bkColour;
    }
    const uint8_t bit = text ? TLF_OWNTEXTCOLOUR : TLF_OWNBKCOLOUR;
    const LRESULT previous = (*flags & bit) ? static_cast<LRESULT>(*own) : -1;
    if (!set)
        return previous;
    LRESULT next = -1;
    // Compared as 32 bits, so 0xFFFFFFFF counts as -1 even where LPARAM is 64 bits wide.
    if (static_cast<int32_t>(colour) == -1) {
        *flags &= ~bit;
    } else {
        *flags |= bit;
        *own = static_cast<COLORREF>(colour);
        next = static_cast<LRESULT>(*own);
    }
    if (next != previous)
        InvalidateCell(handle, column);
    return previous;
}
