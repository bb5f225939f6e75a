// The header control ("SysHeader32"): a row of column items above a list, with dividers to drag.
#pragma once

// Stands in for the common controls' header window and the class library's header class. The
// window's behaviour lives in its own window procedure, so that a CHeaderCtrl (or a class
// derived from it) can subclass any header, the one a list view makes for itself included, and
// see every HDM_ message before the header does. Notifications go to the parent as WM_NOTIFY
// (NMHEADER): a press on a divider sends HDN_BEGINTRACK (non-zero refuses), every move
// HDN_TRACK (non-zero stops), the release HDN_ENDTRACK, then the width changes with
// HDN_ITEMCHANGING/HDN_ITEMCHANGED; with HDS_FULLDRAG the width also follows each move. A click
// on an item of a HDS_BUTTONS header gives HDN_ITEMCLICK on release; double clicks give
// HDN_DIVIDERDBLCLICK or HDN_ITEMDBLCLICK. Owner-drawn items (HDF_OWNERDRAW) are drawn with
// WM_DRAWITEM (ODT_HEADER) through the parent, which reflects it to CHeaderCtrl::DrawItem.
// The cursor is confined to ClipCursor's rectangle while a divider is dragged. Texts are GBK;
// the wide messages take UTF-16 texts. UI thread only.

#include "CommCtrl.h"
#include "ImageList.h"
#include "OwnerDrawCtrl.h"

constexpr DWORD HDS_HORZ = 0x0000, HDS_BUTTONS = 0x0002, HDS_HOTTRACK = 0x0004, HDS_HIDDEN = 0x0008,
                HDS_DRAGDROP = 0x0040, HDS_FULLDRAG = 0x0080;

constexpr UINT HDI_WIDTH = 0x0001, HDI_HEIGHT = HDI_WIDTH, HDI_TEXT = 0x0002, HDI_FORMAT = 0x0004, HDI_LPARAM = 0x0008,
               HDI_BITMAP = 0x0010, HDI_IMAGE = 0x0020, HDI_DI_SETITEM = 0x0040, HDI_ORDER = 0x0080;

constexpr int HDF_LEFT = 0x0000, HDF_RIGHT = 0x0001, HDF_CENTER = 0x0002, HDF_JUSTIFYMASK = 0x0003,
              HDF_RTLREADING = 0x0004, HDF_SORTDOWN = 0x0200, HDF_SORTUP = 0x0400, HDF_IMAGE = 0x0800,
              HDF_BITMAP_ON_RIGHT = 0x1000, HDF_BITMAP = 0x2000, HDF_STRING = 0x4000, HDF_OWNERDRAW = 0x8000;

constexpr UINT HHT_NOWHERE = 0x0001, HHT_ONHEADER = 0x0002, HHT_ONDIVIDER = 0x0004, HHT_ONDIVOPEN = 0x0008,
               HHT_ABOVE = 0x0100, HHT_BELOW = 0x0200, HHT_TORIGHT = 0x0400, HHT_TOLEFT = 0x0800;

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0, HDM_INSERTITEMA = HDM_FIRST + 1, HDM_DELETEITEM = HDM_FIRST + 2,
               HDM_GETITEMA = HDM_FIRST + 3, HDM_SETITEMA = HDM_FIRST + 4, HDM_LAYOUT = HDM_FIRST + 5,
               HDM_HITTEST = HDM_FIRST + 6, HDM_GETITEMRECT = HDM_FIRST + 7, HDM_SETIMAGELIST = HDM_FIRST + 8,
               HDM_GETIMAGELIST = HDM_FIRST + 9, HDM_INSERTITEMW = HDM_FIRST + 10, HDM_GETITEMW = HDM_FIRST + 11,
               HDM_SETITEMW = HDM_FIRST + 12, HDM_ORDERTOINDEX = HDM_FIRST + 15, HDM_GETORDERARRAY = HDM_FIRST + 17,
               HDM_SETORDERARRAY = HDM_FIRST + 18, HDM_SETHOTDIVIDER = HDM_FIRST + 19;
constexpr UINT HDM_INSERTITEM = HDM_INSERTITEMA, HDM_GETITEM = HDM_GETITEMA, HDM_SETITEM = HDM_SETITEMA;

constexpr UINT HDN_FIRST = 0u - 300u;
constexpr UINT HDN_ITEMCHANGINGA = HDN_FIRST - 0, HDN_ITEMCHANGEDA = HDN_FIRST - 1, HDN_ITEMCLICKA = HDN_FIRST - 2,
               HDN_ITEMDBLCLICKA = HDN_FIRST - 3, HDN_DIVIDERDBLCLICKA = HDN_FIRST - 5, HDN_BEGINTRACKA = HDN_FIRST - 6,
               HDN_ENDTRACKA = HDN_FIRST - 7, HDN_TRACKA = HDN_FIRST - 8;
constexpr UINT HDN_ITEMCHANGING = HDN_ITEMCHANGINGA, HDN_ITEMCHANGED = HDN_ITEMCHANGEDA, HDN_ITEMCLICK = HDN_ITEMCLICKA,
               HDN_ITEMDBLCLICK = HDN_ITEMDBLCLICKA, HDN_DIVIDERDBLCLICK = HDN_DIVIDERDBLCLICKA,
               HDN_BEGINTRACK = HDN_BEGINTRACKA, HDN_ENDTRACK = HDN_ENDTRACKA, HDN_TRACK = HDN_TRACKA;

struct HDITEMA {
    UINT mask;
    int cxy;
    char* pszText;  // GBK
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};
struct HDITEMW {
    UINT mask;
    int cxy;
    char16_t* pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};
using HDITEM = HDITEMA;
using HD_ITEM = HDITEMA;

struct HDLAYOUT {
    RECT* prc;  // in: the space; out: what is left below the header
    WINDOWPOS* pwpos;  // out: where the header goes
};

struct HDHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
};

struct NMHEADER {
    NMHDR hdr;
    int iItem;
    int iButton;  // 0 left, 1 right, 2 middle
    HDITEMA* pitem;
};

// The header window class: a child header with the style, rectangle, parent and id, owned by
// its window (it ends with it). Null when it cannot be made.
HWND CreateHeaderWindow(DWORD style, const RECT& rect, CWnd* parent, UINT id);

class CHeaderCtrl : public COwnerDrawCtrl {
public:
    CHeaderCtrl() = default;

    // Makes a header window and subclasses it.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetItemCount() const;
    int InsertItem(int index, HDITEM* item);
    BOOL DeleteItem(int index);
    BOOL GetItem(int index, HDITEM* item) const;
    BOOL SetItem(int index, HDITEM* item);
    BOOL GetItemRect(int index, RECT* rect) const;
    BOOL Layout(HDLAYOUT* layout);
    int HitTest(HDHITTESTINFO* info) const;
    int OrderToIndex(int order) const;
    CImageList* SetImageList(CImageList* list);
    HIMAGELIST GetImageList() const;
    int SetHotDivider(CPoint point);
    int SetHotDivider(int index);
};
