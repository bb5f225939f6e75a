// The tree-list's items and rows: insert, delete, set, get, expand, select, walk, scroll, sort.
#include "TreeListWindow.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {
// These state bits belong to the whole item. A cell stores its other bits itself, and SetItem,
// GetItem and FillNotifyItem use this mask to split or merge the two sets.
constexpr UINT kItemBits = TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE | TVIS_EXPANDPARTIAL;

// Positions are coded as TLI_POSITION + n with n below 0x100000, so InsertItem gets n back by a
// plain subtraction.
bool IsPosition(HTREEITEM after)
{
    return after >= TLI_POSITION && after < TLI_POSITION + 0x100000;
}
}  // namespace

// --- lookup ---

TreeListItem* CTreeListWindow::Item(HTREEITEM handle) const
{
    // A handle is the index of a slot in m_items. Slot 0 stays unused so that 0 can mean "no
    // item", and the tables therefore hold m_capacity + 1 entries. Special values larger than the
    // capacity fail the same test and yield null, as does a slot that is free.
    if (handle == 0 || handle > static_cast<HTREEITEM>(m_capacity))
        return nullptr;
    return m_items[handle].get();
}

// Looks a cell up without creating it, so null can mean a bad column, a column without storage or
// simply a cell nobody has set yet. Column 0 has no cells, as its text, image and state are in the
// item itself.
TreeListCell* CTreeListWindow::Cell(HTREEITEM handle, int column) const
{
    if (column < 1 || column >= kMaxColumns || !Item(handle) || m_cells[column].empty())
        return nullptr;
    return m_cells[column][handle].get();
}

// Creates the cell on first use. Callers that write to a column go through here and treat null as
// failure, while pure lookups use Cell.
TreeListCell* CTreeListWindow::MakeCell(HTREEITEM handle, int column)
{
    TreeListItem* it = Item(handle);
    if (!it || column < 1 || column >= kMaxColumns || m_cells[column].empty())
        return nullptr;
    auto& slot = m_cells[column][handle];
    if (!slot) {
        slot = std::make_unique<TreeListCell>();
        // A new cell starts with the item's bold bit and bit 0x01, so it matches the rest of the
        // row until its own state is set.
        slot->state = it->state & (TVIS_BOLD | 0x01);
    }
    return slot.get();
}

// Row numbers are stored from 1, and 0 means the item has no entry in m_rows because an ancestor
// is collapsed. An item can be shown in this sense and still be scrolled out of the window.
bool CTreeListWindow::IsShown(HTREEITEM handle) const
{
    const TreeListItem* it = Item(handle);
    return it && it->row > 0;
}

// --- inserting ---

bool CTreeListWindow::Grow()
{
    // Grows by half plus 64, so the capacities run 0, 64, 160, 304. The constant makes the first
    // growth from zero work.
    int capacity = m_capacity + m_capacity / 2 + 64;
    try {
        // Everything that can throw is allocated before the first pointer is moved. If memory runs
        // out, the old tables are still whole and the caller just sees false.
        std::vector<std::unique_ptr<TreeListItem>> items(static_cast<size_t>(capacity) + 1);
        std::vector<HTREEITEM> rows(static_cast<size_t>(capacity) + 1, 0);
        std::array<std::vector<std::unique_ptr<TreeListCell>>, kMaxColumns> cells;
        // A column without storage must stay empty here, because an empty vector is how Cell and
        // MakeCell recognise it.
        for (int c = 1; c < kMaxColumns; ++c)
            if (!m_cells[c].empty())
                cells[c].resize(static_cast<size_t>(capacity) + 1);
        // Only the owning pointers move. The records stay where they are on the heap, so a
        // TreeListItem pointer survives growth, but a reference to a table entry does not.
        for (size_t i = 0; i < m_items.size(); ++i)
            items[i] = std::move(m_items[i]);
        std::copy(m_rows.begin(), m_rows.end(), rows.begin());
        for (int c = 1; c < kMaxColumns; ++c)
            for (size_t i = 0; i < m_cells[c].size(); ++i)
                cells[c][i] = std::move(m_cells[c][i]);
        m_items = std::move(items);
        m_rows = std::move(rows);
        m_cells = std::move(cells);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_capacity = capacity;
    return true;
}

// Returns the new handle, or 0 on failure. The record is filled in outside the table, its place
// among the siblings is found, and only then is it linked and the row table rebuilt. Finding a
// sorted place may ask the parent window for texts, which is why linking comes last.
HTREEITEM CTreeListWindow::InsertItem(const TVINSERTSTRUCTA* insert)
{
    // The flag is set while a sort or a sorted insert works on a list of sibling handles. Changing
    // the tree then would make that list stale.
    if (m_structureLock)
        return 0;
    HTREEITEM parent = insert->hParent;
    HTREEITEM after = insert->hInsertAfter;
    // The sibling the new item goes beside, for the insert positions of this control.
    const bool besideSibling = after == TLI_AFTERITEM || after == TLI_BEFOREITEM;
    if (parent == TVI_ROOT)
        parent = 0;
    if (parent && !Item(parent))
        return 0;
    // For these two positions hParent holds the sibling and not a parent, so it has to be an item
    // and the root is refused.
    if (besideSibling && !parent)
        return 0;
    // Guarantees at least one free slot, without which the search loop below would not end.
    if (m_capacity < m_itemCount + 1 && !Grow())
        return 0;

    // Allocated before any link or count changes, so failure here leaves the tree as it was.
    std::unique_ptr<TreeListItem> record;
    try {
        record = std::make_unique<TreeListItem>();
        if (m_userDataSize)
            record->userData = std::make_unique<uint8_t[]>(m_userDataSize);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The search starts behind the slot handed out last and wraps to 1, so a freed handle is not
    // reused at once. With capacity 64 and m_lastSlot 64 the first slot tried is 1.
    HTREEITEM slot = m_lastSlot;
    do {
        slot = slot >= static_cast<HTREEITEM>(m_capacity) ? 1 : slot + 1;
    } while (m_items[slot]);
    m_lastSlot = slot;

    const TVITEMA& src = insert->item;
    TreeListItem& it = *record;
    // Only bits named in stateMask are taken over. An item given no state in a checkbox control
    // starts with state image 1, since the image index is kept from bit 12 upwards.
    if (src.mask & TVIF_STATE)
        it.state = src.state & src.stateMask;
    else if (m_style & TVS_CHECKBOXES)
        it.state = 0x1000;
    if (src.mask & TVIF_PARAM)
        it.lParam = src.lParam;
    if (src.mask & TVIF_IMAGE) {
        if (src.iImage == I_IMAGECALLBACK)
            it.callbacks |= TLCB_IMAGE;
        else
            it.image = src.iImage;
    }
    if (src.mask & TVIF_SELECTEDIMAGE) {
        if (src.iSelectedImage == I_IMAGECALLBACK)
            it.callbacks |= TLCB_SELECTEDIMAGE;
        else
            it.selectedImage = src.iSelectedImage;
    }
    // An explicit count of 0 sets neither flag, so children added later do not turn on
    // TLF_HASCHILDREN. With TLF_AUTOCHILDREN the flag follows the real children: the first insert
    // sets it and UnlinkItem clears it with the last one.
    if (src.mask & TVIF_CHILDREN) {
        if (src.cChildren == I_CHILDRENCALLBACK)
            it.callbacks |= TLCB_CHILDREN;
        else if (src.cChildren == 1)
            it.flags |= TLF_HASCHILDREN;
        else if (src.cChildren != 0)
            it.flags |= TLF_AUTOCHILDREN;
    } else {
        it.flags |= TLF_AUTOCHILDREN;
    }
    // In this style an item is opened by selecting it, in the last part of SelectItem, so an
    // expanded state asked for at insertion is dropped.
    if (m_style & TVS_SINGLEEXPAND)
        it.state &= ~TVIS_EXPANDED;
    it.state |= TVIS_EXPANDEDONCE;
    if (src.mask & TVIF_TEXT) {
        // For callback text the stored string stays empty, and ItemText asks the parent window
        // each time the text is needed.
        if (src.pszText == LPSTR_TEXTCALLBACKA) {
            it.callbacks |= TLCB_TEXT;
        } else if (src.pszText) {
            it.text = src.pszText;
            it.textLength = static_cast<uint16_t>(it.text.size());
        }
    }

    // Where it goes: the real parent and the sibling it follows (0: first child).
    bool first = false;
    // prev and first describe the place together: first is true exactly when there is no sibling
    // in front, and LinkItem then puts the item at the head of the list.
    HTREEITEM prev = 0;
    if (besideSibling) {
        const TreeListItem* sibling = Item(parent);
        HTREEITEM siblingHandle = parent;
        // The sibling's own parent replaces the handle passed in, which was the sibling. Inserting
        // before the first child gives prev 0 and so makes the new item the head.
        parent = sibling->parent;
        if (after == TLI_AFTERITEM)
            prev = siblingHandle;
        else
            prev = sibling->prevSibling, first = prev == 0;
    } else if (after == TVI_ROOT) {
        // TVI_ROOT as the position overrides hParent and appends the item to the end of the root
        // list.
        parent = 0;
        prev = m_lastRoot;
        first = prev == 0;
    }
    const HTREEITEM firstChild = parent ? Item(parent)->firstChild : m_firstRoot;
    const HTREEITEM lastChild = parent ? Item(parent)->lastChild : m_lastRoot;
    if (besideSibling || after == TVI_ROOT) {
        // placed above
    } else if (after == TVI_FIRST) {
        first = true;
    } else if (after == TVI_SORT) {
        // Texts are asked of the parent until the place is found: meanwhile insert and delete fail.
        m_structureLock = true;
        const char* text = (it.callbacks & TLCB_TEXT) ? nullptr : it.text.c_str();
        // The question to the parent names the item by handle, so the record must sit in its slot
        // while it is asked. It is not linked to any sibling yet.
        if (it.callbacks & TLCB_TEXT) {
            // The new item's text is asked of the parent once it is in the table.
            m_items[slot] = std::move(record);
            m_items[slot]->parent = parent;
            text = ItemText(slot);
            // Taken out again so that all insert positions share the same final step, which stores
            // the record and links it.
            record = std::move(m_items[slot]);
        }
        // A callback answer lives in memory this function does not control, and SortedPosition is
        // about to ask for more texts. The copy keeps the new item's text steady throughout the
        // search.
        std::string own = text ? text : "";
        prev = SortedPosition(parent, own.c_str());
        m_structureLock = false;
        first = prev == 0;
        if (parent && !Item(parent))
            return 0;
    } else if (IsPosition(after)) {
        // Steps over n siblings or stops at the end of the list. With children A, B, C and n = 2,
        // prev becomes A and then B, so the item lands third. n = 0 puts it first, and a large n
        // appends it.
        uint32_t n = after - TLI_POSITION;
        HTREEITEM h = firstChild;
        prev = 0;
        for (uint32_t i = 0; i < n && h; ++i) {
            prev = h;
            h = Item(h)->nextSibling;
        }
        first = prev == 0;
    } else {
        const TreeListItem* a = Item(after);
        // A handle counts only if it is a child of the same parent. Anything else, including
        // TVI_LAST, falls back to the last child, and with no children at all the item becomes the
        // first.
        prev = (a && a->parent == parent && after != 0) ? after : lastChild;
        first = prev == 0;
    }

    // Read before LinkItem, which changes firstChild.
    const bool parentHadChildren = parent && Item(parent)->firstChild;
    record->parent = parent;
    record->level = parent ? Item(parent)->level + 1 : 0;
    if (parent && (Item(parent)->flags & TLF_AUTOCHILDREN))
        Item(parent)->flags |= TLF_HASCHILDREN;
    m_items[slot] = std::move(record);
    LinkItem(slot, parent, prev, first);
    ++m_itemCount;

    const TreeListItem* p = Item(parent);
    // A collapsed parent that already had children shows no new row, so the rebuild is skipped. p
    // is null for a root item, which is why !parent has to be tested first.
    if (!parent || !parentHadChildren || (p->state & TVIS_EXPANDED)) {
        const TreeListItem& placed = *Item(slot);
        // Rows above the previous sibling or the parent cannot change, so rebuilding starts there.
        // If that item has no row, neither has the new one.
        if (placed.prevSibling) {
            if (IsShown(placed.prevSibling))
                RebuildRows(placed.prevSibling);
        } else if (parent) {
            if (IsShown(parent))
                RebuildRows(parent);
        } else {
            RebuildRows(0);
        }
    }
    // The bit is taken off and set again by SelectItem, which counts an item only when its bit was
    // clear. That way the count, the caret and the notifications agree, and a refusal from the
    // parent leaves the item unselected.
    if (Item(slot)->state & TVIS_SELECTED) {
        Item(slot)->state &= ~TVIS_SELECTED;
        SelectItem(slot, 0, TVC_UNKNOWN);
    }
    return slot;
}

// Called with the structure lock flag set.
HTREEITEM CTreeListWindow::SortedPosition(HTREEITEM parent, const char* text)
{
    // A binary search needs indexed access, so the linked siblings are first copied to a vector.
    // It relies on them already being in case-insensitive order and asks for about log2(n) texts
    // instead of all of them.
    std::vector<HTREEITEM> siblings;
    for (HTREEITEM h = parent ? Item(parent)->firstChild : m_firstRoot; h; h = Item(h)->nextSibling)
        siblings.push_back(h);
    size_t lo = 0, hi = siblings.size();
    // With siblings ant, bee, cat and the text bat, the loop compares bee (hi = 1), then ant (lo =
    // 1), and the result is ant, the sibling to insert after.
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        const char* other = Item(siblings[mid]) ? ItemText(siblings[mid]) : "";
        int c = strcasecmp(text, other ? other : "");
        if (c == 0) {
            // On an equal text the search ends at once, and the new item goes in front of the
            // match it found.
            lo = mid;
            break;
        }
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    // The result is the sibling to follow, so 0 means the new item goes first.
    return lo > 0 ? siblings[lo - 1] : 0;
}

// Puts the item in the doubly linked sibling list and keeps the parent's first and last child, or
// the two root ends, in step. A nonzero prev must already be a child of the same parent. The
// caller sets the item's parent and level and updates the count.
void CTreeListWindow::LinkItem(HTREEITEM handle, HTREEITEM parent, HTREEITEM prev, bool first)
{
    TreeListItem& it = *Item(handle);
    HTREEITEM& head = parent ? Item(parent)->firstChild : m_firstRoot;
    HTREEITEM& tail = parent ? Item(parent)->lastChild : m_lastRoot;
    if (first || prev == 0) {
        it.prevSibling = 0;
        it.nextSibling = head;
        if (head)
            Item(head)->prevSibling = handle;
        head = handle;
        // The list was empty, so the one item is both its head and its tail.
        if (!tail)
            tail = handle;
        return;
    }
    TreeListItem& before = *Item(prev);
    it.prevSibling = prev;
    it.nextSibling = before.nextSibling;
    if (before.nextSibling)
        Item(before.nextSibling)->prevSibling = handle;
    else
        tail = handle;
    before.nextSibling = handle;
}

// --- deleting ---

void CTreeListWindow::UnlinkItem(HTREEITEM handle)
{
    // Takes the item out of its sibling list but leaves its own links as they are, because
    // DeleteItem destroys the record straight afterwards.
    TreeListItem& it = *Item(handle);
    TreeListItem* parent = Item(it.parent);
    HTREEITEM& head = parent ? parent->firstChild : m_firstRoot;
    HTREEITEM& tail = parent ? parent->lastChild : m_lastRoot;
    if (it.prevSibling)
        Item(it.prevSibling)->nextSibling = it.nextSibling;
    else
        head = it.nextSibling;
    if (it.nextSibling)
        Item(it.nextSibling)->prevSibling = it.prevSibling;
    else
        tail = it.prevSibling;
    // TLF_AUTOCHILDREN is left set, so the next child inserted turns TLF_HASCHILDREN on again.
    if (parent && !parent->firstChild)
        parent->flags &= ~TLF_HASCHILDREN;
}

// Deletes the subtree from the leaves up and returns 1 once the item is gone by this call. The
// notifications let the parent window run its own code, which may delete items itself, so the
// handle is looked up again after each one. Recursive calls pass false for updateRows, and the
// rows are then rebuilt once for the whole subtree.
LRESULT CTreeListWindow::DeleteItem(HTREEITEM handle, bool updateRows)
{
    if (m_structureLock || !Item(handle))
        return 0;
    while (TreeListItem* it = Item(handle)) {
        if (!it->lastChild)
            break;
        HTREEITEM child = it->lastChild;
        // A failed call is harmless if the child vanished in the meantime. If it still exists the
        // delete was refused, and going on would loop on the same child forever.
        if (!DeleteItem(child, false) && Item(child))
            return 0;
    }
    if (!Item(handle))
        return 0;
    // The parent hears that the selection is gone, with no new item, before the item is destroyed.
    // m_caret is cleared after the notification, so a handler still finds the old caret.
    if (m_caret == handle) {
        TVITEMA old{};
        FillNotifyItem(old, handle, 0, TVIF_PARAM | TVIF_STATE | TVIF_HANDLE | TLIF_COLUMN);
        old.state &= ~TVIS_SELECTED;
        NotifyTree(TVN_SELCHANGEDA, TVC_UNKNOWN, &old, nullptr);
        m_caret = 0;
        m_caretColumn = 0;
        if (!Item(handle))
            return 0;
    }
    {
        // The handle and lParam are still valid here, which gives the parent its chance to release
        // data it tied to the item.
        TVITEMA old{};
        old.mask = TVIF_HANDLE | TVIF_PARAM;
        old.hItem = handle;
        old.lParam = Item(handle)->lParam;
        NotifyTree(TVN_DELETEITEMA, TVC_UNKNOWN, &old, nullptr);
    }
    TreeListItem* it = Item(handle);
    if (!it || m_structureLock)
        return 0;
    if (m_hotItem == handle)
        m_hotItem = 0, m_hotColumn = 0;
    if (m_insertMark == handle)
        m_insertMark = 0;
    // Tested a second time because a handler of the notifications above may have made this item
    // the caret again.
    if (m_caret == handle)
        m_caret = 0, m_caretColumn = 0;
    // Nothing may keep a handle whose slot can be handed out again.
    if (m_flaggedItem == handle)
        m_flaggedItem = 0, m_flaggedColumn = 0;
    if (m_anchor == handle)
        m_anchor = 0, m_rangeFlag = false;
    if (m_dragItem == handle)
        m_dragItem = 0, m_dragButton = 0;
    if (m_deferredItem == handle)
        m_deferredClick = false, m_deferredItem = 0, m_deferredColumn = 0;
    if (m_tipItem == handle)
        HideTip();
    if (m_editItem == handle)
        CloseEdit(0);
    // Fetched anew after the calls above instead of relying on the earlier pointer.
    it = Item(handle);
    if (!it)
        return 0;
    // These values are copied now because the record is gone by the time the rows and the count
    // are updated.
    const bool shown = it->row > 0;
    const HTREEITEM prev = it->prevSibling, parent = it->parent;
    const bool selected = it->state & TVIS_SELECTED;
    // The row stays empty until the rows are rebuilt (for a subtree, after its last item).
    if (shown)
        m_rows[static_cast<size_t>(it->row - 1)] = 0;
    // Unlinking reads the item's links, so it must come before the slot is reset.
    UnlinkItem(handle);
    for (int c = 1; c < kMaxColumns; ++c)
        if (!m_cells[c].empty())
            m_cells[c][handle].reset();
    // From here the slot is free and the same handle may be given to a new item.
    m_items[handle].reset();
    if (selected)
        --m_selectedCount;
    --m_itemCount;
    // The rebuild starts at the nearest surviving item above the gap: the previous sibling, then
    // the parent, else the top of the tree.
    if (updateRows && shown) {
        if (prev && IsShown(prev))
            RebuildRows(prev);
        else if (parent && IsShown(parent))
            RebuildRows(parent);
        else
            RebuildRows(0);
        // Fewer rows may leave the window scrolled past the end. With 20 rows left and 10 full
        // rows per page the top row is limited to 20 - 10 + 1 = 11.
        int top = std::min(m_topRow, std::max(0, m_rowCount - m_fullRowsPerPage + 1));
        if (top != m_topRow)
            SetTopRow(top);
    }
    return 1;
}

// Removes root items from last to first, each with its subtree and its notifications. Returns 0
// when there is nothing to delete or a delete is refused.
LRESULT CTreeListWindow::DeleteAll()
{
    if (m_structureLock || !m_lastRoot)
        return 0;
    while (m_lastRoot) {
        HTREEITEM last = m_lastRoot;
        if (!DeleteItem(last, false) && Item(last))
            return 0;
    }
    // DeleteItem was told not to touch the rows, so the row count and the scroll position are
    // reset here in one go.
    m_rowCount = 0;
    m_topRow = 0;
    UpdateVScroll();
    InvalidateBody();
    return 1;
}

// --- setting and getting ---

LRESULT CTreeListWindow::SetItem(TVITEMA* item)
{
    // Returns 0 when the request was carried out or the parent refused an expansion, and -1 when
    // the item or column is not valid or the item disappeared meanwhile. Columns above 0 are
    // handled in the first half, and the item itself in the second.
    const HTREEITEM handle = item->hItem;
    TreeListItem* it = Item(handle);
    if (!it)
        return -1;
    UINT mask = item->mask;
    // With TLIF_COLUMN the cChildren field carries the column number. Column 0 is accepted even
    // when the control has no columns.
    int column = (mask & TLIF_COLUMN) ? item->cChildren : 0;
    if (column < 0 || column >= kMaxColumns || (column > 0 && column >= m_columnCount))
        return -1;
    if (column > 0) {
        TreeListCell* cell = MakeCell(handle, column);
        if (!cell)
            return -1;
        bool repaint = false;
        // There is one lParam per item, so setting it through any column changes it for the whole
        // row.
        if (mask & TVIF_PARAM)
            it->lParam = item->lParam;
        if (mask & TVIF_IMAGE) {
            if (item->iImage == I_IMAGECALLBACK) {
                cell->callbacks |= TLCB_IMAGE;
            } else {
                cell->callbacks &= ~TLCB_IMAGE;
                repaint |= cell->image != item->iImage;
                cell->image = item->iImage;
            }
        }
        if (mask & TVIF_TEXT) {
            if (item->pszText == LPSTR_TEXTCALLBACKA) {
                cell->callbacks |= TLCB_TEXT;
                cell->text.clear();
            } else {
                cell->callbacks &= ~TLCB_TEXT;
                cell->text = item->pszText ? item->pszText : "";
            }
            cell->textLength = static_cast<uint16_t>(cell->text.size());
            // The stored width belongs to the old text, so it is reset. Bold changes reset it too,
            // for the same reason.
            cell->textWidth = 0;
            repaint = true;
        }
        if (mask & TVIF_STATE) {
            // The request is split in two: bits outside kItemBits go to this cell, and the
            // remaining ones are applied to the item below.
            UINT cellMask = item->stateMask & ~kItemBits;
            UINT state = (cell->state & ~cellMask) | (item->state & cellMask);
            if ((state ^ cell->state) & (TVIS_DROPHILITED | TVIS_BOLD))
                cell->textWidth = 0;
            repaint |= state != cell->state;
            // This repaint also covers image and text changes made above, since the state branch
            // returns without reaching the later one.
            cell->state = state;
            if (repaint && IsShown(handle))
                InvalidateCell(handle, column);
            UINT itemMask = item->stateMask & kItemBits;
            UINT changed = (it->state ^ item->state) & itemMask;
            // These two bits have no notification and are flipped directly. Expansion and
            // selection go through ToggleExpand and SelectItem, so the parent is told and can
            // refuse.
            it->state ^= changed & (TVIS_EXPANDEDONCE | TVIS_EXPANDPARTIAL);
            if ((changed & TVIS_EXPANDED) && (it->flags & TLF_HASCHILDREN)) {
                // 1 means the parent refused and -1 that the item no longer exists. In both cases
                // the selection part is skipped.
                int result = ToggleExpand(handle, false);
                if (result)
                    return result < 0 ? -1 : 0;
            }
            if (changed & TVIS_SELECTED) {
                if (item->state & TVIS_SELECTED)
                    SelectItem(handle, (m_exStyle & TLS_EX_CELLSELECT) ? column : 0, TVC_UNKNOWN);
                else if (m_caret == handle)
                    SelectItem(0, 0, TVC_UNKNOWN);
            }
            return 0;
        }
        if (repaint && IsShown(handle))
            InvalidateCell(handle, column);
        return 0;
    }

    // Here cChildren holds column number 0, which must not be read as "no children".
    if (item->mask & TLIF_COLUMN)
        mask &= ~TVIF_CHILDREN;
    bool repaint = false;
    if (mask & TVIF_PARAM)
        it->lParam = item->lParam;
    if (mask & TVIF_IMAGE) {
        if (item->iImage == I_IMAGECALLBACK) {
            it->callbacks |= TLCB_IMAGE;
        } else {
            it->callbacks &= ~TLCB_IMAGE;
            repaint |= it->image != item->iImage;
            it->image = item->iImage;
        }
    }
    if (mask & TVIF_SELECTEDIMAGE) {
        if (item->iSelectedImage == I_IMAGECALLBACK) {
            it->callbacks |= TLCB_SELECTEDIMAGE;
        } else {
            it->callbacks &= ~TLCB_SELECTEDIMAGE;
            it->selectedImage = item->iSelectedImage;
        }
    }
    // A count of 0 hides the children mark even if children exist, and 1 shows it even if there
    // are none. Other values tie it to the real children, starting from whether there is one now.
    if (mask & TVIF_CHILDREN) {
        it->callbacks &= ~TLCB_CHILDREN;
        if (item->cChildren == I_CHILDRENCALLBACK) {
            it->callbacks |= TLCB_CHILDREN;
        } else if (item->cChildren == 0) {
            it->flags &= ~(TLF_HASCHILDREN | TLF_AUTOCHILDREN);
        } else if (item->cChildren == 1) {
            it->flags |= TLF_HASCHILDREN;
        } else {
            it->flags |= TLF_AUTOCHILDREN;
            if (it->firstChild)
                it->flags |= TLF_HASCHILDREN;
        }
        repaint = true;
    }
    if (mask & TVIF_TEXT) {
        if (item->pszText == LPSTR_TEXTCALLBACKA) {
            it->callbacks |= TLCB_TEXT;
            it->text.clear();
        } else {
            it->callbacks &= ~TLCB_TEXT;
            it->text = item->pszText ? item->pszText : "";
        }
        it->textLength = static_cast<uint16_t>(it->text.size());
        it->textWidth = 0;
        repaint = true;
    }
    if (mask & TVIF_STATE) {
        UINT stateMask = item->stateMask;
        if (m_style & TVS_SINGLEEXPAND)
            stateMask &= ~TVIS_EXPANDED;
        UINT old = it->state;
        // Bits outside the mask keep their old value. For a selected item (0x2) with mask and
        // state TVIS_BOLD (0x10), state becomes 0x12 and changed is 0x10.
        UINT state = (old & ~stateMask) | (item->state & stateMask);
        UINT changed = old ^ state;
        // Without the matching image list these bits have no visible effect, so no repaint is
        // needed for them.
        if ((changed & (TVIS_OVERLAYMASK | TVIS_CUT)) && m_images)
            repaint = true;
        if ((changed & TVIS_STATEIMAGEMASK) && m_stateImages)
            repaint = true;
        if (changed & (TVIS_DROPHILITED | TVIS_BOLD)) {
            it->textWidth = 0;
            repaint = true;
        }
        if (changed & 0x01)
            repaint = true;
        // Selection and expansion go through their own operations, with notifications.
        it->state = state ^ (changed & (TVIS_SELECTED | TVIS_EXPANDED));
        // Painted before the notifications below, after which the item may be gone. Clearing
        // repaint avoids a second invalidation at the end.
        if (repaint && IsShown(handle))
            InvalidateCell(handle, 0);
        repaint = false;
        // Deselecting the caret means selecting nothing. Another selected item is switched off
        // alone by ToggleSelection, which refuses the caret.
        if (changed & TVIS_SELECTED) {
            if (state & TVIS_SELECTED)
                SelectItem(handle, 0, TVC_UNKNOWN);
            else if (m_caret == handle)
                SelectItem(0, 0, TVC_UNKNOWN);
            else if (Item(handle) && (Item(handle)->state & TVIS_SELECTED))
                ToggleSelection(handle, 0, TVC_UNKNOWN);
            if (!Item(handle))
                return -1;
        }
        if ((changed & TVIS_EXPANDED) && (Item(handle)->flags & TLF_HASCHILDREN)) {
            int result = ToggleExpand(handle, false);
            if (result)
                return result < 0 ? -1 : 0;
        }
    }
    if (repaint && IsShown(handle))
        InvalidateCell(handle, 0);
    return 0;
}

// Returns 1 on success and 0 for an unknown item or column. Callback values are not asked for
// here: a callback text reads as the empty stored string.
LRESULT CTreeListWindow::GetItem(TVITEMA* item)
{
    const HTREEITEM handle = item->hItem;
    TreeListItem* it = Item(handle);
    if (!it)
        return 0;
    const UINT mask = item->mask;
    int column = (mask & TLIF_COLUMN) ? item->cChildren : 0;
    if (column < 0 || column >= kMaxColumns || (column > 0 && column >= m_columnCount))
        return 0;
    const std::string* text = &it->text;
    if (column > 0) {
        // Reading also creates the cell, so a column nobody has set answers with empty text
        // instead of failing.
        TreeListCell* cell = MakeCell(handle, column);
        if (!cell)
            return 0;
        if (mask & TVIF_PARAM)
            item->lParam = it->lParam;
        if (mask & TVIF_IMAGE)
            item->iImage = cell->image;
        // Selection and expansion bits are left out, because a cell does not hold them. They are
        // read through column 0.
        if (mask & TVIF_STATE)
            item->state = cell->state & item->stateMask & ~kItemBits;
        text = &cell->text;
    } else {
        if (mask & TVIF_PARAM)
            item->lParam = it->lParam;
        if (mask & TVIF_IMAGE)
            item->iImage = it->image;
        if (mask & TVIF_SELECTEDIMAGE)
            item->iSelectedImage = it->selectedImage;
        if ((mask & TVIF_CHILDREN) && !(mask & TLIF_COLUMN)) {
            if (it->callbacks & TLCB_CHILDREN)
                item->cChildren = it->firstChild ? 1 : 0;
            else
                item->cChildren = -1;
        }
        if (mask & TVIF_STATE)
            item->state = it->state & item->stateMask;
    }
    if (mask & TVIF_TEXT) {
        // The caller gets a pointer to the control's own string, which is good only until the text
        // changes or the item is deleted. The reported size includes the terminator.
        if (mask & TLIF_TEXTPTR) {
            item->pszText = const_cast<char*>(text->c_str());
            item->cchTextMax = static_cast<int>(text->size()) + 1;
        } else if (item->pszText && item->cchTextMax > 0) {
            // Longer texts are cut to leave room for the terminator: with cchTextMax 4, "hello"
            // comes back as "hel".
            size_t n = std::min(text->size(), static_cast<size_t>(item->cchTextMax - 1));
            std::memcpy(item->pszText, text->data(), n);
            item->pszText[n] = '\0';
        }
    }
    return 1;
}

// --- expanding ---

LRESULT CTreeListWindow::Expand(HTREEITEM handle, UINT code)
{
    // Carries out a TVE_ request through ToggleExpand and returns 1 on success, including when the
    // item already was in the wanted state. ToggleExpand is called only if the expanded bit has to
    // change, so no notification is sent otherwise.
    TreeListItem* it = Item(handle);
    if (!it)
        return 0;
    const bool expanded = it->state & TVIS_EXPANDED;
    const bool partial = code & TVE_EXPANDPARTIAL;
    int result = 0;
    // The low four bits hold the action. TVE_EXPANDPARTIAL and TVE_COLLAPSERESET are flags above
    // them.
    switch (code & 0xF) {
    case TVE_COLLAPSE:
        if (expanded) {
            result = ToggleExpand(handle, false);
        } else {
            it->state &= ~TVIS_EXPANDPARTIAL;
            InvalidateCell(handle, 0);
        }
        if (result == 0 && (code & TVE_COLLAPSERESET) && (it = Item(handle))) {
            it->state &= TVIS_EXPANDEDONCE;
            while (Item(handle) && Item(handle)->lastChild) {
                HTREEITEM child = Item(handle)->lastChild;
                // Ends the loop if a delete is refused, since the same last child would come up
                // again.
                if (!DeleteItem(child, true) && Item(child))
                    break;
            }
        }
        break;
    case TVE_EXPAND:
        if (!expanded) {
            result = ToggleExpand(handle, partial);
        } else {
            if (partial)
                it->state |= TVIS_EXPANDPARTIAL;
            else
                it->state &= ~TVIS_EXPANDPARTIAL;
            InvalidateCell(handle, 0);
        }
        break;
    case TVE_TOGGLE:
        // Toggling a partly expanded item makes it fully expanded. It takes another toggle to
        // collapse it.
        if (expanded && (it->state & TVIS_EXPANDPARTIAL)) {
            it->state &= ~TVIS_EXPANDPARTIAL;
            InvalidateCell(handle, 0);
        } else {
            result = ToggleExpand(handle, partial);
        }
        break;
    default:
        return 0;
    }
    return result == 0 ? 1 : 0;
}

// Flips the expanded state and returns 0 when done, 1 when the parent refused and -1 when the item
// does not exist or was deleted during the question. It also keeps the caret on an item that has a
// row.
int CTreeListWindow::ToggleExpand(HTREEITEM handle, bool partial)
{
    TreeListItem* it = Item(handle);
    if (!it)
        return -1;
    const bool expanded = it->state & TVIS_EXPANDED;
    TVITEMA next{};
    next.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    next.hItem = handle;
    // The parent is shown the state the item is about to have, not the present one.
    next.state = it->state ^ TVIS_EXPANDED;
    if (expanded)
        next.state &= ~TVIS_EXPANDEDONCE;
    next.stateMask = 0xFFFFFFFF;
    next.lParam = it->lParam;
    // A nonzero answer refuses the change. Nothing has been altered up to here, so there is
    // nothing to undo.
    if (NotifyTree(TVN_ITEMEXPANDINGA, expanded ? TVE_COLLAPSE : TVE_EXPAND, nullptr, &next))
        return 1;
    it = Item(handle);
    if (!it)
        return -1;
    it->state ^= TVIS_EXPANDED;
    it->state &= ~TVIS_EXPANDPARTIAL;
    if (partial && !expanded)
        it->state |= TVIS_EXPANDPARTIAL;
    // An item without a row is inside a collapsed branch, so its children cannot appear and the
    // row table stays valid.
    if (it->row > 0) {
        if (!expanded) {
            // The braces make a vector holding one handle, where parentheses would make that many
            // zeros. The explicit stack clears the row numbers of all descendants without
            // recursion, so deep trees cost no call stack. RebuildRows then numbers those that
            // really show.
            std::vector<HTREEITEM> stack{it->firstChild};
            while (!stack.empty()) {
                HTREEITEM h = stack.back();
                stack.pop_back();
                for (; h; h = Item(h)->nextSibling) {
                    Item(h)->row = 0;
                    if (Item(h)->firstChild)
                        stack.push_back(Item(h)->firstChild);
                }
            }
        }
        RebuildRows(handle);
    }
    next.state = it->state;
    NotifyTree(TVN_ITEMEXPANDEDA, expanded ? TVE_COLLAPSE : TVE_EXPAND, nullptr, &next);
    // Collapsing may have hidden the caret. It moves to the nearest ancestor with a row, and the
    // selection moves along, without selection notifications.
    if (m_caret && !IsShown(m_caret)) {
        HTREEITEM shown = Item(m_caret) ? Item(m_caret)->parent : 0;
        while (shown && !IsShown(shown))
            shown = Item(shown)->parent;
        if (TreeListItem* old = Item(m_caret)) {
            // Both bit changes adjust m_selectedCount only if the bit really flips, since the
            // ancestor may already be selected.
            if (old->state & TVIS_SELECTED)
                --m_selectedCount;
            old->state &= ~TVIS_SELECTED;
        }
        m_caret = shown;
        if (TreeListItem* now = Item(shown)) {
            if (!(now->state & TVIS_SELECTED))
                ++m_selectedCount;
            now->state |= TVIS_SELECTED;
            InvalidateSelection(shown, m_caretColumn);
        } else {
            m_caretColumn = 0;
        }
    }
    return 0;
}

// --- rows ---

void CTreeListWindow::RebuildRows(HTREEITEM from)
{
    // Rewrites m_rows from the given item to the end of the tree by a preorder walk that enters
    // expanded items only. Rows above the start are kept, so the caller must name an item above
    // every change. With 0 or an item without a row the whole table is rebuilt.
    int r = 0;
    HTREEITEM h = m_firstRoot;
    if (const TreeListItem* start = Item(from); start && start->row > 0) {
        r = start->row - 1;
        h = from;
    }
    const int oldCount = m_rowCount;
    // Every item from the old tail loses its number first. Those the walk does not reach again are
    // thereby marked as not shown.
    for (int i = r; i < oldCount; ++i)
        if (TreeListItem* shown = Item(m_rows[static_cast<size_t>(i)]))
            shown->row = 0;
    int firstChanged = -1;
    while (h) {
        TreeListItem& it = *Item(h);
        // Remembers the first row whose item differs from before, so an unchanged upper part is
        // not repainted. Entries from oldCount on are leftovers and are not compared.
        if (firstChanged < 0 && (r >= oldCount || m_rows[static_cast<size_t>(r)] != h))
            firstChanged = r;
        m_rows[static_cast<size_t>(r)] = h;
        it.row = ++r;
        // With A expanded over B and C, and D behind A, the rows become A, B, C, D.
        if ((it.state & TVIS_EXPANDED) && it.firstChild) {
            h = it.firstChild;
            continue;
        }
        HTREEITEM up = h;
        h = 0;
        // After a leaf or a collapsed item the walk climbs until an ancestor has a next sibling.
        // Climbing past a root leaves h at 0 and ends the walk.
        while (up) {
            const TreeListItem& u = *Item(up);
            if (u.nextSibling) {
                h = u.nextSibling;
                break;
            }
            up = u.parent;
        }
    }
    m_rowCount = r;
    // Reached when rows only fell away at the end. Going from 5 rows to 3 repaints from row 3,
    // which clears the two old ones.
    if (firstChanged < 0 && r != oldCount)
        firstChanged = std::min(r, oldCount);
    if (firstChanged >= 0)
        InvalidateRowsFrom(firstChanged);
    if (r != oldCount)
        UpdateVScroll();
}

// --- selection ---

void CTreeListWindow::FillNotifyItem(TVITEMA& out, HTREEITEM handle, int column, UINT mask)
{
    // Fills a notification record, with the column number in cChildren. For handle 0 the state,
    // lParam and text stay zero, which is how "no item" is reported.
    out = TVITEMA{};
    out.mask = mask;
    out.hItem = handle;
    out.cChildren = column;
    const TreeListItem* it = Item(handle);
    if (!it)
        return;
    out.state = it->state;
    // Selection and expansion come from the item and the rest from the cell, so the parent sees
    // one combined state.
    if (const TreeListCell* cell = column > 0 ? Cell(handle, column) : nullptr)
        out.state = (it->state & kItemBits) | (cell->state & ~kItemBits);
    out.stateMask = 0xFFFFFFFF;
    out.lParam = it->lParam;
    if (mask & TVIF_TEXT) {
        const TreeListCell* cell = column > 0 ? Cell(handle, column) : nullptr;
        const std::string& text = cell ? cell->text : it->text;
        // Points into the stored string without copying, so the text must not be changed while the
        // record is in use.
        out.pszText = const_cast<char*>(text.c_str());
        out.cchTextMax = static_cast<int>(text.size());
    }
}

// Makes an item and column the caret, or clears the caret for handle 0. Returns 0 if the arguments
// are invalid, the parent refuses or the item vanishes, 1 when done and 2 when the single-expand
// step ran as well. TVC_UNSELECT in action asks for the other selected items to be deselected.
int CTreeListWindow::SelectItem(HTREEITEM handle, int column, UINT action)
{
    if ((column != 0 && column >= m_columnCount) || column < 0 || (handle && !Item(handle)))
        return 0;
    const bool multi = m_exStyle & TLS_EX_MULTISELECT;
    // Selecting the caret again changes nothing, except that with several items selected it may
    // still have to deselect the others.
    if (handle == m_caret && column == m_caretColumn && !(multi && m_selectedCount > 1))
        return 1;
    const bool clearOthers = action & TVC_UNSELECT;
    if (multi && clearOthers) {
        // Goes through the slots from the highest down, not in tree order. Each item gets its own
        // notifications and may be kept by the parent. The caret is left out because
        // ToggleSelection refuses it, and it is dealt with below.
        for (HTREEITEM h = static_cast<HTREEITEM>(m_capacity); h >= 1; --h) {
            const TreeListItem* it = Item(h);
            if (it && (it->state & TVIS_SELECTED) && h != handle && h != m_caret)
                ToggleSelection(h, 0, action);
        }
        if (handle && !Item(handle))
            return 0;
    }
    const UINT mask = TVIF_PARAM | TVIF_STATE | TVIF_HANDLE | TLIF_COLUMN;
    HTREEITEM oldCaret = m_caret;
    int oldColumn = m_caretColumn;
    TVITEMA oldItem{}, newItem{};
    FillNotifyItem(oldItem, oldCaret, oldColumn, mask);
    oldItem.state |= oldCaret ? TVIS_SELECTED : 0;
    FillNotifyItem(newItem, handle, column, mask);
    newItem.state |= handle ? TVIS_SELECTED : 0;
    // TVC_UNSELECT is a request to this control and is removed from what the parent is told.
    const UINT notifyAction = action & ~TVC_UNSELECT;
    if (NotifyTree(TVN_SELCHANGINGA, notifyAction, &oldItem, &newItem))
        return 0;
    if (handle && !Item(handle))
        return 0;
    // Read again, because the handler may have moved the caret in the meantime.
    oldCaret = m_caret;
    oldColumn = m_caretColumn;
    if (TreeListItem* old = Item(oldCaret)) {
        InvalidateSelection(oldCaret, oldColumn);
        // With multiple selection and no request to clear, the old caret stays selected. If only
        // the column changes, the item keeps its bit.
        if ((!multi || clearOthers) && oldCaret != handle && (old->state & TVIS_SELECTED)) {
            old->state &= ~TVIS_SELECTED;
            --m_selectedCount;
        }
    }
    if (handle) {
        if (column > 0)
            MakeCell(handle, column);
        TreeListItem* it = Item(handle);
        if (!(it->state & TVIS_SELECTED)) {
            it->state |= TVIS_SELECTED;
            ++m_selectedCount;
        }
        m_caret = handle;
        m_caretColumn = column;
        InvalidateSelection(handle, column);
    } else {
        m_caret = 0;
        m_caretColumn = 0;
    }
    // Sent when the new state is already in place, so a handler that queries the control sees the
    // new caret.
    NotifyTree(TVN_SELCHANGEDA, notifyAction, &oldItem, &newItem);
    if (!(m_style & TVS_SINGLEEXPAND)) {
        if ((m_style & TVS_SHOWSELALWAYS) && m_caret)
            EnsureVisible(m_caret, m_caretColumn, false);
        return 1;
    }
    TVITEMA oldExpand{}, newExpand{};
    FillNotifyItem(oldExpand, oldCaret, 0, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
    FillNotifyItem(newExpand, handle, 0, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
    // The parent can answer with flags that keep the old branch open or the new one closed.
    LRESULT answer = NotifyTree(TVN_SINGLEEXPAND, notifyAction, &oldExpand, &newExpand);
    const bool keepOld = answer & TVNRET_KEEPOLD, keepNew = answer & TVNRET_KEEPNEW;
    HTREEITEM a = Item(oldCaret) ? oldCaret : 0, b = Item(handle) ? handle : 0;
    auto finish = [this](HTREEITEM h, bool collapse) {
        TreeListItem* it = Item(h);
        if (!it || !(it->flags & TLF_HASCHILDREN))
            return;
        // Toggles only if the item is not yet as wanted: collapse on an expanded item, or expand
        // on a collapsed one.
        if (collapse == bool(it->state & TVIS_EXPANDED))
            ToggleExpand(h, false);
    };
    // Climbs from the old and the new item to their common ancestor, closing the old branch and
    // opening the new one. The deeper side moves first. With old A/B/C and new A/D, C is closed,
    // then B is closed and D opened, and at A both meet and A is left alone.
    while (a != b && (a || b)) {
        const TreeListItem* ia = Item(a);
        const TreeListItem* ib = Item(b);
        int la = ia ? ia->level : -1, lb = ib ? ib->level : -1;
        HTREEITEM nextA = a, nextB = b;
        if (ia && la >= lb) {
            // The parent is read before finish runs, as the notifications in there may delete the
            // item.
            nextA = ia->parent;
            if (!keepOld)
                finish(a, true);
        }
        if (ib && lb >= la) {
            nextB = ib->parent;
            if (!keepNew)
                finish(b, false);
        }
        a = Item(nextA) ? nextA : 0;
        b = Item(nextB) ? nextB : 0;
    }
    if ((m_style & TVS_SHOWSELALWAYS) && m_caret)
        EnsureVisible(m_caret, m_caretColumn, false);
    return 2;
}

// Flips the selection of an item other than the caret and leaves the caret where it is. Both
// notifications go out before the bit changes, and the lookup afterwards covers an item deleted by
// a handler. Returns false if nothing was changed.
bool CTreeListWindow::ToggleSelection(HTREEITEM handle, int column, UINT action)
{
    TreeListItem* it = Item(handle);
    if (!it || handle == m_caret)
        return false;
    TVITEMA next{};
    FillNotifyItem(next, handle, column, TVIF_PARAM | TVIF_STATE | TVIF_HANDLE | TLIF_COLUMN);
    next.state ^= TVIS_SELECTED;
    if (NotifyTree(TVN_SELCHANGINGA, action & ~TVC_UNSELECT, nullptr, &next))
        return false;
    NotifyTree(TVN_SELCHANGEDA, action & ~TVC_UNSELECT, nullptr, &next);
    it = Item(handle);
    if (!it)
        return false;
    it->state ^= TVIS_SELECTED;
    m_selectedCount += (it->state & TVIS_SELECTED) ? 1 : -1;
    InvalidateSelection(handle, column);
    return true;
}

void CTreeListWindow::ClearFlaggedCell()
{
    // The mark is kept on the item and, for a column above 0, on its cell too, so both are
    // cleared. The stored handle is reset even if the item no longer exists.
    if (TreeListItem* it = Item(m_flaggedItem)) {
        it->flags &= ~TLF_FLAGGED;
        if (TreeListCell* cell = Cell(m_flaggedItem, m_flaggedColumn))
            cell->flags &= ~TLF_FLAGGED;
        InvalidateCell(m_flaggedItem, m_flaggedColumn);
    }
    m_flaggedItem = 0;
    m_flaggedColumn = 0;
}

// --- walking ---

HTREEITEM CTreeListWindow::NextInTree(HTREEITEM handle, HTREEITEM stop, bool descend) const
{
    // Gives the next item in preorder. With descend false the item's children are passed over.
    // stop limits the walk to the subtree below that item, and 0 lets it run to the end of the
    // tree.
    const TreeListItem* it = Item(handle);
    if (!it)
        return 0;
    if (descend && it->firstChild)
        return it->firstChild;
    for (HTREEITEM h = handle; h && h != stop; h = Item(h)->parent) {
        if (Item(h)->nextSibling)
            return Item(h)->nextSibling == stop ? 0 : Item(h)->nextSibling;
        // The climb has come back to stop, so its subtree is finished and must not be left for its
        // siblings.
        if (Item(h)->parent == stop && stop)
            return 0;
    }
    return 0;
}

// Finds the next selected item behind the given one, which is itself not tested. Its descendants
// are searched before its siblings.
HTREEITEM CTreeListWindow::NextSelected(HTREEITEM after, HTREEITEM stop) const
{
    for (HTREEITEM h = NextInTree(after, stop, true); h && h != stop; h = NextInTree(h, stop, true))
        if (Item(h)->state & TVIS_SELECTED)
            return h;
    return 0;
}

HTREEITEM CTreeListWindow::NextUnselected(HTREEITEM after, HTREEITEM stop) const
{
    for (HTREEITEM h = NextInTree(after, stop, true); h && h != stop; h = NextInTree(h, stop, true))
        if (!(Item(h)->state & TVIS_SELECTED))
            return h;
    return 0;
}

LRESULT CTreeListWindow::GetNextItem(HTREEITEM handle, UINT code) const
{
    // TVI_ROOT and other values above the capacity stand for the tree as a whole, while 0 gives
    // neither an item nor the root.
    const bool root = handle == TVI_ROOT || handle > static_cast<HTREEITEM>(m_capacity);
    const TreeListItem* it = root ? nullptr : Item(handle);
    // m_rowsPerPage is rounded up, so a row cut off at the bottom still counts as being on the
    // page.
    auto onPage = [this](int row) { return row >= m_topRow && row < m_topRow + m_rowsPerPage && row < m_rowCount; };
    switch (code) {
    case TVGN_ROOT:
        return m_firstRoot;
    case TVGN_NEXT:
        return it ? it->nextSibling : 0;
    case TVGN_PREVIOUS:
        return it ? it->prevSibling : 0;
    case TVGN_PARENT:
        return it ? it->parent : 0;
    case TVGN_CHILD:
        return root ? m_firstRoot : (it ? it->firstChild : 0);
    case TVGN_FIRSTVISIBLE:
        return m_topRow < m_rowCount ? m_rows[static_cast<size_t>(m_topRow)] : 0;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        if (root)
            return m_firstRoot;
        if (!it || it->row == 0)
            return 0;
        // Neighbours are sought only among the rows now in the window, so the walk ends with 0 at
        // the edge of the page even if more rows follow.
        int row = it->row - 1, other = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
        return (onPage(row) && onPage(other)) ? m_rows[static_cast<size_t>(other)] : 0;
    }
    case TVGN_DROPHILITE:
        return m_hotItem;
    case TVGN_CARET:
        return m_caret;
    // This is the last row of the expanded tree, whether or not it is scrolled into the window.
    case TVGN_LASTVISIBLE:
        return m_rowCount ? m_rows[static_cast<size_t>(m_rowCount - 1)] : 0;
    case TLGN_HOTCOLUMN:
        return m_hotColumn;
    case TLGN_CARETCOLUMN:
        return m_caretColumn;
    case TLGN_NEXTSELECTED:
    case TLGN_NEXTSELECTEDCHILD: {
        // NextSelected leaves out its starting item, so the first root has to be tested here.
        if (root) {
            if (!m_firstRoot)
                return 0;
            if (Item(m_firstRoot)->state & TVIS_SELECTED)
                return m_firstRoot;
            return NextSelected(m_firstRoot, 0);
        }
        if (!it)
            return 0;
        if (code == TLGN_NEXTSELECTED)
            return NextSelected(handle, 0);
        // Passing the handle as stop confines the search to the item's own descendants.
        for (HTREEITEM h = it->firstChild ? it->firstChild : 0; h; h = NextInTree(h, handle, true))
            if (Item(h)->state & TVIS_SELECTED)
                return h;
        return 0;
    }
    case TLGN_FLAGGEDITEM:
        // Without a flagged item the caret answers, and the column below follows the same choice.
        return m_flaggedItem ? m_flaggedItem : m_caret;
    case TLGN_FLAGGEDCOLUMN:
        return m_flaggedItem ? m_flaggedColumn : m_caretColumn;
    default:
        return 0;
    }
}

LRESULT CTreeListWindow::SetHotCell(int column, HTREEITEM handle)
{
    // Without cell selection the hot mark belongs to the whole item, which is expressed as column
    // 0.
    if (!(m_exStyle & TLS_EX_CELLSELECT))
        column = 0;
    if (column < 0 || (column != 0 && column >= m_columnCount)) {
        m_hotItem = 0;
        m_hotColumn = 0;
        return 0;
    }
    // Handle 0 leaves the present hot cell untouched. It is the invalid column above that clears
    // it.
    if (handle == 0 || (handle == m_hotItem && column == m_hotColumn))
        return 1;
    // Uses Cell and not MakeCell, so a cell that was never set cannot become hot and none is
    // created here.
    if (Item(handle) && (column == 0 || Cell(handle, column))) {
        m_hotItem = handle;
        m_hotColumn = column;
        return 1;
    }
    m_hotItem = 0;
    m_hotColumn = 0;
    return 0;
}

// --- visibility, rectangles and scrolling ---

int CTreeListWindow::EnsureVisible(HTREEITEM handle, int column, bool toTop)
{
    // Opens collapsed ancestors and scrolls the row into the full-row part of the page, or to the
    // top on request. Returns -1 for an unknown item, 0 if an ancestor had to be opened or could
    // not be, and 1 if none was collapsed. A negative column leaves the horizontal position alone.
    if (!Item(handle))
        return -1;
    bool expanded = false;
    // Each ToggleExpand notifies the parent, so the next ancestor is looked up afresh on the way
    // up.
    for (HTREEITEM p = Item(handle)->parent; p; p = Item(p) ? Item(p)->parent : 0) {
        if (!(Item(p)->state & TVIS_EXPANDED)) {
            if (ToggleExpand(p, false) != 0)
                return 0;
            expanded = true;
        }
    }
    const TreeListItem* it = Item(handle);
    if (!it || it->row == 0)
        return 0;
    int row = it->row - 1;
    if (toTop) {
        SetTopRow(row);
    } else if (row < m_topRow) {
        SetTopRow(row);
    } else if (row >= m_topRow + m_fullRowsPerPage) {
        // Scrolls just far enough to make the row the last full one: row 25 with 10 full rows
        // gives top row 16, which shows rows 16 to 25.
        SetTopRow(std::clamp(row - m_fullRowsPerPage + 1, 0, MaxTopRow()));
    }
    if (column >= 0 && column < m_columnCount)
        ScrollColumnIntoView(column);
    return expanded ? 0 : 1;
}

void CTreeListWindow::ScrollColumnIntoView(int column)
{
    int pos = m_hPos;
    const int left = ColumnLeft(column), right = ColumnRight(column);
    if (left > m_clientWidth || pos >= right)
        pos = left;
    if (right > pos + m_clientWidth)
        pos = right - m_clientWidth;
    // The left edge wins if the column is wider than the window. For a column from 400 to 900 in a
    // window 300 wide, the step above gives 600 and this one returns to 400.
    pos = std::min(pos, left);
    pos = std::min(pos, LastEdge() - m_clientWidth / 2);
    // Comes last because the limit before it is negative when the columns are narrower than half
    // the window.
    pos = std::max(pos, 0);
    SetHScrollPos(pos);
}

void CTreeListWindow::UpdateRowsPerPage()
{
    m_bodyHeight = std::max(0, m_clientHeight - m_headerHeight);
    if (m_rowHeight <= 0)
        return;
    // One count includes the row cut off at the bottom and the other does not: a body of 105 with
    // rows of 20 gives 6 and 5. Painting ranges use the first, scrolling the second.
    m_rowsPerPage = (m_bodyHeight + m_rowHeight - 1) / m_rowHeight;
    m_fullRowsPerPage = m_bodyHeight / m_rowHeight;
}

void CTreeListWindow::CalcRowHeight()
{
    // A height chosen through SetItemHeight stays in force until that method is called with -1.
    if (m_heightFixed)
        return;
    int height = 10;
    // The tallest of the image lists and the font decides, each with two pixels of room.
    if (m_checkImages)
        height = std::max(height, static_cast<int>(m_checkSize.cy) + 2);
    if (m_stateImages)
        height = std::max(height, static_cast<int>(m_stateSize.cy) + 2);
    if (m_images)
        height = std::max(height, static_cast<int>(m_imageSize.cy) + 2);
    height = std::max(height, m_fontHeight + 2);
    if (m_exStyle & TLS_EX_GRIDLINES)
        ++height;
    if ((height & 1) && (m_style & TVS_NONEVENHEIGHT))
        ++height;
    if (height != m_rowHeight) {
        m_rowHeight = height;
        UpdateRowsPerPage();
        InvalidateBody();
    }
}

LRESULT CTreeListWindow::SetItemHeight(int height)
{
    const int old = m_rowHeight;
    // -1 goes back to a height computed from font and images.
    if (height == -1) {
        m_heightFixed = false;
        CalcRowHeight();
        UpdateVScroll();
        return old;
    }
    if ((height & 1) && !(m_style & TVS_NONEVENHEIGHT))
        --height;
    // Runs after the rounding, because a height of 1 is rounded down to 0 when odd heights are not
    // allowed and must come back to 1.
    height = std::clamp(height, 1, 256);
    if (height != m_rowHeight) {
        m_heightFixed = true;
        m_rowHeight = height;
        UpdateRowsPerPage();
        UpdateVScroll();
        InvalidateBody();
    }
    return old;
}

// Stores a new image list and returns the previous one, or null if that was built by the control
// itself. A list passed in by the caller is handed back and not destroyed here.
LRESULT CTreeListWindow::SetImageList(WPARAM which, HIMAGELIST list)
{
    HIMAGELIST old = nullptr;
    switch (which) {
    case TVSIL_NORMAL:
        old = m_images;
        if (list == old)
            return reinterpret_cast<LRESULT>(old);
        m_images = list;
        m_imageSize = {0, 0};
        if (list) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(list, &cx, &cy);
            m_imageSize = {cx, cy};
        }
        // The header shows the same images as the items, so it gets the list too.
        if (m_header)
            ::SendMessage(m_header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
        break;
    case TVSIL_STATE:
    case TLSIL_CHECKS: {
        const bool state = which == TVSIL_STATE;
        // The state and check lists follow the same rules, so the references select one set of
        // fields and the code below serves both.
        HIMAGELIST& slot = state ? m_stateImages : m_checkImages;
        bool& builtIn = state ? m_stateBuiltIn : m_checkBuiltIn;
        SIZE& size = state ? m_stateSize : m_checkSize;
        old = slot;
        if (list == old)
            return reinterpret_cast<LRESULT>(old);
        // The control owns a list it built itself. It is destroyed here, and null is returned so
        // the caller does not receive a dead handle.
        if (builtIn) {
            ImageList_Destroy(slot);
            old = nullptr;
        }
        builtIn = false;
        slot = list;
        // Removing the list brings a built-in one back if check boxes still need it, either
        // through the style or through a column's edit kind.
        if (!list) {
            bool rebuild = state
                ? bool(m_style & TVS_CHECKBOXES)
                : std::any_of(m_edit.begin(), m_edit.end(), [](const EditSettings& e) { return e.kind > 2; });
            if (rebuild) {
                slot = BuildCheckList();
                builtIn = slot != nullptr;
            }
        }
        size = {0, 0};
        if (slot) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(slot, &cx, &cy);
            size = {cx, cy};
        }
        break;
    }
    default:
        return 0;
    }
    if (m_heightFixed) {
        InvalidateBody();
    } else {
        // The icon size may change the row height and with it the page size, so the scroll bar is
        // updated as well.
        CalcRowHeight();
        UpdateVScroll();
    }
    return reinterpret_cast<LRESULT>(old);
}

// Computes the client rectangle of an item or one of its cells. Returns false, with the rectangle
// untouched, for an item without a row or outside the current page.
bool CTreeListWindow::ItemRect(HTREEITEM handle, WPARAM code, RECT* rect) const
{
    const TreeListItem* it = Item(handle);
    if (!it || it->row == 0)
        return false;
    const int row = it->row - 1;
    if (row < m_topRow || row >= m_topRow + m_rowsPerPage)
        return false;
    rect->top = m_headerHeight + (row - m_topRow) * m_rowHeight;
    rect->bottom = rect->top + m_rowHeight;
    const int low = static_cast<int>(code & 0xFF);
    int column = 0;
    // The low byte 0x80 asks for a whole cell and 0x81 for its content part, with the column in
    // the top byte. 0x02000081 is thus the content of column 2.
    if (low == 0x80 || low == 0x81) {
        column = static_cast<int>((code >> 24) & 0xFF);
        if (column >= m_columnCount)
            column = 0;
        rect->left = ColumnLeft(column) - m_hPos;
        rect->right = ColumnRight(column) - m_hPos;
    } else {
        rect->left = -m_hPos;
        rect->right = m_clientWidth;
    }
    // The lowest bit asks for the part right of indent, check image and icon. At level 2 with
    // lines at the root and an indent of 19, the indent alone takes 19 + 19 = 38 pixels.
    if (code & 1) {
        if (column == 0) {
            if (m_linesAtRoot)
                rect->left += m_indent;
            if (it->level > 0)
                rect->left += m_indent * (it->level - 1);
            if (m_stateImages)
                rect->left += m_stateSize.cx;
            if (!(m_style & TVS_HASLINES))
                rect->left -= 1;
            if (m_exStyle & TLS_EX_GRIDLINES)
                rect->left += (it->flags & TLF_IMAGESHOWN) ? 2 : 1;
            if (it->flags & TLF_IMAGESHOWN)
                rect->left += m_imageSize.cx;
        } else {
            const TreeListCell* cell = Cell(handle, column);
            if (m_edit[column].kind == 6)
                rect->left += m_checkSize.cx;
            else if (cell && (cell->flags & TLF_IMAGESHOWN))
                rect->left += m_imageSize.cx;
        }
        // In a narrow column the images may reach past the right edge, and the result is then
        // empty instead of inverted.
        rect->left = std::min(rect->left, rect->right);
    }
    return true;
}

int CTreeListWindow::MaxTopRow() const
{
    // The extra row lets the end of the list scroll clear of the partly visible bottom line. If
    // everything fits with a row to spare, the result is 0.
    return std::max(0, m_rowCount - m_fullRowsPerPage + 1);
}

void CTreeListWindow::UpdateVScroll()
{
    int range = (m_style & TVS_NOSCROLL) ? 0 : m_rowCount;
    int page = (m_style & TVS_NOSCROLL) ? 0 : m_fullRowsPerPage;
    // Once all rows fit on the page the view has to return to the top, or the first rows could no
    // longer be reached.
    if (page > range && m_topRow != 0) {
        m_topRow = 0;
        InvalidateBody();
    }
    // The last values given to Windows are remembered, so the bar is not set again without need.
    if (range == m_barRange[SB_VERT] && page == m_barPage[SB_VERT])
        return;
    m_barRange[SB_VERT] = range;
    m_barPage[SB_VERT] = page;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, range, static_cast<UINT>(page), m_topRow, 0};
    // SetScrollInfo can send messages back to this window, so it runs with the lock released. The
    // handle and all values are collected before that.
    HWND hwnd = Hwnd();
    CTreeListUnlocked unlocked(*this);
    ::SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

void CTreeListWindow::UpdateHScroll()
{
    // With columns the width ends at the last column edge, otherwise at the width of the tree
    // itself.
    int range = m_columnCount ? LastEdge() - 1 : m_treeWidth;
    int page = m_clientWidth;
    if ((m_style & TVS_NOSCROLL) || (m_exStyle & TLS_EX_NOHSCROLL))
        range = page = 0;
    if (range <= page && m_hPos != 0)
        SetHScrollPos(0);
    if (range == m_barRange[SB_HORZ] && page == m_barPage[SB_HORZ])
        return;
    m_barRange[SB_HORZ] = range;
    m_barPage[SB_HORZ] = page;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, range, static_cast<UINT>(page), m_hPos, 0};
    HWND hwnd = Hwnd();
    CTreeListUnlocked unlocked(*this);
    ::SetScrollInfo(hwnd, SB_HORZ, &info, TRUE);
}

void CTreeListWindow::SetTopRow(int top)
{
    // Apart from saving a repaint, this ends the matter early when the position is already right.
    // The value is not checked against the row count, so callers bring it into range.
    if (top == m_topRow)
        return;
    m_topRow = top;
    HWND hwnd = Hwnd();
    {
        // The inner block ends the unlocked stretch before the body is invalidated.
        CTreeListUnlocked unlocked(*this);
        ::SetScrollPos(hwnd, SB_VERT, top, TRUE);
    }
    InvalidateBody();
}

void CTreeListWindow::SetHScrollPos(int pos)
{
    if (pos == m_hPos)
        return;
    m_hPos = pos;
    // The header is shifted left and widened by the same amount, so its right edge stays at the
    // client edge: position 40 and width 300 give x = -40 and a width of 340.
    if (m_header)
        CWnd::FromHandle(m_header)->MoveWindow(-pos, 0, pos + m_clientWidth, std::max(m_headerHeight, 0), FALSE);
    HWND hwnd = Hwnd();
    {
        CTreeListUnlocked unlocked(*this);
        ::SetScrollPos(hwnd, SB_HORZ, pos, TRUE);
    }
    InvalidateBody();
}

void CTreeListWindow::VScroll(int code, int thumb)
{
    // Scrolling is blocked while an item is being edited, so the row does not move away from under
    // the editor.
    if (m_editItem)
        return;
    // A page step keeps one row of overlap, so 10 full rows move by 9. The minimum of 1 keeps
    // paging alive in a very low window.
    const int page = std::max(1, m_fullRowsPerPage - 1);
    int top = m_topRow;
    switch (code) {
    case SB_LINEUP:
        --top;
        break;
    case SB_LINEDOWN:
        ++top;
        break;
    case SB_PAGEUP:
        top -= page;
        break;
    case SB_PAGEDOWN:
        top += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The scroll message carries only 16 bits of the thumb position, so the full value is
        // fetched. The message's value is preset in nTrackPos.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, thumb};
        ::GetScrollInfo(Hwnd(), SB_VERT, &info);
        top = info.nTrackPos;
        break;
    }
    default:
        return;
    }
    SetTopRow(std::clamp(top, 0, MaxTopRow()));
}

void CTreeListWindow::HScroll(int code, int thumb)
{
    if (m_editItem)
        return;
    int pos = m_hPos;
    switch (code) {
    case SB_LINELEFT:
        pos -= 16;
        break;
    case SB_LINERIGHT:
        pos += 16;
        break;
    case SB_PAGELEFT:
        pos -= m_clientWidth;
        break;
    case SB_PAGERIGHT:
        pos += m_clientWidth;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = thumb;
        break;
    default:
        return;
    }
    // The width is rounded down to an even number: an edge at 1000 and a width of 301 give a limit
    // of 700. Without columns, scrolling may go on until half the window is empty.
    int limit = m_columnCount ? LastEdge() - 2 * (m_clientWidth / 2) : m_treeWidth - m_clientWidth / 2;
    // The outer max must be against 0, because the limit is negative when the content is narrow.
    pos = std::max(0, std::min(pos, limit));
    SetHScrollPos(pos);
}

LRESULT CTreeListWindow::MouseWheel(WPARAM wParam)
{
    // The mask covers the mouse buttons, Shift and Ctrl, so the wheel scrolls only when none of
    // them is held.
    if (m_editItem || (LOWORD(wParam) & 0x1F))
        return 1;
    // One notch is 120, so it moves two rows, and turning the wheel back gives a negative delta
    // and a larger top row. Deltas below 60 are cut to 0.
    int top = m_topRow - GET_WHEEL_DELTA_WPARAM(wParam) / 60;
    SetTopRow(std::clamp(top, 0, MaxTopRow()));
    return 1;
}

// --- sorting ---

const char* CTreeListWindow::ItemText(HTREEITEM handle)
{
    // Returns the stored text, or asks the parent for a callback text. The result is never null,
    // but it is borrowed, so callers that go on asking must copy it first.
    TreeListItem* it = Item(handle);
    if (!it)
        return "";
    if (!(it->callbacks & TLCB_TEXT))
        return it->text.c_str();
    TVITEMA answer{};
    AskDisplayInfo(handle, 0, TVIF_TEXT, answer);
    return answer.pszText && answer.pszText != LPSTR_TEXTCALLBACKA ? answer.pszText : "";
}

// Sorts by text for mode 0, by a callback on the two lParams for mode 1, and by an extended
// callback that also gets the window and handles for other modes. Returns 0 if the parent item or
// a needed callback is missing.
LRESULT CTreeListWindow::SortChildren(HTREEITEM parent, bool recurse, int mode, const TVSORTCB* sort)
{
    if (parent == TVI_ROOT)
        parent = 0;
    if (parent && !Item(parent))
        return 0;
    if (mode != 0 && (!sort || !sort->lpfnCompare))
        return 0;
    SortLevel(parent, recurse, mode, sort, true);
    // The caret's row may have moved with the new order.
    if ((m_style & TVS_SHOWSELALWAYS) && m_caret)
        EnsureVisible(m_caret, m_caretColumn, false);
    return 1;
}

void CTreeListWindow::SortLevel(HTREEITEM parent, bool recurse, int mode, const TVSORTCB* sort, bool top)
{
    // Sorting works on a copy of the handles and rewrites the links afterwards, so the list stays
    // intact while the parent's code runs.
    std::vector<HTREEITEM> children;
    for (HTREEITEM h = parent ? Item(parent)->firstChild : m_firstRoot; h; h = Item(h)->nextSibling)
        children.push_back(h);
    // Lower levels are sorted first with top false, so the rows are rebuilt just once, by the
    // outermost call.
    if (recurse)
        for (HTREEITEM child : children)
            if (Item(child) && Item(child)->firstChild)
                SortLevel(child, true, mode, sort, false);
    if (children.size() > 1) {
        // Insert and delete fail from the first text asked on; a sort the parent runs meanwhile
        // leaves the flag set when it ends.
        const bool locked = m_structureLock;
        m_structureLock = true;
        // Each text is asked for once and copied. Asking inside the comparison would repeat the
        // question many times and leave borrowed pointers behind.
        std::vector<std::string> texts;
        if (mode == 0)
            for (HTREEITEM h : children)
                texts.emplace_back(ItemText(h));
        // Positions are sorted instead of handles, so that texts and children can both be reached
        // by the same index.
        std::vector<size_t> order(children.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const HWND hwnd = Hwnd();
        {
            // The comparisons run without the lock: the parent may be asked meanwhile.
            CTreeListUnlocked unlocked(*this);
            // A stable sort leaves items that compare equal in their former order.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                if (mode == 0)
                    return strcasecmp(texts[a].c_str(), texts[b].c_str()) < 0;
                const TreeListItem* ia = Item(children[a]);
                const TreeListItem* ib = Item(children[b]);
                LPARAM pa = ia ? ia->lParam : 0, pb = ib ? ib->lParam : 0;
                if (mode == 1)
                    return sort->lpfnCompare(pa, pb, sort->lParam) < 0;
                // The extended callback travels in the same field as the plain one, so it is cast
                // back to its real signature before the call.
                auto ex = reinterpret_cast<PFNTLCOMPAREEX>(reinterpret_cast<void*>(sort->lpfnCompare));
                return ex(hwnd, children[a], children[b], pa, pb, sort->lParam) < 0;
            });
        }
        m_structureLock = locked;
        HTREEITEM prev = 0;
        // Relinks the siblings front to back. The last one keeps nextSibling 0, and the two ends
        // are stored below.
        for (size_t i : order) {
            TreeListItem& it = *Item(children[i]);
            it.prevSibling = prev;
            it.nextSibling = 0;
            if (prev)
                Item(prev)->nextSibling = children[i];
            prev = children[i];
        }
        HTREEITEM& head = parent ? Item(parent)->firstChild : m_firstRoot;
        HTREEITEM& tail = parent ? Item(parent)->lastChild : m_lastRoot;
        head = children[order.front()];
        tail = children[order.back()];
    }
    if (top) {
        // Under a parent without a row the children have none either, so nothing needs rebuilding.
        if (parent && IsShown(parent))
            RebuildRows(parent);
        else if (!parent)
            RebuildRows(0);
    }
}

// --- insertion placeholder ---

LRESULT CTreeListWindow::SetInsertMark(HTREEITEM handle, bool before)
{
    // The mark is a real item in the tree, so the old one is deleted first. Passing handle 0 just
    // removes it. The target is looked up afterwards, because it could have been the old mark
    // itself.
    if (m_insertMark) {
        HTREEITEM old = m_insertMark;
        m_insertMark = 0;
        DeleteItem(old, true);
    }
    const TreeListItem* it = Item(handle);
    if (!it)
        return 0;
    TVINSERTSTRUCTA insert{};
    insert.hParent = it->parent ? it->parent : TVI_ROOT;
    if (!before)
        insert.hInsertAfter = handle;
    else
        insert.hInsertAfter = it->prevSibling ? it->prevSibling : TVI_FIRST;
    // TVIF_CHILDREN with the zeroed count keeps the placeholder from showing a children mark, and
    // I_IMAGENONE keeps it without an icon.
    insert.item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.iImage = insert.item.iSelectedImage = I_IMAGENONE;
    HTREEITEM mark = InsertItem(&insert);
    if (!mark)
        return 0;
    TreeListItem* placeholder = Item(mark);
    placeholder->flags |= TLF_OWNBKCOLOUR;
    placeholder->bkColour = m_colours[TLC_INSERTMARK];
    // The colour is kept per cell, so a cell is made in every further column to colour the whole
    // row.
    for (int c = 1; c < m_columnCount; ++c)
        if (TreeListCell* cell = MakeCell(mark, c)) {
            cell->flags |= TLF_OWNBKCOLOUR;
            cell->bkColour = m_colours[TLC_INSERTMARK];
        }
    m_insertMark = mark;
    return mark;
}

// --- invalidation ---

void CTreeListWindow::InvalidateRowsFrom(int row)
{
    // A row above the window is moved to the first visible line, since everything from there down
    // is affected. A start below the page needs no painting.
    int first = std::max(row - m_topRow, 0);
    if (first >= m_rowsPerPage && m_rowsPerPage > 0)
        return;
    RECT rect{0, m_headerHeight + first * m_rowHeight, m_clientWidth, m_clientHeight};
    m_wnd->InvalidateRect(&rect, FALSE);
}

void CTreeListWindow::InvalidateRow(int row)
{
    if (row < m_topRow || row >= m_topRow + m_rowsPerPage)
        return;
    int y = m_headerHeight + (row - m_topRow) * m_rowHeight;
    RECT rect{0, y, m_clientWidth, y + m_rowHeight};
    m_wnd->InvalidateRect(&rect, FALSE);
}

void CTreeListWindow::InvalidateCell(HTREEITEM handle, int column)
{
    RECT rect{static_cast<LONG>(handle), 0, 0, 0};
    // The code asks ItemRect for the whole cell, for example 0x03000080 for column 3. Without
    // columns the whole row is taken instead.
    WPARAM code = column > 0 ? (0x80 | (static_cast<WPARAM>(column) << 24)) : 0x80;
    if (m_columnCount == 0)
        code = 0;
    if (ItemRect(handle, code, &rect))
        m_wnd->InvalidateRect(&rect, FALSE);
}

void CTreeListWindow::InvalidateSelection(HTREEITEM handle, int column)
{
    // With full-row highlight a selection change recolours the entire row, so one cell would not
    // be enough.
    if (m_exStyle & TLS_EX_FULLROWHIGHLIGHT) {
        if (const TreeListItem* it = Item(handle); it && it->row > 0)
            InvalidateRow(it->row - 1);
        return;
    }
    InvalidateCell(handle, column);
}

void CTreeListWindow::InvalidateColumn(int column)
{
    // Column 0 is valid even without columns and then covers the full client width.
    if (column < 0 || column >= std::max(m_columnCount, 1))
        return;
    RECT rect{ColumnLeft(column) - m_hPos, m_headerHeight, ColumnRight(column) - m_hPos, m_clientHeight};
    if (m_columnCount == 0)
        rect.left = 0, rect.right = m_clientWidth;
    m_wnd->InvalidateRect(&rect, FALSE);
}

void CTreeListWindow::InvalidateBody()
{
    RECT rect{0, m_headerHeight, m_clientWidth, m_clientHeight};
    m_wnd->InvalidateRect(&rect, FALSE);
}
