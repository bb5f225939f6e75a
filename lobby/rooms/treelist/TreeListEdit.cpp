// The tree-list's in-place editing: the editor over a cell and the per-column editors.
#include "TreeListWindow.h"

#include "TreeListEditor.h"

#include "platform/win/Edit.h"
#include "platform/win/Font.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
// Mask handed to FillNotifyItem for the editing notifications. TLIF_COLUMN is part of it because
// the parent has to read cChildren as the column number.
constexpr UINT kEditMask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE | TLIF_COLUMN;
// Has to equal the kComboKillFocus constant inside CTreeListComboBox, which sends it in the high
// word of WM_COMMAND.
constexpr WORD kComboKillFocus = 4;
}  // namespace

// Returns a copy, so the caller may keep it while the column's settings change. The column is not
// checked here and must be below kMaxColumns.
std::vector<std::string> CTreeListWindow::Choices(int column) const
{
    return m_edit[static_cast<size_t>(column)].choices;
}

// Unpacks flags from bits 0-6, kind from 7-9, column from 10-15, separator from 16-23 and the
// entry limit from 24-31. For example 0x7C0D01 gives flags 1, kind 2, column 3, separator '|' and
// limit 0, which is read as 1024.
LRESULT CTreeListWindow::SetColumnEditMode(WPARAM packed, LPARAM choices)
{
    int flags = static_cast<int>(packed & 0x7F);
    const int kind = static_cast<int>((packed >> 7) & 7);
    const int column = static_cast<int>((packed >> 10) & 0x3F);
    const char separator = static_cast<char>((packed >> 16) & 0xFF);
    size_t count = (packed >> 24) & 0xFF;
    if (count == 0)
        count = 1024;
    // The column field can hold up to 63, so it is checked before it indexes m_edit. Column 0 does
    // not take the check kinds 6 and 7.
    if (column >= kMaxColumns || (column == 0 && kind >= 6))
        return 0;
    EditSettings& edit = m_edit[static_cast<size_t>(column)];
    // Kept from before the change, to tell at the end whether the column needs drawing again.
    const bool oldCheck = edit.kind >= 6, oldLock = edit.flags & 0x20;
    if (kind == 0)
        flags = 0;
    std::vector<std::string> list;
    if (choices && kind != 0) {
        // With flag 0x08 choices is an array of string pointers ended by a null pointer; without
        // it, one string cut at the separator.
        if (flags & 0x08) {
            for (auto* entry = reinterpret_cast<const char* const*>(choices); *entry && list.size() < count; ++entry)
                list.emplace_back(*entry);
        } else {
            const char* text = reinterpret_cast<const char*>(choices);
            std::string current;
            for (const char* p = text;; ++p) {
                if (*p == separator || *p == '\0') {
                    // Empty pieces between separators count as choices, an empty piece at the end
                    // does not: "a||b|" gives "a", "" and "b". A separator of 0 makes the whole
                    // string one choice.
                    if (list.size() < count && (!current.empty() || *p == separator))
                        list.push_back(current);
                    current.clear();
                    if (*p == '\0')
                        break;
                } else {
                    current += *p;
                }
            }
        }
    }
    // Kind, flags and choices are replaced together, while the image base from
    // SetColumnChoiceImage stays as it was.
    edit.kind = kind;
    edit.flags = flags;
    edit.choices = std::move(list);
    if (kind >= 6) {
        // Built only when no check list is set yet; m_checkBuiltIn records that the list came from
        // here.
        if (!m_checkImages) {
            m_checkImages = BuildCheckList();
            m_checkBuiltIn = m_checkImages != nullptr;
            int cx = 0, cy = 0;
            ImageList_GetIconSize(m_checkImages, &cx, &cy);
            m_checkSize = {cx, cy};
        }
        CalcRowHeight();
        UpdateVScroll();
    }
    if (oldCheck != (kind >= 6) || oldLock != bool(flags & 0x20))
        InvalidateColumn(column);
    return 1;
}

LRESULT CTreeListWindow::SetColumnChoiceImage(int column, int base)
{
    // Needs one of the flags 0x01, 0x02 or 0x04, so SetColumnEditMode has to come first.
    if (column < 0 || column >= kMaxColumns || !(m_edit[static_cast<size_t>(column)].flags & 0x07))
        return 0;
    // Choice i is shown with image base + i: with base 10 the third choice gets image 12. A
    // negative base switches the choice images off.
    m_edit[static_cast<size_t>(column)].base = base;
    return 1;
}

// Bits 0-28 of code are the column, bits 29-31 the mode. The mode's low two bits pick the editor
// (1 an editable combo box, 2 a drop-down list, otherwise an edit box) and its bit 4 makes the
// editor fill the cell. 0xC0000002 is thus a cell-filling list in column 2. Returns the editor's
// window handle, or 0 when no edit was started.
LRESULT CTreeListWindow::EditLabel(HTREEITEM handle, WPARAM code)
{
    if (!(m_style & TVS_EDITLABELS))
        return 0;
    const int column = static_cast<int>(code & 0x1FFFFFFF);
    const int mode = static_cast<int>((code >> 29) & 7);
    if (column >= m_columnCount || !Item(handle))
        return 0;
    // The parent is notified on the way: the item and the column must still be there after.
    const unsigned columns = m_columnChanges;
    // A changed m_columnChanges counts as gone even if the column number is still in range, since
    // the number may now mean another column.
    auto gone = [&] { return !Item(handle) || m_columnChanges != columns; };
    const int selectColumn = (m_exStyle & TLS_EX_CELLSELECT) ? column : 0;
    if (handle != m_caret || selectColumn != m_caretColumn)
        SelectItem(handle, selectColumn, TVC_UNKNOWN);
    // Comes before ItemRect, so that the rectangle is taken after any scrolling.
    EnsureVisible(handle, column, false);
    if (gone())
        return 0;

    // There is one editor at a time. CloseEdit only hides its window, so the old one is destroyed
    // here.
    if (m_editorWnd) {
        m_editorWnd->DestroyWindow();
        m_editorWnd.reset();
        m_editor = nullptr;
    }
    const int kind = (mode & 3) == 1 ? 1 : (mode & 3) == 2 ? 2 : 0;
    m_editorWnd = CreateTreeListEditor(m_wnd, kind, TL_EDITOR_ID);
    if (!m_editorWnd)
        return 0;
    m_editor = m_editorWnd->GetSafeHwnd();
    m_editorKind = kind;

    TreeListItem* it = Item(handle);
    TreeListCell* cell = column > 0 ? MakeCell(handle, column) : nullptr;
    const bool full = mode & 4;
    RECT rect{static_cast<LONG>(handle), 0, 0, 0};
    // Bit 0 is set unless the editor fills the cell; cells add 0x80 and their column in bits
    // 24-31. Column 3 without filling gives 0x03000081.
    WPARAM rectCode = column > 0 ? ((full ? 0x80 : 0x81) | (static_cast<WPARAM>(column) << 24)) : (full ? 0 : 1);
    if (!ItemRect(handle, rectCode, &rect)) {
        // m_editItem is set only further down, so with no earlier edit open this hides the new
        // window and sends no notification.
        CloseEdit(0);
        return 0;
    }
    const EditSettings& edit = m_edit[static_cast<size_t>(column)];
    // Leaves the check image uncovered beside the editor.
    if (full && column > 0 && (edit.kind == 6 || edit.kind == 7))
        rect.left += m_checkSize.cx;
    const bool callback = (cell ? cell->callbacks : it->callbacks) & TLCB_TEXT;
    std::string text = cell ? cell->text : it->text;
    if (callback) {
        TVITEMA answer{};
        AskDisplayInfo(handle, column, TVIF_TEXT, answer);
        // A null answer, or one that is still the callback marker, is edited as an empty text.
        text = answer.pszText && answer.pszText != LPSTR_TEXTCALLBACKA ? answer.pszText : "";
        if (gone())
            return 0;
        // Fetched again because the parent ran in between and may have changed the items or cells
        // the pointers led to.
        it = Item(handle);
        cell = column > 0 ? MakeCell(handle, column) : nullptr;
    }
    const bool bold = ((cell ? cell->state : it->state) & TVIS_BOLD) != 0;
    // Leaves room for typing: a stored text of 5 characters measuring 30 pixels gives 30 + 10 + 5
    // = 45. MoveWindow below raises anything under 32 to 32.
    int width = MeasureText(text, bold) + (callback ? 0 : 10) + static_cast<int>(text.size());
    int left = rect.left;
    if (full) {
        width = rect.right - rect.left - 2;
        const bool image = (cell ? cell->flags : it->flags) & TLF_IMAGESHOWN;
        if (image && column > 0) {
            left += m_imageSize.cx + 1;
            width -= m_imageSize.cx + 1;
        }
    } else if (column > 0) {
        // In m_align 1 means centred and 2 right, unlike the TLCFMT_ values. In a cell from 100 to
        // 200 an editor 40 wide starts at 130 when centred and at 160 when right-aligned; a wider
        // one starts at the cell's left edge.
        const int align = m_align[static_cast<size_t>(column)];
        if (align == 1)
            left = rect.left + std::max(0, (static_cast<int>(rect.right - rect.left) - width) / 2);
        else if (align == 2)
            left = std::max(static_cast<int>(rect.left), static_cast<int>(rect.right) - width);
    }
    // Tells CloseEdit whether to store the new text or report it to the parent.
    m_editCallback = callback;

    TVITEMA begin{};
    FillNotifyItem(begin, handle, column, kEditMask);
    // strncpy writes no terminator when the text fills the buffer, hence the explicit one. The
    // parent sees at most 259 bytes, while the editor gets the whole text.
    char buffer[260];
    std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    begin.pszText = buffer;
    begin.cchTextMax = static_cast<int>(std::strlen(buffer));
    NMTVDISPINFOA info{};
    info.item = begin;
    // A nonzero answer refuses the edit. The parent may also have removed the item, a column or
    // the editor while it handled the notification.
    if (Notify(TVN_BEGINLABELEDITA, &info.hdr) || gone() || !m_editorWnd) {
        CloseEdit(0);
        return 0;
    }
    CWnd* editor = m_editorWnd.get();
    CFont* font = ItemFont(bold);
    editor->SetFont(font, FALSE);
    editor->SetWindowText(text.c_str());
    // Selects the whole text, so that the first character typed replaces it. A drop-down list
    // (kind 2) has no edit field and is skipped.
    if (kind == 0)
        editor->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(text.size()));
    else if (kind == 1)
        editor->SendMessage(CB_SETEDITSEL, 0xFF0000, static_cast<LPARAM>(text.size()));
    // A combo box's list drops down as a pop-up of its own: the window is its edit field only.
    const int height = m_fontHeight + 4 + (kind ? 2 : 0);
    // A combo box is 2 pixels higher and starts 1 pixel further up, so it stays centred on the
    // same row: with a font height of 12 an edit box is 16 high, a combo box 18.
    editor->MoveWindow(left + 2, rect.top + 1 - (kind ? 1 : 0), std::max(width, 32), height, FALSE);
    editor->ShowWindow(SW_SHOW);
    // Remembered before the focus moves: the parent, told that the control lost it, may delete the
    // column or the item, which ends the edit.
    m_editItem = handle;
    m_editColumn = column;
    editor->SetFocus();
    // The focus change ended this edit or began another, so the handle is not returned.
    if (m_editItem != handle)
        return 0;
    m_editorWnd->RedrawWindow();
    return reinterpret_cast<LRESULT>(m_editor);
}

// Mode 0 cancels, 1 accepts the text, 2 accepts it and may move on to the row below. The editor is
// hidden here, not destroyed.
void CTreeListWindow::CloseEdit(int mode)
{
    const HTREEITEM handle = m_editItem;
    const int column = m_editColumn;
    const bool callback = m_editCallback;
    const unsigned columns = m_columnChanges;
    // Cleared before anything else: hiding the editor can make it lose the focus and send a
    // command, which EditorCommand then ignores instead of closing a second time.
    m_editItem = 0;
    m_editColumn = 0;
    m_editCallback = false;
    CWnd* editor = m_editorWnd.get();
    char text[260] = {};
    int choice = -1;
    if (editor && mode != 0) {
        editor->GetWindowText(text, 260);
        if (m_editorKind != 0)
            choice = static_cast<int>(editor->SendMessage(CB_GETCURSEL));
    }
    if (editor)
        editor->ShowWindow(SW_HIDE);
    // Ends here when no edit was open or the item has been deleted meanwhile.
    if (!Item(handle))
        return;
    TVITEMA end{};
    FillNotifyItem(end, handle, column, kEditMask);
    // A null text tells the parent that the edit was cancelled.
    end.pszText = mode ? text : nullptr;
    end.cchTextMax = 259;
    NMTVDISPINFOA info{};
    info.item = end;
    LRESULT answer = Notify(TVN_ENDLABELEDITA, &info.hdr);
    // A nonzero answer keeps the control from storing the text. The item and the column are
    // checked again because the parent has just run.
    if (answer != 0 || mode == 0 || !Item(handle) || (column > 0 && m_columnChanges != columns))
        return;
    // A callback text belongs to the parent, so it is reported with TVN_SETDISPINFOA and not
    // stored in the item.
    if (callback) {
        NMTVDISPINFOA set{};
        FillNotifyItem(set.item, handle, column, kEditMask);
        set.item.pszText = text;
        set.item.cchTextMax = static_cast<int>(std::strlen(text));
        Notify(TVN_SETDISPINFOA, &set.hdr);
    } else {
        TVITEMA item{};
        item.mask = TVIF_TEXT | TLIF_COLUMN;
        item.hItem = handle;
        item.pszText = text;
        item.cChildren = column;
        SetItem(&item);
    }
    const EditSettings& edit = m_edit[static_cast<size_t>(column)];
    if (edit.base >= 0 && Item(handle)) {
        int index = -1;
        // Combo box kinds know the chosen entry by its index; the other kinds have to find it by
        // the text.
        if ((edit.kind == 2 || edit.kind == 3) && choice >= 0) {
            index = choice;
        } else {
            for (size_t i = 0; i < edit.choices.size(); ++i) {
                const std::string& c = edit.choices[i];
                // Without flag 0x08 only the choice's own length is compared, so the text "10
                // gold" matches the choice "10". The first match wins, which makes the order of
                // the choices matter.
                const bool match = (edit.flags & 0x08) ? c == text : std::strncmp(text, c.c_str(), c.size()) == 0;
                if (match) {
                    index = static_cast<int>(i);
                    break;
                }
            }
        }
        TVITEMA item{};
        item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TLIF_COLUMN;
        item.hItem = handle;
        item.iImage = item.iSelectedImage = edit.base + index;
        item.cChildren = column;
        SetItem(&item);
    }
    // After Return, flag 0x01 moves the caret one row down, as when filling in a column. A row
    // number of 0 or the last row leaves it where it is.
    if (mode == 2 && (edit.flags & 0x01) && edit.kind != 0 && edit.kind != 4) {
        const TreeListItem* it = Item(handle);
        const int below = it ? it->row : 0;  // rows are numbered from 1: the index of the row below
        const HTREEITEM next = below > 0 && below < m_rowCount ? m_rows[static_cast<size_t>(below)] : 0;
        if (Item(next))
            SelectItem(next, (m_exStyle & TLS_EX_CELLSELECT) ? column : 0, TVC_BYKEYBOARD | TVC_UNSELECT);
    }
}

LRESULT CTreeListWindow::EditorCommand(WPARAM wParam, LPARAM, bool& handled)
{
    const WORD code = HIWORD(wParam);
    // Commands from other windows, or arriving when no edit is open, are left for further
    // handling.
    if (!m_editItem || LOWORD(wParam) != TL_EDITOR_ID) {
        handled = false;
        return 0;
    }
    CTreeListLock lock(*this);
    switch (code) {
    // Losing the focus accepts the text like Return does, but with mode 1, so the caret stays on
    // its row.
    case kComboKillFocus:
    case EN_KILLFOCUS:
    case TLEN_RETURN:
        CloseEdit(code == TLEN_RETURN ? 2 : 1);
        break;
    case TLEN_ESCAPE:
        CloseEdit(0);
        break;
    default:
        handled = false;
        return 0;
    }
    // The hidden editor must not keep the keys.
    if (code == TLEN_RETURN || code == TLEN_ESCAPE || (code == kComboKillFocus && m_editorKind != 0))
        m_wnd->SetFocus();
    return 0;
}

// Starts or performs the edit of the caret item's cell. Kind 1 opens an edit box, 2 an editable
// combo box, 3 a drop-down list; 4 steps through the choices and 6 switches the check. Kinds 5 and
// 7 do the same as 4 and 6 on an image click and otherwise open an edit box.
LRESULT CTreeListWindow::ColumnEditor(int column, UINT key, POINT point)
{
    if (m_editItem || column < 0 || column >= m_columnCount || !(m_style & TVS_EDITLABELS))
        return 0;
    const EditSettings& edit = m_edit[static_cast<size_t>(column)];
    const int kind = edit.kind;
    // The item is the caret and not the one under point, so the caret must already be on it. The
    // point is only passed on in the notification.
    const HTREEITEM handle = m_caret;
    TreeListItem* it = Item(handle);
    if (kind == 0 || !it)
        return 0;
    TreeListCell* cell = column > 0 ? MakeCell(handle, column) : nullptr;
    const UINT state = cell ? cell->state : it->state;
    if ((edit.flags & 0x20) && (state & TLIS_NOEDIT))
        return 0;
    // Virtual key codes of digits and letters equal their ASCII codes, which makes this range test
    // possible.
    const bool typed = key >= '0' && key <= 'Z';
    if (typed) {
        // Only kinds that open a text field accept a typed key, and flag 0x10 turns that off for
        // them too.
        if (!(kind == 1 || kind == 2 || kind == 5 || kind == 7) || (edit.flags & 0x10))
            return 0;
    } else if (key != VK_RETURN && key != TL_KEY_IMAGECLICK && key != TL_KEY_TEXTCLICK) {
        return 0;
    }

    if (kind >= 4 && (kind % 2 == 0 || key == TL_KEY_IMAGECLICK) && !typed) {
        const bool check = kind >= 6;
        std::string text = cell ? cell->text : it->text;
        const std::vector<std::string>& choices = edit.choices;
        if (!check && choices.empty())
            return 0;
        int index = -1;
        // Takes the choice after the current text and wraps round: with A, B, C the text B becomes
        // C and C becomes A. A text not in the list becomes the first choice.
        if (!choices.empty()) {
            size_t next = 0;
            for (size_t i = 0; i < choices.size(); ++i)
                if (choices[i] == text) {
                    next = (i + 1) % choices.size();
                    break;
                }
            index = static_cast<int>(next);
            text = choices[next].substr(0, 256);
        }
        TVITEMA set{};
        set.mask = TVIF_TEXT | TLIF_COLUMN;
        set.hItem = handle;
        set.cChildren = column;
        char buffer[260];
        std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
        buffer[sizeof buffer - 1] = '\0';
        set.pszText = buffer;
        if (check) {
            UINT next;
            // The check is held in the state image bits. TLS_EX_CHECKFLIP toggles bit 0x1000
            // alone; otherwise 0x1000 becomes 0x2000 and any other value becomes 0x1000.
            if (m_exStyle & TLS_EX_CHECKFLIP)
                next = state ^ 0x1000;
            else
                next = (state & ~TVIS_STATEIMAGEMASK) | ((state & TVIS_STATEIMAGEMASK) == 0x1000 ? 0x2000 : 0x1000);
            set.mask |= TVIF_STATE;
            set.state = next;
            // With flag 0x20 bit 0x8000 is TLIS_NOEDIT, so the mask 0x7000 leaves it untouched.
            set.stateMask = (edit.flags & 0x20) ? 0x7000 : TVIS_STATEIMAGEMASK;
        }
        if (edit.base >= 0 && index >= 0) {
            set.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            set.iImage = set.iSelectedImage = edit.base + index;
        }
        LRESULT result = SetItem(&set);
        // The item may be gone after the change; then there is nothing left to report.
        if (!Item(handle))
            return result;
        NMTREEVIEWA nm{};
        FillNotifyItem(nm.itemNew, handle, column, kEditMask);
        nm.itemNew.pszText = buffer;
        nm.itemNew.cchTextMax = 256;
        nm.ptDrag = point;
        Notify(check ? TLN_CHECKCHANGED : TLN_VALUECHANGED, &nm.hdr);
        return result;
    }

    // EditLabel's editor numbers are one lower than the kinds: kind 3 with flag 0x04 in column 2
    // gives mode 2 + 4 = 6 and the code 0xC0000002.
    const int editorKind = (kind == 5 || kind == 7) ? 1 : kind;
    const WPARAM code = static_cast<WPARAM>(column) |
        (static_cast<WPARAM>((editorKind - 1) | ((edit.flags & 0x04) ? 4 : 0)) << 29);
    LRESULT editorHwnd = EditLabel(handle, code);
    if (!editorHwnd || !m_editorWnd)
        return 0;
    CWnd* editor = m_editorWnd.get();
    if (m_editorKind != 0) {
        // Looked up again: the editor opened after the parent was notified.
        cell = column > 0 ? Cell(handle, column) : nullptr;
        std::string current = cell ? cell->text : (Item(handle) ? Item(handle)->text : "");
        int selected = -1;
        for (size_t i = 0; i < edit.choices.size(); ++i) {
            std::string entry = edit.choices[i];
            // Entries from a separated string are cut to 255 bytes, and the cut entry is what gets
            // compared with the current text.
            if (!(edit.flags & 0x08) && entry.size() > 255)
                entry.resize(255);
            editor->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
            if (selected < 0 && entry == current)
                selected = static_cast<int>(i);
        }
        // A drop-down list cannot show a text outside its choices, so it starts on the first one.
        // An editable box keeps the unknown text.
        if (selected < 0 && m_editorKind == 2 && !edit.choices.empty())
            selected = 0;
        if (selected >= 0)
            editor->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(selected));
    }
    if (typed && (editorKind == 1 || editorKind == 2)) {
        // Selects the old text so that the typed character replaces it; the edit box was already
        // selected in EditLabel.
        if (m_editorKind == 1)
            editor->SendMessage(CB_SETEDITSEL, 0xFF0000, -1);
        TypeIntoEditor(editor, key, GetKeyState(VK_SHIFT) < 0);
    }
    return editorHwnd;
}
