// The list view ("SysListView32") in report view: rows of items with sub-item columns.
#pragma once

// Stands in for the common controls' list view and the class library's list class, report view
// only. The list makes its header (child id 0) when it is created and talks to it only through
// HDM_ messages, so that an object subclassing the header (GetHeaderCtrl()->m_hWnd) sees them
// all. Rows have one height; LVS_OWNERDRAWFIXED rows are drawn with WM_DRAWITEM (ODT_LISTVIEW,
// item data in itemData) through the parent, which reflects it to CListCtrl::DrawItem; its
// height comes from WM_MEASUREITEM, sent the same way. The list scrolls vertically by rows with
// the standard bar (WS_VSCROLL is added). Notifications to the parent (WM_NOTIFY):
// LVN_ITEMCHANGING/LVN_ITEMCHANGED around each change of an item's state, LVN_INSERTITEM,
// LVN_DELETEITEM, LVN_DELETEALLITEMS, LVN_COLUMNCLICK (a click on a header item), and from the
// mouse: a left press selects the item under it (changes first), NM_CLICK follows on release,
// NM_DBLCLK on a double click; NM_RCLICK on the right button's release; all with
// NMITEMACTIVATE (item, sub-item, point). Texts are GBK. UI thread only, except that every
// member of CListCtrl is a message and so may be sent from any thread.

#include "CommCtrl.h"
#include "HeaderCtrl.h"
#include "ImageList.h"
#include "Wnd.h"

#include <vector>

constexpr DWORD LVS_ICON = 0x0000, LVS_REPORT = 0x0001, LVS_SMALLICON = 0x0002, LVS_LIST = 0x0003,
                LVS_TYPEMASK = 0x0003, LVS_SINGLESEL = 0x0004, LVS_SHOWSELALWAYS = 0x0008, LVS_SORTASCENDING = 0x0010,
                LVS_SORTDESCENDING = 0x0020, LVS_SHAREIMAGELISTS = 0x0040, LVS_NOLABELWRAP = 0x0080,
                LVS_OWNERDRAWFIXED = 0x0400, LVS_NOSCROLL = 0x2000, LVS_NOCOLUMNHEADER = 0x4000,
                LVS_NOSORTHEADER = 0x8000;
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001, LVS_EX_SUBITEMIMAGES = 0x00000002, LVS_EX_CHECKBOXES = 0x00000004,
                LVS_EX_TRACKSELECT = 0x00000008, LVS_EX_HEADERDRAGDROP = 0x00000010, LVS_EX_FULLROWSELECT = 0x00000020,
                LVS_EX_ONECLICKACTIVATE = 0x00000040, LVS_EX_INFOTIP = 0x00000400, LVS_EX_LABELTIP = 0x00004000,
                LVS_EX_DOUBLEBUFFER = 0x00010000;

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0, LVM_SETBKCOLOR = LVM_FIRST + 1, LVM_GETIMAGELIST = LVM_FIRST + 2,
               LVM_SETIMAGELIST = LVM_FIRST + 3, LVM_GETITEMCOUNT = LVM_FIRST + 4, LVM_GETITEMA = LVM_FIRST + 5,
               LVM_SETITEMA = LVM_FIRST + 6, LVM_INSERTITEMA = LVM_FIRST + 7, LVM_DELETEITEM = LVM_FIRST + 8,
               LVM_DELETEALLITEMS = LVM_FIRST + 9, LVM_GETNEXTITEM = LVM_FIRST + 12, LVM_GETITEMRECT = LVM_FIRST + 14,
               LVM_HITTEST = LVM_FIRST + 18, LVM_ENSUREVISIBLE = LVM_FIRST + 19, LVM_SCROLL = LVM_FIRST + 20,
               LVM_REDRAWITEMS = LVM_FIRST + 21, LVM_GETCOLUMNA = LVM_FIRST + 25, LVM_SETCOLUMNA = LVM_FIRST + 26,
               LVM_INSERTCOLUMNA = LVM_FIRST + 27, LVM_DELETECOLUMN = LVM_FIRST + 28,
               LVM_GETCOLUMNWIDTH = LVM_FIRST + 29, LVM_SETCOLUMNWIDTH = LVM_FIRST + 30, LVM_GETHEADER = LVM_FIRST + 31,
               LVM_GETTEXTCOLOR = LVM_FIRST + 35, LVM_SETTEXTCOLOR = LVM_FIRST + 36,
               LVM_GETTEXTBKCOLOR = LVM_FIRST + 37, LVM_SETTEXTBKCOLOR = LVM_FIRST + 38,
               LVM_GETTOPINDEX = LVM_FIRST + 39, LVM_GETCOUNTPERPAGE = LVM_FIRST + 40, LVM_UPDATE = LVM_FIRST + 42,
               LVM_SETITEMSTATE = LVM_FIRST + 43, LVM_GETITEMSTATE = LVM_FIRST + 44, LVM_GETITEMTEXTA = LVM_FIRST + 45,
               LVM_SETITEMTEXTA = LVM_FIRST + 46, LVM_SORTITEMS = LVM_FIRST + 48, LVM_GETSELECTEDCOUNT = LVM_FIRST + 50,
               LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54, LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55,
               LVM_GETSUBITEMRECT = LVM_FIRST + 56, LVM_SUBITEMHITTEST = LVM_FIRST + 57;
// The layer's own message: puts the rows in a new order without comparing them (wParam the row
// count, lParam an int array giving, for each row of the new order, the row it was). Item data and
// states move with their rows; no notification is sent.
constexpr UINT LVM_REORDERITEMS = 0xBF10;
constexpr UINT LVM_GETITEM = LVM_GETITEMA, LVM_SETITEM = LVM_SETITEMA, LVM_INSERTITEM = LVM_INSERTITEMA,
               LVM_GETCOLUMN = LVM_GETCOLUMNA, LVM_SETCOLUMN = LVM_SETCOLUMNA, LVM_INSERTCOLUMN = LVM_INSERTCOLUMNA,
               LVM_GETITEMTEXT = LVM_GETITEMTEXTA, LVM_SETITEMTEXT = LVM_SETITEMTEXTA;

constexpr UINT LVN_FIRST = 0u - 100u;
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0, LVN_ITEMCHANGED = LVN_FIRST - 1, LVN_INSERTITEM = LVN_FIRST - 2,
               LVN_DELETEITEM = LVN_FIRST - 3, LVN_DELETEALLITEMS = LVN_FIRST - 4, LVN_COLUMNCLICK = LVN_FIRST - 8;

constexpr UINT LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8;
constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2;
constexpr int LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2;
constexpr int LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2;
constexpr int LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3;
constexpr UINT LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4, LVHT_ONITEMSTATEICON = 0x8,
               LVHT_ONITEM = 0xE, LVHT_ABOVE = 0x8, LVHT_BELOW = 0x10, LVHT_TORIGHT = 0x20, LVHT_TOLEFT = 0x40;
constexpr UINT LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8, LVCF_IMAGE = 0x10,
               LVCF_ORDER = 0x20;
constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2, LVCFMT_JUSTIFYMASK = 3;
constexpr int LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2;
constexpr COLORREF CLR_DEFAULT_LIST = 0xFF000000;

struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    char* pszText;  // GBK
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LVITEM = LVITEMA;

struct LVCOLUMNA {
    UINT mask;
    int fmt;
    int cx;
    char* pszText;  // GBK
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
using LVCOLUMN = LVCOLUMNA;

struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};

struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

// The sort call-back: negative, 0 or positive for the two items' data.
using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

// The list window class: a list view with the style, rectangle, parent and id, owned by its
// window (it ends with it). Null when it cannot be made.
HWND CreateListViewWindow(DWORD style, const RECT& rect, CWnd* parent, UINT id);

class CListCtrl : public COwnerDrawCtrl {
public:
    CListCtrl() = default;

    // Makes a list window and subclasses it.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The list's header, as an object attached to it (the header's own subclass, if any, keeps
    // the messages).
    CHeaderCtrl* GetHeaderCtrl() const;

    int InsertColumn(int column, const LVCOLUMN* info);
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    BOOL GetColumn(int column, LVCOLUMN* info) const;
    BOOL SetColumn(int column, const LVCOLUMN* info);
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);

    int GetItemCount() const;
    int InsertItem(const LVITEM* item);
    int InsertItem(int index, const char* text);
    int InsertItem(int index, const char* text, int image);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    BOOL SetItemText(int index, int subItem, const char* text);
    std::string GetItemText(int index, int subItem) const;
    BOOL SetItemData(int index, uintptr_t data);
    uintptr_t GetItemData(int index) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const;
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;

    BOOL SortItems(PFNLVCOMPARE compare, uintptr_t data);
    // LVM_REORDERITEMS: order[i] is the row that becomes row i; FALSE unless order holds each row
    // once.
    BOOL ReorderItems(const std::vector<int>& order);
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    int HitTest(LVHITTESTINFO* info) const;
    int SubItemHitTest(LVHITTESTINFO* info);
    BOOL GetItemRect(int index, RECT* rect, UINT code) const;
    BOOL GetSubItemRect(int index, int subItem, int code, CRect& rect);
    BOOL EnsureVisible(int index, BOOL partialOK);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL RedrawItems(int first, int last);
    BOOL Update(int index);

    CImageList* SetImageList(CImageList* list, int which);
    HIMAGELIST GetImageList(int which) const;
    BOOL SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    BOOL SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    BOOL SetTextBkColor(COLORREF color);
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;

private:
    mutable CHeaderCtrl m_headerView;  // attached to the header on first use
};
