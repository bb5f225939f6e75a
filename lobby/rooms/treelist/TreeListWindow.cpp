// The tree-list window: creation, shared resources, styles, colours and the message dispatch.
#include "TreeListWindow.h"

#include "TreeListShared.h"

#include "platform/win/Font.h"
#include "platform/win/Pen.h"
#include "platform/win/SysColors.h"

#include <atomic>

namespace {
// Live windows minus one: the first window takes it to 0, the last one's release below 0.
std::atomic<int> g_windowCount{-1};
// All three are null while no window holds a count, so the getters return null then.
CFont* g_normalFont = nullptr;
CFont* g_boldFont = nullptr;
CPen* g_linePen = nullptr;

// Squared distance, which saves a square root: a limit of 64 stands for a difference of 8 in one
// channel.
int ColourDistance(COLORREF a, COLORREF b)
{
    int r = GetRValue(a) - GetRValue(b), g = GetGValue(a) - GetGValue(b), bl = GetBValue(a) - GetBValue(b);
    return r * r + g * g + bl * bl;
}

// The selection blend the control reports for colours 8 and 9.
COLORREF Blend(COLORREF colour)
{
    // Seven eighths of the colour plus one eighth of the highlight, on all channels at once. The
    // mask drops the bits that the shift brings in from the neighbouring channel. A channel of 255
    // over a highlight of 120 gives 31 * 7 + 15 = 232; the maximum is 31 * 8 = 248, so no channel
    // carries into the next.
    return ((colour / 8) & 0x1F1F1F) * 7 + ((GetSysColor(COLOR_HIGHLIGHT) >> 3) & 0x1F1F1F);
}

CFont* MakeSharedFont(int weight)
{
    auto* font = new CFont;
    // The icon-title font of the desktop: 12 pixels, the system's Chinese face.
    font->CreateFont(-12, 0, 0, 0, weight, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    return font;
}
}  // namespace

void TreeListSharedAcquire()
{
    // fetch_add returns the count before the change, so adding 1 gives the new one. The first
    // window goes from -1 to 0 and makes the resources; a second gets 1 and shares them.
    if (g_windowCount.fetch_add(1) + 1 == 0) {
        g_normalFont = MakeSharedFont(FW_NORMAL);
        g_boldFont = MakeSharedFont(FW_BOLD);
        // A dotted line of the shadow colour, one pixel wide, for the tree lines.
        g_linePen = new CPen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW));
    }
}

void TreeListSharedRelease()
{
    // Mirrors the acquire: with one window left the count goes from 0 to -1 and the resources go.
    // Each release must match one acquire, or the fonts and pen vanish under a live window.
    if (g_windowCount.fetch_sub(1) - 1 < 0) {
        delete g_linePen;
        delete g_boldFont;
        delete g_normalFont;
        g_linePen = nullptr;
        g_boldFont = nullptr;
        g_normalFont = nullptr;
    }
}

CFont* TreeListNormalFont()
{
    return g_normalFont;
}
CFont* TreeListBoldFont()
{
    return g_boldFont;
}
CPen* TreeListLinePen()
{
    return g_linePen;
}

CTreeListWindow::CTreeListWindow(CWnd* wnd) : m_wnd(wnd) {}

CTreeListWindow::~CTreeListWindow() = default;

HWND CTreeListWindow::Hwnd() const
{
    return m_wnd->GetSafeHwnd();
}

bool CTreeListWindow::LinesAtRootOf(DWORD style) const
{
    // TVS_LINESATROOT alone has no effect: there must also be buttons or lines to draw at the
    // root.
    return (style & TVS_LINESATROOT) && (style & (TVS_HASBUTTONS | TVS_HASLINES));
}

bool CTreeListWindow::Create(const CREATESTRUCT* create)
{
    try {
        // Both tables get their slot 0 before anything else is acquired, so running out of memory
        // here returns false without taking a count on the shared resources.
        m_items.resize(1);
        m_rows.resize(1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    TreeListSharedAcquire();
    m_indent = 19;
    m_buttonOffset = 7;
    // Without a CREATESTRUCT the style is read from the window, which must then exist already.
    m_style = static_cast<DWORD>(create ? create->style : m_wnd->GetStyle());
    CTreeListLock lock(*this);
    m_enabled = !(m_style & WS_DISABLED);
    m_linesAtRoot = LinesAtRootOf(m_style);
    if (!(m_style & TVS_NOTOOLTIPS))
        m_tip = CreateTreeListTip(m_wnd, 2);
    MeasureFont();
    CalcRowHeight();
    SetDefaultColours();
    UpdateVScroll();
    if (m_style & TVS_CHECKBOXES) {
        m_stateImages = BuildCheckList();
        // Marks the list as made here. Destroy and StyleChanged free the state images only under
        // this flag, so a list supplied by a caller is left alone.
        m_stateBuiltIn = m_stateImages != nullptr;
        ImageList_GetIconSize(m_stateImages, &m_stateSize.cx, &m_stateSize.cy);
    }
    return true;
}

void CTreeListWindow::Destroy()
{
    // Items go first, while the cells, rows, image lists and child windows are all still in place.
    if (m_firstRoot)
        DeleteAll();
    if (m_editorWnd) {
        m_editorWnd->DestroyWindow();
        m_editorWnd.reset();
        // TVM_GETEDITCONTROL reports m_editor, so it is cleared along with the window it belongs
        // to.
        m_editor = nullptr;
    }
    if (m_header)
        ::DestroyWindow(m_header);
    if (m_tip)
        ::DestroyWindow(m_tip);
    m_header = m_tip = nullptr;
    // Only lists built by the control are destroyed; the pointers are then cleared for owned and
    // borrowed lists alike.
    if (m_stateBuiltIn)
        ImageList_Destroy(m_stateImages);
    if (m_checkBuiltIn)
        ImageList_Destroy(m_checkImages);
    // The normal list belongs to the caller, as on the desktop's tree views.
    m_images = m_stateImages = m_checkImages = nullptr;
    for (auto& column : m_cells)
        column.clear();
    m_items.clear();
    m_rows.clear();
    TreeListSharedRelease();
}

void CTreeListWindow::SetDefaultColours()
{
    // Fills only the slots that no caller has set, so this can run again after a system colour
    // change without losing custom colours. The order of the calls matters: the odd rows are
    // compared with the even rows, and slots 8 and 9 blend the two row colours.
    auto set = [this](int index, COLORREF value) {
        if (!m_colourSet[index])
            m_colours[index] = value;
    };
    set(TLC_BACKGROUND, GetSysColor(COLOR_WINDOW));
    set(TLC_EVENROWS, GetSysColor(COLOR_WINDOW));
    COLORREF odd = GetSysColor(COLOR_INFOBK);
    // Keeps the stripes distinguishable. With even rows at (255, 255, 255), a tooltip colour of
    // (255, 255, 225) is 900 away and is used as it is. If it is white too, the distance is 0 and
    // the odd rows become (255, 255, 247). The blue channel stops at 0.
    if (ColourDistance(odd, m_colours[TLC_EVENROWS]) < 64) {
        COLORREF even = m_colours[TLC_EVENROWS];
        odd = RGB(GetRValue(even), GetGValue(even), std::max(0, GetBValue(even) - 8));
    }
    set(TLC_ODDROWS, odd);
    set(TLC_GRID, GetSysColor(COLOR_BTNFACE));
    set(TLC_TEXT, GetSysColor(COLOR_WINDOWTEXT));
    set(TLC_BUTTONSIGN, GetSysColor(COLOR_WINDOWTEXT));
    set(TLC_BUTTONFRAME, GetSysColor(COLOR_BTNSHADOW));
    set(7, GetSysColor(COLOR_WINDOWTEXT) ^ 0xFF0000);
    set(8, Blend(m_colours[TLC_ODDROWS]));
    set(9, Blend(m_colours[TLC_EVENROWS]));
    set(TLC_INSERTMARK, GetSysColor(COLOR_INFOBK));
    set(TLC_BUTTONFACE, GetSysColor(COLOR_WINDOW));
}

// Sets one colour slot and returns its previous colour, or -1 for an index out of range. A value
// of -1 gives the slot back to the system default.
LRESULT CTreeListWindow::SetColour(int index, LPARAM value)
{
    if (index < 0 || index >= TLC_COUNT)
        return -1;
    COLORREF old = m_colours[index];
    // Compares the low 32 bits, so that -1 is recognised whether the sender extended it to 64 bits
    // with ones or with zeros.
    if (static_cast<int32_t>(value) == -1) {
        m_colourSet[index] = false;
        // The flag is cleared first, since SetDefaultColours skips flagged slots. The rerun also
        // refreshes unflagged slots that are derived from this one.
        SetDefaultColours();
        InvalidateBody();
        return old;
    }
    m_colourSet[index] = true;
    m_colours[index] = static_cast<COLORREF>(value);
    if (old != m_colours[index])
        InvalidateBody();
    return old;
}

void CTreeListWindow::StyleChanged(DWORD oldStyle, DWORD newStyle)
{
    // XOR leaves just the bits that differ, so each block below runs only when one of its own
    // styles was switched.
    DWORD changed = oldStyle ^ newStyle;
    m_style = newStyle;
    if (changed & (TVS_CHECKBOXES | TVS_NONEVENHEIGHT)) {
        // A state list that is already there, such as one set by the caller, is kept instead of
        // being replaced by the built-in check boxes.
        if ((newStyle & TVS_CHECKBOXES) && !m_stateImages) {
            m_stateImages = BuildCheckList();
            m_stateBuiltIn = m_stateImages != nullptr;
            ImageList_GetIconSize(m_stateImages, &m_stateSize.cx, &m_stateSize.cy);
        } else if (!(newStyle & TVS_CHECKBOXES) && m_stateBuiltIn) {
            ImageList_Destroy(m_stateImages);
            m_stateImages = nullptr;
            m_stateBuiltIn = false;
            m_stateSize = {0, 0};
        }
        // Runs after the state image size has been updated, and the scroll bar follows the new row
        // height.
        CalcRowHeight();
        UpdateVScroll();
    }
    if (changed & 0x347) {
        m_linesAtRoot = LinesAtRootOf(newStyle);
        InvalidateBody();
    }
    if (changed & TVS_NOSCROLL) {
        UpdateVScroll();
        UpdateHScroll();
    }
    if (changed & TVS_NOTOOLTIPS) {
        // The tooltip is made when first needed. Setting TVS_NOTOOLTIPS later merely hides the
        // current tip and keeps the window, so clearing the style again finds m_tip and creates no
        // second one.
        if (!(newStyle & TVS_NOTOOLTIPS) && !m_tip)
            m_tip = CreateTreeListTip(m_wnd, 2);
        else if ((newStyle & TVS_NOTOOLTIPS) && m_tipItem)
            HideTip();
    }
}

DWORD CTreeListWindow::SetExtendedStyle(DWORD mask, DWORD value)
{
    // A zero mask means that value replaces the whole extended style.
    if (mask == 0)
        mask = 0xFFFFFFFF;
    DWORD old = m_exStyle;
    // Bits outside the mask survive and bits inside it come from value: old 5, mask 4 and value 0
    // give 1.
    m_exStyle = (old & ~mask) | (value & mask);
    DWORD changed = old ^ m_exStyle;
    if (changed & TLS_EX_NOHSCROLL)
        UpdateHScroll();
    if (changed & TLS_EX_GRIDLINES) {
        CalcRowHeight();
        UpdateVScroll();
    }
    if (changed & 0xE1000)
        InvalidateBody();
    // Without cell selection the caret belongs in column 0. The old cell is invalidated before
    // m_caretColumn changes and the new one after it, so both are repainted.
    if ((changed & TLS_EX_CELLSELECT) && !(m_exStyle & TLS_EX_CELLSELECT) && m_caretColumn) {
        InvalidateCell(m_caret, m_caretColumn);
        m_caretColumn = 0;
        InvalidateCell(m_caret, 0);
    }
    return m_exStyle;
}

// Fills in the sender fields and passes the notification to the parent synchronously. The result
// is the parent's answer, or 0 if there is no parent.
LRESULT CTreeListWindow::Notify(UINT code, NMHDR* header)
{
    CWnd* parent = m_wnd->GetParent();
    header->hwndFrom = Hwnd();
    header->idFrom = static_cast<uintptr_t>(m_wnd->GetDlgCtrlID());
    header->code = code;
    if (!parent)
        return 0;
    // The lock is given up for the length of the call, so the parent may send messages back to the
    // control from its handler. Items can therefore be changed or deleted before this returns, and
    // callers must look up their handles again.
    CTreeListUnlocked unlocked(*this);
    return ::SendMessage(parent->GetSafeHwnd(), WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// Either item may be null, which leaves that half of the record zeroed. The parent works on a
// local copy, so only its return value reaches the caller.
LRESULT CTreeListWindow::NotifyTree(UINT code, UINT action, const TVITEMA* oldItem, const TVITEMA* newItem, POINT point)
{
    NMTREEVIEWA nm{};
    nm.action = action;
    if (oldItem)
        nm.itemOld = *oldItem;
    if (newItem)
        nm.itemNew = *newItem;
    nm.ptDrag = point;
    // hdr is the first member of NMTREEVIEWA, so the address sent in lParam is also that of the
    // whole record.
    return Notify(code, &nm.hdr);
}

// Routes each message to its handler. handled starts as true and is cleared for messages not dealt
// with here, which tells the caller to process them itself.
LRESULT CTreeListWindow::Proc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    // Takes the 0x40 message numbers from TV_FIRST, 0x1100 to 0x113F. TreeMessage clears handled
    // for those it has no case for.
    if (message >= TV_FIRST && message < TV_FIRST + 0x40)
        return TreeMessage(message, wParam, lParam, handled);
    // Relies on TLM_GETCELLTEXTWIDTH being the lowest and TLM_GETHEADER the highest number of the
    // control's own messages; a new one must lie between them.
    if (message >= TLM_GETCELLTEXTWIDTH && message <= TLM_GETHEADER)
        return ListMessage(message, wParam, lParam, handled);
    switch (message) {
    case WM_SIZE: {
        CTreeListLock lock(*this);
        SizeWidth(LOWORD(static_cast<uintptr_t>(lParam)));
        SizeHeight(HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        FocusChanged(message == WM_SETFOCUS);
        return 0;
    case WM_ENABLE:
        EnableChanged(wParam != 0);
        return 0;
    case WM_PAINT:
        Paint(reinterpret_cast<CDC*>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids flicker but leaves Paint to cover the
        // whole client area.
        return TRUE;
    case WM_SYSCOLORCHANGE: {
        // Windows sends this message to top-level windows only, so the header child learns of it
        // by being told here.
        if (m_header)
            ::SendMessage(m_header, message, wParam, lParam);
        CTreeListLock lock(*this);
        SetDefaultColours();
        InvalidateBody();
        return 0;
    }
    case WM_SETFONT: {
        CTreeListLock lock(*this);
        m_font = CFont::FromHandle(reinterpret_cast<HFONT>(wParam));
        if (MeasureFont())
            InvalidateBody();
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font ? static_cast<HFONT>(*m_font) : nullptr);
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // Tested before the header, by code alone. The tooltip receives a pointer to m_tipText, so
        // that text must stay in place while a tip can be shown.
        if (header && header->code == TTN_NEEDTEXTA) {
            auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
            info->lpszText = m_tipText;
            return 0;
        }
        if (header && m_header && header->hwndFrom == m_header)
            return HeaderNotify(header);
        return 0;
    }
    case WM_STYLECHANGED:
        // Changes to the extended window style arrive with GWL_EXSTYLE and are ignored.
        if (wParam == static_cast<WPARAM>(GWL_STYLE) && lParam) {
            CTreeListLock lock(*this);
            auto* change = reinterpret_cast<STYLESTRUCT*>(lParam);
            StyleChanged(change->styleOld, change->styleNew);
        }
        return 0;
    case WM_GETDLGCODE: {
        auto* msg = reinterpret_cast<MSG*>(lParam);
        // A dialog asks this with the key message in lParam. Enter is claimed in that case, so it
        // reaches the control instead of pressing the default button; otherwise arrows and
        // characters are wanted and Tab still moves the focus.
        if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
            return DLGC_WANTALLKEYS;
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    case WM_KEYDOWN:
        KeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_KEYUP:
        m_wnd->Default();
        return 1;
    case WM_COMMAND:
        return EditorCommand(wParam, lParam, handled);
    case WM_TIMER:
        if (wParam == kTipTimer)
            TipTimer();
        return 0;
    case WM_VSCROLL: {
        CTreeListLock lock(*this);
        VScroll(LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    case WM_HSCROLL: {
        CTreeListLock lock(*this);
        HScroll(LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    case WM_MOUSEWHEEL: {
        CTreeListLock lock(*this);
        return MouseWheel(wParam);
    }
    case WM_MOUSEMOVE:
        MouseMove(wParam, CPoint(lParam));
        return 0;
    case WM_MOUSELEAVE:
        MouseLeave();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        MouseButton(message, wParam, CPoint(lParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        CTreeListLock lock(*this);
        // m_dragButton holds 1 for the left button and 2 for the right. Releasing one does not
        // cancel a drag state that belongs to the other.
        if (message == WM_RBUTTONUP) {
            if (m_dragButton == 2)
                m_dragButton = 0;
            return 0;
        }
        if (m_dragButton == 1)
            m_dragButton = 0;
        if (m_deferredClick) {
            // Cleared before the selection is made, so a message that re-enters during SelectItem
            // cannot carry out the same click twice.
            m_deferredClick = false;
            // The item may have been deleted between press and release, so its handle is checked
            // again.
            if (Item(m_deferredItem)) {
                ClearFlaggedCell();
                SelectItem(m_deferredItem, m_deferredColumn, TVC_BYMOUSE | TVC_UNSELECT);
                // Scrolls to the caret as it stands after SelectItem, which need not be the
                // clicked item.
                if (m_caret)
                    EnsureVisible(m_caret, m_caretColumn, false);
            }
        }
        return 0;
    }
    default:
        handled = false;
        return 0;
    }
}

LRESULT CTreeListWindow::TreeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    // Only meaningful in the cases where lParam carries an item handle; others read lParam as a
    // pointer, colour or style.
    const auto item = static_cast<HTREEITEM>(lParam);
    switch (message) {
    case TVM_GETCOUNT:
        return m_itemCount;
    case TVM_GETINDENT:
        return m_indent;
    case TVM_GETITEMHEIGHT:
        return m_rowHeight;
    case TVM_GETEXTENDEDSTYLE:
        return m_exStyle;
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(m_editor);
    case TVM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(m_tip);
    case TVM_SETTOOLTIPS: {
        HWND old = m_tip;
        // The old tooltip goes back to the caller and is no longer held here, while the new one
        // will be destroyed by Destroy.
        m_tip = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETVISIBLECOUNT:
        // Counts whole rows below the header: a client height of 300, a header of 20 and rows of
        // 18 give 280 / 18 = 15. A row height of 0 gives 0 instead of a division by zero.
        return m_rowHeight ? (m_clientHeight - m_headerHeight) / m_rowHeight : 0;
    case TVM_GETBKCOLOR:
        // wParam chooses the colour slot, as it does for TVM_SETBKCOLOR. It is unsigned, so one
        // comparison also rejects negative indexes.
        return wParam < TLC_COUNT ? static_cast<LRESULT>(m_colours[wParam]) : -1;
    case TVM_GETTEXTCOLOR:
        return m_colours[TLC_TEXT];
    case TVM_GETLINECOLOR:
        return m_colours[TLC_BUTTONSIGN];
    case TVM_GETINSERTMARKCOLOR:
        return m_colours[TLC_INSERTMARK];
    case TVM_GETIMAGELIST:
        switch (wParam) {
        case TVSIL_NORMAL:
            return reinterpret_cast<LRESULT>(m_images);
        case TVSIL_STATE:
            return reinterpret_cast<LRESULT>(m_stateImages);
        case TLSIL_CHECKS:
            return reinterpret_cast<LRESULT>(m_checkImages);
        default:
            return 0;
        }
    case TVM_GETITEMSTATE: {
        const TreeListItem* it = Item(static_cast<HTREEITEM>(wParam));
        return it ? static_cast<LRESULT>(it->state) : 0;
    }
    default:
        break;
    }
    // The simple reads above are answered without the lock; everything from here on holds it until
    // the return.
    CTreeListLock lock(*this);
    switch (message) {
    case TVM_INSERTITEMA:
        return lParam ? InsertItem(reinterpret_cast<const TVINSERTSTRUCTA*>(lParam)) : 0;
    case TVM_DELETEITEM:
        // Both a null handle and TVI_ROOT stand for the whole tree.
        if (item == 0 || item == TVI_ROOT)
            return DeleteAll();
        return DeleteItem(item, true);
    case TVM_EXPAND:
        return Expand(item, static_cast<UINT>(wParam));
    case TVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return 0;
        // The caller passes the item handle in rect->left, so it must be read before ItemRect
        // writes the answer over it.
        HTREEITEM handle = static_cast<HTREEITEM>(static_cast<uint32_t>(rect->left));
        if (!ItemRect(handle, wParam, rect)) {
            *rect = RECT{0, 0, 0, 0};
            return 0;
        }
        return 1;
    }
    case TVM_SETINDENT: {
        int old = m_indent;
        // Out-of-range values are adjusted, not refused: 2 becomes 5 and 100 becomes 64. The
        // previous indent is returned.
        m_indent = std::clamp(static_cast<int>(wParam), 5, 64);
        if (old != m_indent)
            InvalidateBody();
        return old;
    }
    case TVM_SETIMAGELIST:
        return SetImageList(wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case TVM_GETNEXTITEM:
        return GetNextItem(item, static_cast<UINT>(wParam));
    case TVM_SELECTITEM:
        switch (wParam) {
        case TVGN_CARET:
            return SelectItem(item, 0, TVC_UNKNOWN) ? 1 : 0;
        case TVGN_FIRSTVISIBLE:
            EnsureVisible(item, -1, true);
            return 0;
        case TVGN_DROPHILITE:
            return SetHotCell(0, item);
        default:
            return 0;
        }
    case TVM_GETITEMA:
        return lParam ? GetItem(reinterpret_cast<TVITEMA*>(lParam)) : 0;
    case TVM_SETITEMA:
        return lParam ? SetItem(reinterpret_cast<TVITEMA*>(lParam)) : -1;
    case TVM_EDITLABELA:
        return EditLabel(item, wParam);
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        info->hItem = HitTest(info->pt, &info->flags);
        return info->hItem;
    }
    case TVM_CREATEDRAGIMAGE:
        return CreateDragImage(item, static_cast<int>(wParam));
    case TVM_SORTCHILDREN:
        // The third argument selects the kind of sort: 0 here, without a sort record, 1 for
        // TVM_SORTCHILDRENCB and 2 for TLM_SORTCHILDRENEX. The last two take the parent item from
        // their record.
        return SortChildren(item, wParam != 0, 0, nullptr);
    case TVM_ENSUREVISIBLE:
        return EnsureVisible(item, static_cast<int>(wParam), false);
    case TVM_SORTCHILDRENCB: {
        auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
        return sort ? SortChildren(sort->hParent, wParam != 0, 1, sort) : 0;
    }
    case TVM_SETINSERTMARK:
        return SetInsertMark(item, wParam != 0);
    case TVM_SETITEMHEIGHT:
        return SetItemHeight(static_cast<int>(static_cast<intptr_t>(wParam)));
    case TVM_SETBKCOLOR:
        return SetColour(static_cast<int>(wParam), lParam);
    case TVM_SETTEXTCOLOR:
        return SetColour(TLC_TEXT, lParam);
    case TVM_SETLINECOLOR:
        return SetColour(TLC_BUTTONSIGN, lParam);
    case TVM_SETINSERTMARKCOLOR:
        return SetColour(TLC_INSERTMARK, lParam);
    case TVM_SETEXTENDEDSTYLE:
        return SetExtendedStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    default:
        handled = false;
        return 0;
    }
}

LRESULT CTreeListWindow::ListMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    const auto item = static_cast<HTREEITEM>(lParam);
    switch (message) {
    case TLM_GETROWSPERPAGE:
        return m_rowsPerPage;
    case TLM_GETUSERDATASIZE:
        return m_userDataSize;
    case TLM_GETROWCOUNT:
        return m_rowCount;
    case TLM_GETCOLUMNCOUNT:
        return m_columnCount;
    case TLM_GETHEADER:
        return reinterpret_cast<LRESULT>(m_header);
    case TLM_SETCOLUMNWIDTH: {
        // The header is set once before the lock is taken; its answer is the result.
        if (!m_header || static_cast<int>(wParam) >= m_columnCount)
            return 0;
        HDITEMA hd{};
        hd.mask = HDI_WIDTH;
        hd.cxy = static_cast<int>(lParam);
        // The header sends its change notifications before this call returns, and they come back
        // in through Proc as WM_NOTIFY.
        LRESULT result = ::SendMessage(m_header, HDM_SETITEMA, wParam, reinterpret_cast<LPARAM>(&hd));
        CTreeListLock lock(*this);
        SetColumnWidth(static_cast<int>(wParam), static_cast<int>(lParam));
        return result;
    }
    default:
        break;
    }
    CTreeListLock lock(*this);
    switch (message) {
    case TLM_GETCELLTEXTWIDTH: {
        int column = static_cast<int>(lParam);
        // Column 0 is kept in the item itself and the other columns in separate cells. An unknown
        // item or a cell that does not exist has width 0.
        if (column == 0) {
            const TreeListItem* it = Item(static_cast<HTREEITEM>(wParam));
            return it ? it->textWidth : 0;
        }
        if (column < 0 || column >= m_columnCount)
            return 0;
        const TreeListCell* cell = Cell(static_cast<HTREEITEM>(wParam), column);
        return cell ? cell->textWidth : 0;
    }
    case TLM_SETCOLUMNCHOICEIMAGE:
        return SetColumnChoiceImage(static_cast<int>(wParam), static_cast<int>(lParam));
    case TLM_SETCOLUMNEDITMODE:
        return SetColumnEditMode(wParam, lParam);
    case TLM_SORTCHILDRENEX: {
        auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
        return sort ? SortChildren(sort->hParent, wParam != 0, 2, sort) : 0;
    }
    case TLM_GETITEMUSERDATA: {
        TreeListItem* it = Item(item);
        // Null also when no user data size has been set.
        return (it && m_userDataSize) ? reinterpret_cast<LRESULT>(it->userData.get()) : 0;
    }
    case TLM_SETUSERDATASIZE:
        // Accepts 0 to 16777216 bytes per item; anything else returns -1.
        if (lParam < 0 || lParam > 0x1000000)
            return -1;
        // Items already present were added under the current size, so it can change only while the
        // control is empty. The refusal returns 0.
        if (m_itemCount > 0)
            return 0;
        m_userDataSize = static_cast<uint32_t>(lParam);
        return lParam;
    case TLM_GETCOLUMNWIDTH:
        return GetColumnWidth(static_cast<int>(wParam), lParam);
    case TLM_GETCOLUMN:
    case TLM_SETCOLUMN:
        return ColumnRecord(static_cast<int>(wParam), reinterpret_cast<TLCOLUMN*>(lParam), message == TLM_SETCOLUMN);
    case TLM_GETROWOFITEM: {
        const TreeListItem* it = Item(item);
        // Stored rows count from 1 and the message counts from 0: row 1 gives 0. An item whose row
        // is 0 gives -1, the same as an unknown handle.
        return it ? it->row - 1 : -1;
    }
    case TLM_GETITEMOFROW:
        // The limit is m_rowCount and not the size of m_rows, which has a slot even when there are
        // no rows.
        return (lParam >= 0 && lParam < m_rowCount) ? m_rows[static_cast<size_t>(lParam)] : 0;
    case TLM_GETCELLTEXTCOLOR:
    case TLM_GETCELLBKCOLOR:
        // Reading and writing share CellColour, told apart by the last argument. A read packs item
        // and column with TLCELL and passes -1 as a filler colour; for a write, the sender has
        // packed the cell into wParam already.
        return CellColour(TLCELL(static_cast<HTREEITEM>(wParam), static_cast<int>(lParam)), -1,
                          message == TLM_GETCELLTEXTCOLOR, false);
    case TLM_SETCELLTEXTCOLOR:
    case TLM_SETCELLBKCOLOR:
        return CellColour(wParam, lParam, message == TLM_SETCELLTEXTCOLOR, true);
    case TLM_SETHOTCELL:
        return SetHotCell(static_cast<int>(wParam), item);
    case TLM_SELECTCELL:
        return SelectItem(item, static_cast<int>(wParam), TVC_UNKNOWN) ? 1 : 0;
    case TLM_INSERTCOLUMN:
        return InsertColumn(static_cast<int>(wParam), reinterpret_cast<const TLCOLUMN*>(lParam));
    case TLM_DELETECOLUMN:
        return DeleteColumn(static_cast<int>(wParam));
    default:
        handled = false;
        return 0;
    }
}
