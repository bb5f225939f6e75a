// CTreeListCtrl: the "TreeList" window (a tree view with columns) as a window class object.
#include "TreeListCtrl.h"

#include "TreeListWindow.h"

// Wraps the tree-list as a window object. CTreeListCtrl owns a CTreeListWindow from WM_CREATE to
// WM_DESTROY and offers it each message in between; what it does not handle goes to CWnd. The
// helper methods hold no list data: they pack their arguments into a record and send it to the
// window as a message, so they need a created window.
bool RegisterTreeListClass()
{
    // The layer has no class table: a window is a "TreeList" by being a CTreeListCtrl.
    return true;
}

CTreeListCtrl::CTreeListCtrl() = default;

// The window is destroyed here because virtual calls still reach this class; in the base
// destructor, WM_DESTROY would bypass the WindowProc below.
CTreeListCtrl::~CTreeListCtrl()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CTreeListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!RegisterTreeListClass())
        return FALSE;
    m_rect = rect;
    return CWnd::Create("TreeList", "", style | WS_CHILD, rect, parent, id);
}

BOOL CTreeListCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!Create(style, rect, parent, id))
        return FALSE;
    // Added after creation, so the WM_CREATE handling does not yet see these extended styles.
    ModifyStyleEx(0, exStyle);
    return TRUE;
}

LRESULT CTreeListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        m_window = std::make_unique<CTreeListWindow>(this);
        if (!m_window->Create(reinterpret_cast<const CREATESTRUCT*>(lParam))) {
            // Returning -1 makes the creation of the window fail. Messages that still arrive find
            // no m_window and go to the base class.
            m_window.reset();
            return -1;
        }
        return 0;
    }
    if (message == WM_DESTROY) {
        if (m_window) {
            // Destroy runs while the window handle is still valid, and before the object is freed.
            m_window->Destroy();
            m_window.reset();
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    if (m_window) {
        bool handled = false;
        LRESULT result = m_window->Proc(message, wParam, lParam, handled);
        // The flag decides, not the result, because 0 is a valid answer to a handled message.
        if (handled)
            return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int CTreeListCtrl::InsertColumn(int column, const char* heading, int format, int width)
{
    TLCOLUMN record{};
    if (heading) {
        record.mask |= TLCF_TEXT;
        record.pszText = const_cast<char*>(heading);
        record.cchTextMax = 256;
    }
    if (format >= 0) {
        record.mask |= TLCF_FMT;
        record.fmt = format;
    }
    // The sign picks the sizing: 120 is a fixed width, -120 a start width of 120 that follows
    // resizing, and -1 sets neither, which gives the column a share of the free width.
    if (width >= 0) {
        record.mask |= TLCF_WIDTH;
        record.cx = width;
    } else if (width < -1) {
        record.mask |= TLCF_STARTWIDTH;
        record.cx = -width;
    }
    return static_cast<int>(
        SendMessage(TLM_INSERTCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&record)));
}

BOOL CTreeListCtrl::SetItem(HTREEITEM item, int column, UINT mask, const char* text, int image, int selectedImage,
                            UINT state, UINT stateMask, LPARAM lParam)
{
    TVITEMA record{};
    record.mask = mask | TLIF_COLUMN;
    record.hItem = item;
    record.pszText = const_cast<char*>(text);
    record.cchTextMax = text ? 256 : 0;
    record.iImage = image;
    record.iSelectedImage = selectedImage;
    record.state = state;
    record.stateMask = stateMask;
    record.lParam = lParam;
    // With TLIF_COLUMN in the mask, cChildren carries the column number instead of a child count.
    record.cChildren = column;
    // TVM_SETITEMA answers 0 on success, so the result is turned round for the BOOL.
    return SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&record)) == 0;
}

UINT CTreeListCtrl::GetItemState(HTREEITEM item, UINT stateMask, int column) const
{
    TVITEMA record{};
    record.mask = TVIF_STATE | TVIF_HANDLE | TLIF_COLUMN;
    record.hItem = item;
    record.stateMask = stateMask;
    record.cChildren = column;
    // A failed query also gives 0, which a caller cannot tell from an item with none of the states
    // set.
    if (!SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record)))
        return 0;
    return record.state;
}

BOOL CTreeListCtrl::SetItemState(HTREEITEM item, int column, UINT state, UINT stateMask)
{
    TVITEMA record{};
    record.mask = TVIF_STATE | TVIF_HANDLE | TLIF_COLUMN;
    record.hItem = item;
    record.state = state;
    record.stateMask = stateMask;
    record.cChildren = column;
    return SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&record)) == 0;
}

BOOL CTreeListCtrl::SetItemImage(HTREEITEM item, int image, int column)
{
    TVITEMA record{};
    // The selected image is not in the mask, so it is left unchanged.
    record.mask = TVIF_IMAGE | TLIF_COLUMN;
    record.hItem = item;
    record.iImage = image;
    record.cChildren = column;
    return SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&record)) == 0;
}
