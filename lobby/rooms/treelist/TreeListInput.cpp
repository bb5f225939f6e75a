// The tree-list's input: hit testing, clicks, drag start, keys, focus, hot tracking and tooltips.
#include "TreeListWindow.h"

#include "TreeListShared.h"

#include "platform/win/Font.h"

#include <algorithm>
#include <cstring>

namespace {
// Neither mask includes the blank area to the right of the text; callers add TVHT_ONITEMRIGHT or
// TLHT_ONCELLRIGHT where that area should count too.
constexpr UINT kItemParts = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT kCellParts = TLHT_ONCELLICON | TLHT_ONCELLLABEL;
constexpr UINT kMouseMask = 0x401C;  // TLIF_COLUMN | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM

// HitTest stores the column in the top eight bits for columns 1 and up, so flags built with 3 <<
// 24 give back 3. The type is unsigned, so the shift brings in no sign bits.
int ColumnOf(UINT flags)
{
    return static_cast<int>(flags >> 24);
}

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative; the toggle bit is ignored.
bool KeyHeld(int key)
{
    return GetKeyState(key) < 0;
}
}  // namespace

// --- hit testing ---

HTREEITEM CTreeListWindow::HitTest(POINT point, UINT* flagsOut) const
{
    // Directions can combine: a point left of the window and level with the header gives
    // TVHT_TOLEFT | TVHT_ABOVE. Past this block flags is still 0, and the part tests below depend
    // on that.
    UINT flags = 0;
    if (point.x < 0)
        flags |= TVHT_TOLEFT;
    else if (point.x >= m_clientWidth)
        flags |= TVHT_TORIGHT;
    if (point.y < m_headerHeight)
        flags |= TVHT_ABOVE;
    else if (point.y >= m_clientHeight)
        flags |= TVHT_BELOW;
    // The row height test also guards the division below.
    if (flags || m_rowHeight <= 0) {
        *flagsOut = flags;
        return 0;
    }
    // With a header of 20, rows of 16 and top row 5, y = 55 gives (55 - 20) / 16 = 2, plus 5 is
    // row 7.
    const int row = (point.y - m_headerHeight) / m_rowHeight + m_topRow;
    // A row emptied by a subtree delete still under way holds no item.
    const HTREEITEM handle = row < m_rowCount ? m_rows[static_cast<size_t>(row)] : 0;
    if (!Item(handle)) {
        *flagsOut = TVHT_NOWHERE;
        return 0;
    }
    const TreeListItem& it = *Item(handle);
    // From here x counts from the left edge of the scrolled content. Without columns the tree
    // reaches to the window's right edge in the same terms, so the point falls in the tree part
    // and the column loop is not reached.
    int x = point.x + m_hPos;
    const int treeRight = m_columnCount ? ColumnRight(0) : m_clientWidth + m_hPos;
    if (x < treeRight) {
        // Without lines at the root an item at level 0 has no indent cell of its own. Adding one
        // indent here cancels the one taken off below, so its icon and text start at the left
        // edge.
        if (!m_linesAtRoot)
            x += m_indent;
        x -= m_indent * it.level;
        // Space under the ancestors' indents makes x negative and counts as indent too. Only the
        // last indent step, directly before the item, can hold the button, a box of 14 by 14
        // pixels around the row's middle.
        if (x < m_indent) {
            flags = TVHT_ONITEMINDENT;
            const int middle = m_headerHeight + (row - m_topRow) * m_rowHeight + m_rowHeight / 2;
            const int dy = point.y - middle;
            if ((m_style & TVS_HASBUTTONS) && (it.flags & TLF_HASCHILDREN) && x >= 1 && x <= 14 && dy >= -6 && dy <= 7)
                flags = TVHT_ONITEMBUTTON;
        } else {
            x -= m_indent;
            if (m_exStyle & TLS_EX_GRIDLINES)
                x -= 1;
            // Parts are taken off from left to right, and x going negative means the point was
            // inside the part just removed. With state and item images 16 wide and no grid lines,
            // x = 20 becomes 4, then -12: the item icon. Once flags is set the later parts are
            // skipped.
            if (m_stateImages) {
                x -= m_stateSize.cx;
                if (x < 0)
                    flags = TVHT_ONITEMSTATEICON;
            }
            if (!flags && (it.flags & TLF_IMAGESHOWN)) {
                x -= m_imageSize.cx + ((m_exStyle & TLS_EX_GRIDLINES) ? 1 : 0);
                if (x < 0)
                    flags = TVHT_ONITEMICON;
            }
            // The label reaches 5 pixels past the text: with a text width of 40, x = 44 is still
            // the label and 45 is to its right.
            if (!flags)
                flags = x < it.textWidth + 5 ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
        }
        *flagsOut = flags;
        return handle;
    }
    // The first column whose right edge lies beyond x is the hit one. x is then made relative to
    // that column, which is fine inside the loop because this pass returns.
    for (int c = 1; c < m_columnCount; ++c) {
        if (ColumnRight(c) <= x)
            continue;
        x -= ColumnLeft(c);
        const TreeListCell* cell = Cell(handle, c);
        const int kind = m_edit[static_cast<size_t>(c)].kind;
        int imageWidth = 0;
        // Kinds 6 and 7 reserve the check image's width even when no cell exists; other columns
        // have an icon part only if the cell shows an image.
        if (kind == 6 || kind == 7)
            imageWidth = m_checkSize.cx;
        else if (cell && (cell->flags & TLF_IMAGESHOWN))
            imageWidth = m_imageSize.cx;
        if (x < imageWidth) {
            flags = TLHT_ONCELLICON;
        } else if (cell && !cell->text.empty()) {
            const int width = ColumnRight(c) - ColumnLeft(c);
            const int tw = cell->textWidth;
            bool inside;
            switch (m_align[static_cast<size_t>(c)]) {
            case 1: {
                // Centred text is centred in the space left by the image. With width 100, image 20
                // and text 40 the centre is 60, and x from 38 to 82 counts as the label.
                int centre = imageWidth + (width - imageWidth) / 2;
                inside = std::abs(x - centre) < tw / 2 + 3;
                break;
            }
            case 2:
                inside = x >= width - tw - 5;
                break;
            default:
                inside = x < imageWidth + tw + 5;
                break;
            }
            flags = inside ? TLHT_ONCELLLABEL : TLHT_ONCELLRIGHT;
        } else {
            // An empty or absent cell counts as label over its whole width, so it can still be
            // clicked, selected and edited.
            flags = TLHT_ONCELLLABEL;
        }
        *flagsOut = flags | (static_cast<UINT>(c) << 24);
        return handle;
    }
    *flagsOut = TLHT_BEYONDCOLUMNS;
    return handle;
}

// --- mouse buttons ---

void CTreeListWindow::MouseButton(UINT message, WPARAM keys, POINT point)
{
    if (!m_enabled)
        return;
    // Taking the focus can run FocusChanged and the parent's handler before it returns, so the hit
    // test is made only afterwards.
    if (!m_focused)
        m_wnd->SetFocus();
    CTreeListLock lock(*this);
    const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
    const bool dbl = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
    const bool ctrl = keys & MK_CONTROL;
    UINT flags = 0;
    const HTREEITEM handle = HitTest(point, &flags);
    // The top bits are read as a column only for cell hits; every other hit counts as column 0.
    const int hitColumn = (flags & (kCellParts | TLHT_ONCELLRIGHT)) ? ColumnOf(flags) : 0;
    if (handle) {
        const bool full = m_style & TVS_FULLROWSELECT;
        // Full-row selection makes the blank areas right of the text select as well. The expand
        // button and the indent are in neither test, so a click there does not move the selection.
        const bool onItem = (flags & kItemParts) || (full && (flags & (TVHT_ONITEMRIGHT | TLHT_BEYONDCOLUMNS)));
        const bool onCell = (flags & kCellParts) || (full && (flags & TLHT_ONCELLRIGHT));
        if ((flags & TVHT_ONITEMBUTTON) && left) {
            Expand(handle, TVE_TOGGLE);
        } else if ((flags & TVHT_ONITEMSTATEICON) && left && (m_style & TVS_CHECKBOXES)) {
            ToggleCheck(handle, point);
        }
        // The parent is notified during these steps and may delete the item, so the handle is
        // looked up again here and before each later use.
        if (Item(handle) && (onItem || onCell)) {
            const int column = onCell && (m_exStyle & TLS_EX_CELLSELECT) ? hitColumn : 0;
            // This only arms the drag; MouseMove sends the begin-drag notification on the first
            // move with the button still held. The second press of a double click does not arm it.
            if (!dbl && !(m_style & TVS_DISABLEDRAGDROP)) {
                m_dragButton = left ? 1 : 2;
                m_dragItem = handle;
                m_dragColumn = column;
            }
            // MultiSelectClick sets done when it has dealt with the click itself; the plain
            // selection, double-click action and editor start are then skipped.
            bool done = false;
            if (m_exStyle & TLS_EX_MULTISELECT)
                MultiSelectClick(message, keys, handle, column, done);
            if (!done && Item(handle)) {
                ClearFlaggedCell();
                // Without Ctrl the old selection is to be dropped; with Ctrl the item is added to
                // it.
                SelectItem(handle, column, TVC_BYMOUSE | (ctrl ? 0 : TVC_UNSELECT));
                if (m_caret)
                    EnsureVisible(m_caret, m_caretColumn, false);
            }
            if (!done && Item(handle) && message == WM_LBUTTONDBLCLK) {
                // With bit 0x02 in the column's edit flags a double click starts the editor; only
                // without it does the double click expand or collapse.
                if (m_edit[static_cast<size_t>(column)].flags & 0x02) {
                    ColumnEditor(column, (flags & TLHT_ONCELLICON) ? TL_KEY_IMAGECLICK : TL_KEY_TEXTCLICK, point);
                } else if (Item(handle)->flags & TLF_HASCHILDREN) {
                    Expand(handle, TVE_TOGGLE);
                }
            } else if (!done && Item(handle) && message == WM_LBUTTONDOWN && onCell && (flags & TLHT_ONCELLICON) &&
                       (m_edit[static_cast<size_t>(column)].flags & 0x40)) {
                ColumnEditor(column, TL_KEY_IMAGECLICK, point);
            }
        }
    }
    UINT code = message == WM_LBUTTONDOWN ? NM_CLICK
        : message == WM_LBUTTONDBLCLK     ? NM_DBLCLK
        : message == WM_RBUTTONDOWN       ? NM_RCLICK
                                          : NM_RDBLCLK;
    // The notification goes out for clicks beside the items as well, and with handle 0 if the item
    // was deleted during the steps above.
    ClickNotify(code, Item(handle) ? handle : 0, hitColumn, point);
}

// Handles the clicks that differ from a plain selection: a press on an already selected item, Ctrl
// on a selected item, and Shift ranges. In all other cases done stays false and MouseButton
// selects the item in the usual way.
void CTreeListWindow::MultiSelectClick(UINT message, WPARAM keys, HTREEITEM handle, int column, bool& done)
{
    const bool ctrl = keys & MK_CONTROL, shift = keys & MK_SHIFT;
    const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
    TreeListItem* it = Item(handle);
    const bool selected = it->state & TVIS_SELECTED;
    // A plain left press on a selected item leaves the selection alone and only records the click,
    // so a drag armed by MouseButton starts with the whole selection in place. A right click keeps
    // the selection only if several items are selected.
    if (!ctrl && !shift && selected && m_selectedCount > 0) {
        if (message == WM_LBUTTONDOWN) {
            m_deferredClick = true;
            m_deferredItem = handle;
            m_deferredColumn = column;
            done = true;
        } else if (!left && m_selectedCount > 1) {
            done = true;
        }
        return;
    }
    if (ctrl && !shift && selected) {
        // The item becomes the anchor, and range mode makes the next Shift click select from here.
        // The right button changes nothing else.
        m_anchor = handle;
        m_rangeFlag = true;
        if (left) {
            // The caret goes; the item and its hidden descendants lose their selection.
            InvalidateSelection(m_caret, m_caretColumn);
            m_caret = 0;
            m_caretColumn = 0;
            if (Item(handle) && (Item(handle)->state & TVIS_SELECTED)) {
                Item(handle)->state &= ~TVIS_SELECTED;
                --m_selectedCount;
            }
            // Row 0 marks an item that is not shown, so only descendants hidden under a collapsed
            // item are cleared and visible ones keep their selection. m_selectedCount must follow
            // each change of the bit.
            for (HTREEITEM h = NextInTree(handle, handle, true); h; h = NextInTree(h, handle, true)) {
                TreeListItem* d = Item(h);
                if (d->row == 0 && (d->state & TVIS_SELECTED)) {
                    d->state &= ~TVIS_SELECTED;
                    --m_selectedCount;
                }
            }
            ClearFlaggedCell();
            // With the caret gone, the flagged item marks the place: Shift clicks and Navigate
            // start from it.
            m_flaggedItem = handle;
            m_flaggedColumn = column;
            if (column > 0) {
                if (TreeListCell* cell = MakeCell(handle, column))
                    cell->flags |= TLF_FLAGGED;
            } else {
                Item(handle)->flags |= TLF_FLAGGED;
            }
            InvalidateCell(handle, column);
        }
        done = true;
        return;
    }
    if (shift) {
        // Range mode measures from the flagged item, otherwise from the caret. If either end is
        // not shown there are no rows to span, and the click falls back to a plain selection.
        HTREEITEM reference = m_rangeFlag && m_flaggedItem ? m_flaggedItem : m_caret;
        if (IsShown(reference) && IsShown(handle)) {
            SelectRange(reference, handle, column, m_rangeFlag);
            done = true;
        }
    }
}

// In range mode the old selection is replaced by the span from the anchor to the clicked item;
// otherwise the rows from the reference on are added to what is selected already.
void CTreeListWindow::SelectRange(HTREEITEM reference, HTREEITEM clicked, int column, bool rangeMode)
{
    if (rangeMode) {
        HTREEITEM anchor = m_anchor ? m_anchor : reference;
        SelectItem(clicked, column, TVC_BYMOUSE | TVC_UNSELECT);
        if (!Item(anchor) || !Item(clicked))
            return;
        // NextUnselected is given the upper end first, so the two are put in row order. The upper
        // end itself is selected separately before the walk.
        bool down = Item(anchor)->row <= Item(clicked)->row;
        HTREEITEM from = down ? anchor : clicked, to = down ? clicked : anchor;
        if (!(Item(from)->state & TVIS_SELECTED))
            ToggleSelection(from, 0, TVC_BYMOUSE);
        for (HTREEITEM h = NextUnselected(from, to); h && Item(to); h = NextUnselected(h, to))
            ToggleSelection(h, 0, TVC_BYMOUSE);
    } else {
        // An item's row counts from 1 and m_rows from 0. Rows 3 and 6 give a = 2 and b = 5: the
        // loop covers 2, 3 and 4, and index 5 was selected by SelectItem.
        const int a = Item(reference)->row - 1, b = Item(clicked)->row - 1;
        SelectItem(clicked, column, TVC_BYMOUSE);
        const int step = a <= b ? 1 : -1;
        // The bounds are tested on each pass because notifications sent in the loop can change the
        // row count.
        for (int r = a; r != b && r >= 0 && r < m_rowCount; r += step) {
            HTREEITEM h = m_rows[static_cast<size_t>(r)];
            TreeListItem* it = Item(h);
            if (!it || h == m_caret)
                continue;
            if (!(it->state & TVIS_SELECTED))
                ToggleSelection(h, 0, TVC_BYMOUSE);
            // The parent, told of the change, may have deleted the item: the range stops there.
            it = Item(h);
            if (!it)
                break;
            // A collapsed item takes its hidden descendants into the selection with it.
            if (!(it->state & TVIS_EXPANDED))
                for (HTREEITEM d = NextInTree(h, h, true); d; d = NextInTree(d, h, true))
                    if (!(Item(d)->state & TVIS_SELECTED))
                        ToggleSelection(d, 0, TVC_BYMOUSE);
        }
    }
    ClearFlaggedCell();
    if (Item(clicked)) {
        // The clicked item becomes the reference for the next Shift click in range mode.
        m_flaggedItem = clicked;
        m_flaggedColumn = column;
        Item(clicked)->flags |= TLF_FLAGGED;
    }
}

void CTreeListWindow::ToggleCheck(HTREEITEM handle, POINT point)
{
    TreeListItem* it = Item(handle);
    // The state image index sits in bits 12 to 15. With TLS_EX_CHECKFLIP its lowest bit flips, so
    // 2 becomes 3 and 3 becomes 2; otherwise index 1 becomes 2 and anything else becomes 1.
    UINT state = it->state;
    if (m_exStyle & TLS_EX_CHECKFLIP)
        state ^= 0x1000;
    else
        state = (state & ~TVIS_STATEIMAGEMASK) | (((state & TVIS_STATEIMAGEMASK) == 0x1000) ? 0x2000 : 0x1000);
    TVITEMA set{};
    set.mask = TVIF_STATE;
    set.hItem = handle;
    set.state = state;
    set.stateMask = TVIS_STATEIMAGEMASK;
    SetItem(&set);
    if (!Item(handle))
        return;
    TVITEMA changed{};
    // Filled after SetItem so that the parent is told the new state, not the old one.
    FillNotifyItem(changed, handle, 0, TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE);
    NotifyTree(TLN_CHECKCHANGED, TVC_BYMOUSE, nullptr, &changed, point);
}

void CTreeListWindow::ClickNotify(UINT code, HTREEITEM handle, int column, POINT point)
{
    TVITEMA item{};
    FillNotifyItem(item, handle, column, kMouseMask);
    // Set after the fill so that they hold for clicks on no item too, where the handle is 0.
    // cChildren carries the clicked column.
    item.hItem = handle;
    item.cChildren = column;
    NotifyTree(code, TVC_BYMOUSE, nullptr, &item, point);
}

// --- mouse moves, hot tracking, leaving ---

void CTreeListWindow::MouseMove(WPARAM keys, POINT point)
{
    CTreeListLock lock(*this);
    if (m_dragButton) {
        const bool held = m_dragButton == 1 ? (keys & MK_LBUTTON) : (keys & MK_RBUTTON);
        if (held && Item(m_dragItem)) {
            const int button = m_dragButton;
            const HTREEITEM handle = m_dragItem;
            TVITEMA item{};
            FillNotifyItem(item, handle, m_dragColumn, kMouseMask);
            // Disarmed before the notification, because the parent may run a drag loop inside it
            // and further mouse moves would start a second drag.
            m_dragButton = 0;
            m_dragItem = 0;
            const UINT action = (Item(handle)->state & TVIS_EXPANDED) ? 1 : 2;
            NotifyTree(button == 1 ? TVN_BEGINDRAGA : TVN_BEGINRDRAGA, action, nullptr, &item, point);
        } else if (!held) {
            // The button was released without a drag, so the armed drag is dropped.
            m_dragButton = 0;
        }
    }
    if (!m_enabled)
        return;
    UINT flags = 0;
    HTREEITEM handle = HitTest(point, &flags);
    if (m_style & TVS_TRACKSELECT) {
        // Windows drops a leave request once it has fired, so it is renewed on every move.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, Hwnd(), 0};
        TrackMouseEvent(&track);
        HotTrack(handle, flags);
    }
    UpdateTip(point, false);
}

void CTreeListWindow::HotTrack(HTREEITEM handle, UINT flags)
{
    TVITEMA item{};
    // The enter notification is sent on each move over a part, even if the hot item is unchanged.
    // Going straight from one item to another sends a new enter without a leave in between.
    if (handle && (flags & (kItemParts | TVHT_ONITEMRIGHT | kCellParts))) {
        const int column = ((flags & kCellParts) && (m_exStyle & TLS_EX_CELLSELECT)) ? ColumnOf(flags) : 0;
        m_hotItem = handle;
        m_hotColumn = column;
        FillNotifyItem(item, handle, column, kMouseMask);
        NotifyTree(TLN_ITEMENTER, 0, nullptr, &item);
        return;
    }
    // These areas are neutral: the hot item stays hot while the mouse crosses them.
    if (handle && (flags & (TVHT_ONITEMINDENT | TVHT_ONITEMBUTTON | TLHT_ONCELLRIGHT)))
        return;
    if (m_hotItem) {
        // The notification is filled while the hot item is still known, and the members are
        // cleared before the parent is called.
        FillNotifyItem(item, m_hotItem, m_hotColumn, kMouseMask);
        m_hotItem = 0;
        m_hotColumn = 0;
        NotifyTree(TLN_ITEMLEAVE, 0, nullptr, &item);
    }
}

void CTreeListWindow::MouseLeave()
{
    CTreeListLock lock(*this);
    if (!m_hotItem)
        return;
    TVITEMA item{};
    FillNotifyItem(item, m_hotItem, m_hotColumn, kMouseMask);
    m_hotItem = 0;
    m_hotColumn = 0;
    NotifyTree(TLN_ITEMLEAVE, 0, nullptr, &item);
}

// --- tooltips ---

void CTreeListWindow::UpdateTip(POINT point, bool fromTimer)
{
    if ((m_style & TVS_NOTOOLTIPS) || !m_enabled || !m_tip)
        return;
    UINT flags = 0;
    const HTREEITEM handle = HitTest(point, &flags);
    const bool onItem = handle && (flags & kItemParts);
    const bool onCell = handle && (flags & kCellParts);
    if (!onItem && !onCell) {
        HideTip();
        return;
    }
    const int column = onCell ? ColumnOf(flags) : 0;
    // Moves within the same cell leave the tip as it is; the timer passes fromTimer to have it
    // judged again.
    if (handle == m_tipItem && column == m_tipColumn && !fromTimer)
        return;
    RECT rect{static_cast<LONG>(handle), 0, 0, 0};
    // The column goes in the top byte, as in the hit flags: column 2 gives 0x02000081.
    WPARAM code = (m_columnCount ? (0x81 | (static_cast<WPARAM>(column) << 24)) : 1);
    if (!ItemRect(handle, code, &rect)) {
        HideTip();
        return;
    }
    // Cut at the window's edge, so text running out of the window counts as not fitting.
    rect.right = std::min(rect.right, static_cast<LONG>(m_clientWidth));
    TreeListItem* it = Item(handle);
    TreeListCell* cell = column > 0 ? Cell(handle, column) : nullptr;
    bool bold = ((cell ? cell->state : it->state) & TVIS_BOLD) != 0;
    // A copy, because the parent is called below and may change or delete the item.
    std::string text = cell ? cell->text : it->text;
    if ((cell ? cell->callbacks : it->callbacks) & TLCB_TEXT) {
        TVITEMA answer{};
        AskDisplayInfo(handle, column, TVIF_TEXT, answer);
        text = answer.pszText && answer.pszText != LPSTR_TEXTCALLBACKA ? answer.pszText : "";
        if (!Item(handle))
            return;
    }
    if (m_exStyle & TLS_EX_INFOTIPS) {
        // The parent may write into this buffer or point pszText at a string of its own, so the
        // answer is read through pszText. Longer item text is cut to 259 characters.
        char buffer[260];
        std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
        buffer[sizeof buffer - 1] = '\0';
        NMTREEVIEWA nm{};
        FillNotifyItem(nm.itemNew, handle, column, TVIF_PARAM | TVIF_STATE | TVIF_HANDLE | TLIF_COLUMN);
        nm.itemNew.pszText = buffer;
        nm.itemNew.cchTextMax = static_cast<int>(sizeof buffer);
        nm.ptDrag = POINT{rect.left, rect.top};
        LRESULT answer = Notify(TLN_GETINFOTIP, &nm.hdr);
        if (!Item(handle))
            return;
        // A nonzero answer makes the parent's text final, and an empty one means no tip. On zero
        // the usual test for cut-off text follows.
        if (answer) {
            const char* tip = nm.itemNew.pszText && nm.itemNew.pszText != LPSTR_TEXTCALLBACKA ? nm.itemNew.pszText : "";
            if (!*tip) {
                HideTip();
                return;
            }
            if ((nm.itemNew.mask & TLIF_TIPDELAY) && nm.itemNew.lParam > 0) {
                // HideTip comes first because it resets the very members that are set next for the
                // waiting tip.
                HideTip();
                std::strncpy(m_tipText, tip, sizeof m_tipText - 1);
                m_tipText[sizeof m_tipText - 1] = '\0';
                m_tipItem = handle;
                m_tipColumn = column;
                m_tipRect = rect;
                m_tipBold = bold;
                // The delay is rounded up to ticks of 500 ms: 1200 gives (1200 + 499) / 500 = 3
                // ticks.
                m_tipCountdown = static_cast<int>((nm.itemNew.lParam + 499) / 500);
                m_wnd->SetTimer(kTipTimer, 500);
                m_tipTimerOn = true;
                return;
            }
            ShowTip(handle, column, rect, tip, bold);
            return;
        }
    }
    const int width = MeasureText(text, bold);
    // The tip is only for text that does not fit, with 4 pixels of margin: in a cell 100 wide,
    // text of 95 gets no tip and 96 does.
    if (text.empty() || width + 4 < rect.right - rect.left) {
        HideTip();
        return;
    }
    ShowTip(handle, column, rect, text.c_str(), bold);
}

void CTreeListWindow::ShowTip(HTREEITEM handle, int column, const RECT& rect, const char* text, bool bold)
{
    std::strncpy(m_tipText, text, sizeof m_tipText - 1);
    m_tipText[sizeof m_tipText - 1] = '\0';
    m_tipFont = ItemFont(bold);
    // The tip is switched off first and on again only once its font and position are set, so it
    // does not show in the old place or font.
    TOOLINFOA tool = TreeListTipTool(Hwnd());
    ::SendMessage(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    ::SendMessage(m_tip, WM_SETFONT, reinterpret_cast<WPARAM>(m_tipFont ? static_cast<HFONT>(*m_tipFont) : nullptr), 0);
    POINT at{rect.left, rect.top};
    m_wnd->ClientToScreen(&at);
    m_tipPos = at;
    ::SendMessage(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    ::SendMessage(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    m_tipItem = handle;
    m_tipColumn = column;
    // A zero countdown means the tip is up rather than waiting. The same timer now runs at 1500
    // ms, and each tick has UpdateTip check whether the tip still belongs under the cursor.
    m_tipCountdown = 0;
    m_wnd->SetTimer(kTipTimer, 1500);
    m_tipTimerOn = true;
}

// Also cancels a tip still waiting for its delay, since the item, the countdown and the timer are
// all reset.
void CTreeListWindow::HideTip()
{
    if (m_tip) {
        TOOLINFOA tool = TreeListTipTool(Hwnd());
        ::SendMessage(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    }
    m_tipItem = 0;
    m_tipColumn = 0;
    m_tipCountdown = 0;
    if (m_tipTimerOn) {
        m_wnd->KillTimer(kTipTimer);
        m_tipTimerOn = false;
    }
}

void CTreeListWindow::TipTimer()
{
    CTreeListLock lock(*this);
    // A timer message brings no mouse position, so the cursor is asked for.
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    m_wnd->ScreenToClient(&cursor);
    if (m_tipCountdown > 0) {
        if (--m_tipCountdown > 0)
            return;
        UINT flags = 0;
        HTREEITEM handle = HitTest(cursor, &flags);
        const int column = (flags & kCellParts) ? ColumnOf(flags) : 0;
        // The delayed tip appears only if the cursor still rests on the cell it was prepared for.
        if (handle && handle == m_tipItem && column == m_tipColumn && (flags & (kItemParts | kCellParts))) {
            // ShowTip writes into m_tipText, so it must not be handed that same buffer as its
            // source.
            std::string text = m_tipText;
            ShowTip(handle, column, m_tipRect, text.c_str(), m_tipBold);
        } else {
            HideTip();
        }
        return;
    }
    UpdateTip(cursor, true);
}

// --- keys ---

void CTreeListWindow::KeyDown(UINT key)
{
    if (!m_enabled)
        return;
    if (!m_focused)
        m_wnd->SetFocus();
    CTreeListLock lock(*this);
    const bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT);
    POINT none{0, 0};
    if (key == VK_RETURN) {
        NMKEY nm{};
        nm.nVKey = key;
        Notify(NM_RETURN, &nm.hdr);
        // The parent hears of Return first; the editor then starts only if one of the column's
        // three low edit bits is set. Ctrl+Return acts like a click on the image.
        if (m_edit[static_cast<size_t>(m_caretColumn)].flags & 0x07)
            ColumnEditor(m_caretColumn, ctrl ? TL_KEY_IMAGECLICK : VK_RETURN, none);
        return;
    }
    // Ctrl alone scrolls without moving the caret; Ctrl with Shift still navigates.
    if (!ctrl || shift)
        Navigate(key, shift);
    else
        ScrollByKey(key);
    // Sent after the move, so a parent that asks for the caret gets the new one.
    NMTVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    Notify(TVN_KEYDOWN, &nm.hdr);
    if (!ctrl && m_edit[static_cast<size_t>(m_caretColumn)].kind != 0)
        ColumnEditor(m_caretColumn, key, none);
}

void CTreeListWindow::Navigate(UINT key, bool shift)
{
    int row = 0, column = m_caretColumn;
    // Without a visible caret the start is the flagged item or its nearest shown ancestor, and
    // failing that the first row.
    if (const TreeListItem* caret = Item(m_caret); caret && caret->row > 0) {
        row = caret->row - 1;
    } else if (m_flaggedItem) {
        HTREEITEM h = m_flaggedItem;
        while (h && !IsShown(h))
            h = Item(h)->parent;
        row = h ? Item(h)->row - 1 : 0;
    }
    const int startRow = row, startColumn = column;
    // A page is one row less than fits, so one row stays in view as context: 10 full rows move by
    // 9, and never by less than 1.
    const int page = std::max(1, m_fullRowsPerPage - 1);
    const HTREEITEM current = m_rowCount ? m_rows[static_cast<size_t>(std::min(row, m_rowCount - 1))] : 0;
    TreeListItem* it = Item(current);
    const bool cells = m_columnCount > 1 && (m_exStyle & TLS_EX_CELLSELECT);
    switch (key) {
    case VK_BACK:
        row = (it && it->parent && Item(it->parent)->row > 0) ? Item(it->parent)->row - 1 : 0;
        break;
    case VK_HOME:
        row = 0;
        break;
    case VK_END:
        row = m_rowCount - 1;
        break;
    case VK_PRIOR:
        row -= page;
        break;
    case VK_NEXT:
        row += page;
        break;
    case VK_UP:
        --row;
        break;
    case VK_DOWN:
        ++row;
        break;
    case VK_LEFT:
        if (cells) {
            --column;
        } else if (it) {
            // Left goes to the parent from a collapsed or childless item, and collapses an open
            // one. After a collapse row is unchanged, so the function ends at the test below
            // without selecting.
            if (!(it->state & TVIS_EXPANDED) || !it->firstChild)
                row = (it->parent && Item(it->parent)->row > 0) ? Item(it->parent)->row - 1 : row;
            else
                Expand(current, TVE_COLLAPSE);
        }
        break;
    case VK_RIGHT:
        if (cells) {
            ++column;
        } else if (it) {
            // On an open item the next row is its first child; a closed one is only expanded and
            // the caret stays.
            if (it->state & TVIS_EXPANDED)
                ++row;
            else if (it->flags & TLF_HASCHILDREN)
                Expand(current, TVE_EXPAND);
        }
        break;
    case VK_SPACE:
        if ((m_style & TVS_CHECKBOXES) && column == 0 && it) {
            TVITEMA set{};
            set.mask = TVIF_STATE;
            set.hItem = current;
            set.stateMask = TVIS_STATEIMAGEMASK;
            set.state = (it->state & TVIS_STATEIMAGEMASK) == 0x1000 ? 0x2000 : 0x1000;
            SetItem(&set);
        }
        return;
    default:
        return;
    }
    // Keys at the edges run past the range and are brought back here. If nothing has changed then,
    // no selection is made.
    column = std::clamp(column, 0, std::max(0, m_columnCount - 1));
    row = std::clamp(row, 0, std::max(0, m_rowCount - 1));
    if (m_rowCount == 0 || (row == startRow && column == startColumn))
        return;
    const HTREEITEM target = m_rows[static_cast<size_t>(row)];
    if (!Item(target))
        return;
    const bool multi = m_exStyle & TLS_EX_MULTISELECT;
    // Shift keeps the old selection so that it can grow, except in range mode, where it is
    // replaced.
    const UINT action = TVC_BYKEYBOARD | ((!shift || m_rangeFlag) ? TVC_UNSELECT : 0);
    const HTREEITEM oldCaret = m_caret;
    // Taken before SelectItem moves the caret, so the range starts where the caret was.
    if (multi && shift && !m_anchor && m_selectedCount <= 1)
        m_anchor = oldCaret;
    SelectItem(target, (m_exStyle & TLS_EX_CELLSELECT) ? column : 0, action);
    if (multi && shift && !m_rangeFlag) {
        // One key can jump over many rows, so those passed are selected too. From row 4 to 7 the
        // loop adds 4, 5 and 6; 7 was selected by SelectItem.
        const int step = startRow <= row ? 1 : -1;
        for (int r = startRow; r != row; r += step) {
            HTREEITEM h = m_rows[static_cast<size_t>(r)];
            if (Item(h) && h != m_caret && !(Item(h)->state & TVIS_SELECTED))
                ToggleSelection(h, 0, TVC_BYKEYBOARD);
        }
    }
    if (m_caret)
        EnsureVisible(m_caret, m_caretColumn, false);
}

void CTreeListWindow::ScrollByKey(UINT key)
{
    const int page = std::max(1, m_fullRowsPerPage - 1);
    int top = m_topRow;
    switch (key) {
    case VK_PRIOR:
        top -= page;
        break;
    case VK_NEXT:
        top += page;
        break;
    case VK_HOME:
        top = 0;
        break;
    case VK_END:
        // This may be negative or beyond the last valid top row; the clamp below settles it.
        top = m_itemCount - m_fullRowsPerPage;
        break;
    case VK_UP:
        --top;
        break;
    case VK_DOWN:
        ++top;
        break;
    case VK_LEFT:
        HScroll(SB_LINELEFT, 0);
        return;
    case VK_RIGHT:
        HScroll(SB_LINERIGHT, 0);
        return;
    case VK_SPACE:
        if (TreeListItem* caret = Item(m_caret); caret && (caret->flags & TLF_HASCHILDREN))
            Expand(m_caret, TVE_TOGGLE);
        return;
    default:
        return;
    }
    // No vertical scrolling while an item is being edited, as its editor window sits over the row.
    if (!m_editItem)
        SetTopRow(std::clamp(top, 0, MaxTopRow()));
}

// --- focus and enabling ---

void CTreeListWindow::FocusChanged(bool focused)
{
    {
        CTreeListLock lock(*this);
        // Leaves the whole function, so a repeated focus message sends no notification.
        if (focused == m_focused)
            return;
        m_focused = focused;
        // The selection is drawn differently with and without focus; with several items selected
        // the whole body is redrawn, otherwise only the caret's cell.
        if (m_selectedCount > 1)
            InvalidateBody();
        else
            InvalidateSelection(m_caret, m_caretColumn);
    }
    // The new state and the repaint are settled under the first lock, which has ended before the
    // parent is told under a second.
    NMHDR nm{};
    CTreeListLock lock(*this);
    Notify(focused ? NM_SETFOCUS : NM_KILLFOCUS, &nm);
}

void CTreeListWindow::EnableChanged(bool enabled)
{
    CTreeListLock lock(*this);
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    InvalidateBody();
    // Must be done here: UpdateTip returns at once while the control is disabled and would leave
    // the tip standing.
    if (!enabled)
        HideTip();
}
