// CTreeListCtrl: the "TreeList" window (a tree view with columns) as a window class object.
#pragma once

// Used on the UI thread only. The control is driven by the messages of TreeListDefs.h (TVM_*,
// TLM_*), sent with SendMessage, and tells its parent what happens with WM_NOTIFY (NM_*, TVN_*,
// TLN_*; NMTREEVIEWA or NMTVDISPINFOA with the column in the item's cChildren). The parent's
// CWnd::WindowProc offers each notification back to the control first (OnChildNotify), so a
// class derived from this one may handle its own notifications (reflection); unhandled ones
// reach the parent.
//
// What the control does, in short:
// - Items: TVM_INSERTITEMA returns a handle (a slot number, reused after deletion); positions
//   TVI_FIRST, TVI_LAST, TVI_SORT, TVI_ROOT (always the top level) and TLI_AFTERITEM,
//   TLI_BEFOREITEM, TLI_POSITION + n. TVM_DELETEITEM with 0 or TVI_ROOT deletes everything.
// - Rows: only items whose ancestors are all expanded are shown, one row each, all rows one
//   height (TVM_SETITEMHEIGHT clamps to 1..256, odd heights lowered without TVS_NONEVENHEIGHT).
//   TLM_GETROWOFITEM, TLM_GETITEMOFROW, TLM_GETROWCOUNT, TLM_GETROWSPERPAGE.
// - Columns: TLM_INSERTCOLUMN (InsertColumn below: a width of -1 shares the free width, below -1
//   a start width that takes part in resizing); column 0 is the tree, its texts the items';
//   columns 1..31 hold cells (TVM_SETITEMA/TVM_GETITEMA with TLIF_COLUMN and the column in
//   cChildren). The header is kept 0 pixels high: it holds the geometry, titles are not shown.
// - Selection: one caret item (and, with TLS_EX_CELLSELECT, a caret column); TVN_SELCHANGINGA
//   may refuse. TLS_EX_MULTISELECT selects several. Painting clears TVIS_SELECTED on drawn
//   rows (the caret is kept apart): selection is not drawn.
// - Colours: TVM_SETBKCOLOR with an index of TreeListColour; TLM_SETCELLTEXTCOLOR and
//   TLM_SETCELLBKCOLOR per cell (TLCELL(item, column)).
// - Input: clicks select and send NM_CLICK/NM_DBLCLK/NM_RCLICK with the hit column; a double
//   click on an item with children toggles it first. TVM_HITTEST gives the TVHT_/TLHT_ flags.
//   With TVS_TRACKSELECT the hot cell is reported with TLN_ITEMENTER/TLN_ITEMLEAVE.
// - Tooltips show a cut text whole; with TLS_EX_INFOTIPS the parent gives the text and may ask
//   for a delay (TLN_GETINFOTIP, mask TLIF_TIPDELAY, lParam in milliseconds).
// - Editing (TVS_EDITLABELS): TVM_EDITLABELA and per-column editors (TLM_SETCOLUMNEDITMODE).

#include "TreeListDefs.h"
#include "TreeListParts.h"

#include <memory>

class CTreeListWindow;

class CTreeListCtrl : public CWnd {
public:
    CTreeListCtrl();
    ~CTreeListCtrl() override;

    // A child window of class "TreeList" with no title; the rectangle is kept in m_rect.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // heading may be null; format < 0 leaves the format, width >= 0 fixes it, -1 shares the
    // free width, below -1 starts at -width and takes part in resizing.
    int InsertColumn(int column, const char* heading, int format, int width);
    BOOL SetItem(HTREEITEM item, int column, UINT mask, const char* text, int image, int selectedImage, UINT state,
                 UINT stateMask, LPARAM lParam);
    UINT GetItemState(HTREEITEM item, UINT stateMask, int column) const;
    BOOL SetItemState(HTREEITEM item, int column, UINT state, UINT stateMask);
    BOOL SetItemImage(HTREEITEM item, int image, int column);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    RECT m_rect{0, 0, 0, 0};

private:
    using CWnd::Create;
    using CWnd::CreateEx;

    std::unique_ptr<CTreeListWindow> m_window;  // the per-window record, from WM_CREATE to WM_DESTROY
};

// The class registration: true (once per process; later calls return at once).
bool RegisterTreeListClass();
