// The tree-list window's message set: tree-view records, messages, notifications and its own block.
#pragma once

// The public face of the "TreeList" window (see TreeListCtrl.h for the class that wraps it).
// Item handles are slot numbers (1 up to the table's capacity, 0 none) carried in 32 bits;
// a wParam or lParam naming an item is read as its low 32 bits, so the TVI_ constants may be
// passed sign-extended or not. Cell wParams carry the item in bits 0-23 and the column in 24-31.

#include "platform/win/CommCtrl.h"
#include "platform/win/Wnd.h"

#include <cstdint>

using HTREEITEM = uint32_t;

constexpr HTREEITEM TVI_ROOT = 0xFFFF0000, TVI_FIRST = 0xFFFF0001, TVI_LAST = 0xFFFF0002, TVI_SORT = 0xFFFF0003;
// Insert positions of this control: after or before the item named as parent, or after the
// n-th child (TLI_POSITION + n, n below 0x100000).
constexpr HTREEITEM TLI_AFTERITEM = 0xFFFF0005, TLI_BEFOREITEM = 0xFFFF0006, TLI_POSITION = 0xFFE00000;

// TVITEMA masks; TLIF_COLUMN makes cChildren the column number.
constexpr UINT TVIF_TEXT = 0x1, TVIF_IMAGE = 0x2, TVIF_PARAM = 0x4, TVIF_STATE = 0x8, TVIF_HANDLE = 0x10,
               TVIF_SELECTEDIMAGE = 0x20, TVIF_CHILDREN = 0x40, TLIF_COLUMN = 0x8000;
// Get only: the item's own text pointer and its length + 1 instead of a copy.
constexpr UINT TLIF_TEXTPTR = 0x80000000;

constexpr UINT TVIS_SELECTED = 0x2, TVIS_CUT = 0x4, TVIS_DROPHILITED = 0x8, TVIS_BOLD = 0x10, TVIS_EXPANDED = 0x20,
               TVIS_EXPANDEDONCE = 0x40, TVIS_EXPANDPARTIAL = 0x80, TVIS_OVERLAYMASK = 0xF00,
               TVIS_STATEIMAGEMASK = 0xF000;
// With edit flag 0x20 of a column, an item or cell with this state bit cannot be edited.
constexpr UINT TLIS_NOEDIT = 0x8000;

constexpr int I_IMAGENONE = -2;  // no image
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_CHILDRENCALLBACK = -1;
inline char* const LPSTR_TEXTCALLBACKA = LPSTR_TEXTCALLBACK;

struct TVITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;  // the column with TLIF_COLUMN
    LPARAM lParam;
};

struct TVINSERTSTRUCTA {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMA item;
};

struct NMTREEVIEWA {
    NMHDR hdr;
    UINT action;
    TVITEMA itemOld;
    TVITEMA itemNew;  // the column in itemNew.cChildren
    POINT ptDrag;
};

struct NMTVDISPINFOA {
    NMHDR hdr;
    TVITEMA item;
};

struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

struct NMKEY {
    NMHDR hdr;
    UINT nVKey;
    UINT uFlags;
};

struct TVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};

using PFNTVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM sortParam);
// TLM_SORTCHILDRENEX: (control, item, pivot item, item's lParam, pivot's lParam, caller's lParam).
using PFNTLCOMPAREEX = int (*)(HWND control, HTREEITEM item, HTREEITEM pivot, LPARAM itemParam, LPARAM pivotParam,
                               LPARAM sortParam);

struct TVSORTCB {
    HTREEITEM hParent;
    PFNTVCOMPARE lpfnCompare;  // a PFNTLCOMPAREEX for TLM_SORTCHILDRENEX
    LPARAM lParam;
};

// The column record of TLM_INSERTCOLUMN, TLM_GETCOLUMN and TLM_SETCOLUMN (the list-view layout).
struct TLCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    char* pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
constexpr UINT TLCF_FMT = 0x1, TLCF_WIDTH = 0x2, TLCF_TEXT = 0x4, TLCF_IMAGE = 0x10,
               TLCF_STARTWIDTH = 0x20;  // insert only: a given width that takes part in resizing
constexpr int TLCFMT_LEFT = 0, TLCFMT_RIGHT = 1, TLCFMT_CENTER = 2;

// Window styles.
constexpr DWORD TVS_HASBUTTONS = 0x1, TVS_HASLINES = 0x2, TVS_LINESATROOT = 0x4, TVS_EDITLABELS = 0x8,
                TVS_DISABLEDRAGDROP = 0x10, TVS_SHOWSELALWAYS = 0x20, TVS_NOTOOLTIPS = 0x80, TVS_CHECKBOXES = 0x100,
                TVS_TRACKSELECT = 0x200, TVS_SINGLEEXPAND = 0x400, TVS_FULLROWSELECT = 0x1000, TVS_NOSCROLL = 0x2000,
                TVS_NONEVENHEIGHT = 0x4000;
// Extended styles (TVM_SETEXTENDEDSTYLE).
constexpr DWORD TLS_EX_MULTISELECT = 0x1000, TLS_EX_NOHSCROLL = 0x2000, TLS_EX_CHECKFLIP = 0x8000,
                TLS_EX_GRIDLINES = 0x10000, TLS_EX_ALTERNATEROWS = 0x20000, TLS_EX_CELLSELECT = 0x40000,
                TLS_EX_FULLROWHIGHLIGHT = 0x80000, TLS_EX_INFOTIPS = 0x100000;

// Tree-view messages.
constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_INSERTITEMA = 0x1100, TVM_DELETEITEM = 0x1101, TVM_EXPAND = 0x1102, TVM_GETITEMRECT = 0x1104,
               TVM_GETCOUNT = 0x1105, TVM_GETINDENT = 0x1106, TVM_SETINDENT = 0x1107, TVM_GETIMAGELIST = 0x1108,
               TVM_SETIMAGELIST = 0x1109, TVM_GETNEXTITEM = 0x110A, TVM_SELECTITEM = 0x110B, TVM_GETITEMA = 0x110C,
               TVM_SETITEMA = 0x110D, TVM_EDITLABELA = 0x110E, TVM_GETEDITCONTROL = 0x110F,
               TVM_GETVISIBLECOUNT = 0x1110, TVM_HITTEST = 0x1111, TVM_CREATEDRAGIMAGE = 0x1112,
               TVM_SORTCHILDREN = 0x1113, TVM_ENSUREVISIBLE = 0x1114, TVM_SORTCHILDRENCB = 0x1115,
               TVM_SETTOOLTIPS = 0x1118, TVM_GETTOOLTIPS = 0x1119, TVM_SETINSERTMARK = 0x111A,
               TVM_SETITEMHEIGHT = 0x111B, TVM_GETITEMHEIGHT = 0x111C, TVM_SETBKCOLOR = 0x111D,
               TVM_SETTEXTCOLOR = 0x111E, TVM_GETBKCOLOR = 0x111F, TVM_GETTEXTCOLOR = 0x1120,
               TVM_SETINSERTMARKCOLOR = 0x1125, TVM_GETINSERTMARKCOLOR = 0x1126, TVM_GETITEMSTATE = 0x1127,
               TVM_SETLINECOLOR = 0x1128, TVM_GETLINECOLOR = 0x1129, TVM_SETEXTENDEDSTYLE = 0x112C,
               TVM_GETEXTENDEDSTYLE = 0x112D;

// Messages of this control.
constexpr UINT TLM_GETCELLTEXTWIDTH = 0x1143, TLM_GETROWSPERPAGE = 0x1144, TLM_SETCOLUMNCHOICEIMAGE = 0x1145,
               TLM_SETCOLUMNEDITMODE = 0x1146, TLM_SORTCHILDRENEX = 0x1147, TLM_GETITEMUSERDATA = 0x1148,
               TLM_GETUSERDATASIZE = 0x1149, TLM_SETUSERDATASIZE = 0x114A, TLM_GETCOLUMNWIDTH = 0x114B,
               TLM_SETCOLUMNWIDTH = 0x114C, TLM_GETCOLUMN = 0x114D, TLM_SETCOLUMN = 0x114E, TLM_GETROWOFITEM = 0x114F,
               TLM_GETROWCOUNT = 0x1150, TLM_GETITEMOFROW = 0x1151, TLM_GETCELLTEXTCOLOR = 0x1152,
               TLM_SETCELLTEXTCOLOR = 0x1153, TLM_GETCELLBKCOLOR = 0x1154, TLM_SETCELLBKCOLOR = 0x1155,
               TLM_SETHOTCELL = 0x1156, TLM_SELECTCELL = 0x1157, TLM_INSERTCOLUMN = 0x1158, TLM_DELETECOLUMN = 0x1159,
               TLM_GETCOLUMNCOUNT = 0x115A, TLM_GETHEADER = 0x115B;

// TVM_EXPAND actions.
constexpr UINT TVE_COLLAPSE = 0x1, TVE_EXPAND = 0x2, TVE_TOGGLE = 0x3, TVE_EXPANDPARTIAL = 0x4000,
               TVE_COLLAPSERESET = 0x8000;

// TVM_GETNEXTITEM and TVM_SELECTITEM codes (codes 11 to 17 are this control's own).
constexpr UINT TVGN_ROOT = 0, TVGN_NEXT = 1, TVGN_PREVIOUS = 2, TVGN_PARENT = 3, TVGN_CHILD = 4, TVGN_FIRSTVISIBLE = 5,
               TVGN_NEXTVISIBLE = 6, TVGN_PREVIOUSVISIBLE = 7, TVGN_DROPHILITE = 8, TVGN_CARET = 9,
               TVGN_LASTVISIBLE = 10, TLGN_HOTCOLUMN = 12, TLGN_CARETCOLUMN = 13, TLGN_NEXTSELECTED = 14,
               TLGN_FLAGGEDITEM = 15, TLGN_FLAGGEDCOLUMN = 16, TLGN_NEXTSELECTEDCHILD = 17;

// TVM_SETIMAGELIST and TVM_GETIMAGELIST.
constexpr WPARAM TVSIL_NORMAL = 0, TVSIL_STATE = 2, TLSIL_CHECKS = 3;

// Selection actions of the notifications (0x8000 added: the other selections are cleared).
constexpr UINT TVC_UNKNOWN = 0, TVC_BYMOUSE = 1, TVC_BYKEYBOARD = 2, TVC_UNSELECT = 0x8000;

// Hit-test flags; bits 24-31 hold the column of a cell hit.
constexpr UINT TVHT_NOWHERE = 0x1, TVHT_ONITEMICON = 0x2, TVHT_ONITEMLABEL = 0x4, TVHT_ONITEMINDENT = 0x8,
               TVHT_ONITEMBUTTON = 0x10, TVHT_ONITEMRIGHT = 0x20, TVHT_ONITEMSTATEICON = 0x40, TVHT_ABOVE = 0x100,
               TVHT_BELOW = 0x200, TVHT_TORIGHT = 0x400, TVHT_TOLEFT = 0x800, TLHT_ONCELLRIGHT = 0x100000,
               TLHT_ONCELLICON = 0x200000, TLHT_ONCELLLABEL = 0x400000, TLHT_BEYONDCOLUMNS = 0x800000;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TLHT_ONCELL = TLHT_ONCELLICON | TLHT_ONCELLLABEL;

// Notifications (WM_NOTIFY to the parent), beside the NM_ codes of all common controls.
constexpr UINT TVN_SELCHANGINGA = static_cast<UINT>(-401), TVN_SELCHANGEDA = static_cast<UINT>(-402),
               TVN_GETDISPINFOA = static_cast<UINT>(-403), TVN_SETDISPINFOA = static_cast<UINT>(-404),
               TVN_ITEMEXPANDINGA = static_cast<UINT>(-405), TVN_ITEMEXPANDEDA = static_cast<UINT>(-406),
               TVN_BEGINDRAGA = static_cast<UINT>(-407), TVN_BEGINRDRAGA = static_cast<UINT>(-408),
               TVN_DELETEITEMA = static_cast<UINT>(-409), TVN_BEGINLABELEDITA = static_cast<UINT>(-410),
               TVN_ENDLABELEDITA = static_cast<UINT>(-411), TVN_KEYDOWN = static_cast<UINT>(-412),
               TVN_SINGLEEXPAND = static_cast<UINT>(-415), TLN_GETINFOTIP = static_cast<UINT>(-432),
               TLN_CHECKCHANGED = static_cast<UINT>(-433), TLN_VALUECHANGED = static_cast<UINT>(-499),
               TLN_ITEMENTER = 2024, TLN_ITEMLEAVE = 2025;
// TVN_SINGLEEXPAND answer bits.
constexpr LRESULT TVNRET_KEEPOLD = 0x1, TVNRET_KEEPNEW = 0x2;
// TLN_GETINFOTIP: with this mask bit the answer's lParam is a delay in milliseconds.
constexpr UINT TLIF_TIPDELAY = 0x40000000;

// The editor window's id, and the commands it sends the control for Return and Escape.
constexpr int TL_EDITOR_ID = 3;
constexpr WORD TLEN_RETURN = 0x1578, TLEN_ESCAPE = 0x1579;
// Key codes the mouse hands the column editor: a click on the cell's image, on its text.
constexpr UINT TL_KEY_IMAGECLICK = 0xFEDB, TL_KEY_TEXTCLICK = 0xFEDC;

// Colour indexes of TVM_SETBKCOLOR and TVM_GETBKCOLOR.
enum TreeListColour {
    TLC_BACKGROUND = 0,
    TLC_ODDROWS = 1,
    TLC_EVENROWS = 2,
    TLC_GRID = 3,
    TLC_TEXT = 4,
    TLC_BUTTONSIGN = 5,
    TLC_BUTTONFRAME = 6,
    TLC_INSERTMARK = 10,
    TLC_BUTTONFACE = 11,
    TLC_COUNT = 12
};

// Cell wParams: item in bits 0-23, column in bits 24-31.
inline constexpr WPARAM TLCELL(HTREEITEM item, int column)
{
    return static_cast<WPARAM>((item & 0xFFFFFF) | (static_cast<uint32_t>(column & 0xFF) << 24));
}
