// Popup menus: items, submenus and separators, shown at a point until one is chosen.
#pragma once

// Stands in for the system's menus and the class library's menu class (popup menus only). A
// menu is a handle (HMENU) kept in the layer's own table, so a handle destroyed twice or used
// after DestroyMenu is refused, as the system does. TrackPopupMenu shows the menu as a popup
// window and runs a loop of its own until an item is chosen (a click, or Enter on the selected
// item), Escape or a click elsewhere closes it; submenus open to the right of their item when
// it is selected (mouse or the Right key; Left closes them). Owner-drawn items (MF_OWNERDRAW)
// are measured and drawn through the owner window: WM_MEASUREITEM and WM_DRAWITEM (ODT_MENU,
// itemID the command id, itemData the item's data); when the owner leaves them unanswered (0)
// the menu object's virtual MeasureItem/DrawItem take them, as the class library does. As on
// the system, an owner-drawn item is SM_CXMENUCHECK - 1 pixels wider than measured. The choice
// is posted to the owner as WM_COMMAND (or returned with TPM_RETURNCMD). Texts are GBK ("\t"
// separates the right-aligned accelerator). UI thread only.

#include "Rect.h"
#include "Wnd.h"

#include <string>

struct HMENU__;
using HMENU = HMENU__*;

constexpr UINT MF_STRING = 0x0, MF_ENABLED = 0x0, MF_UNCHECKED = 0x0, MF_BYCOMMAND = 0x0, MF_GRAYED = 0x1,
               MF_DISABLED = 0x2, MF_BITMAP = 0x4, MF_CHECKED = 0x8, MF_POPUP = 0x10, MF_MENUBARBREAK = 0x20,
               MF_MENUBREAK = 0x40, MF_HILITE = 0x80, MF_OWNERDRAW = 0x100, MF_BYPOSITION = 0x400, MF_SEPARATOR = 0x800,
               MF_DEFAULT = 0x1000;
constexpr UINT TPM_LEFTBUTTON = 0x0, TPM_RIGHTBUTTON = 0x2, TPM_LEFTALIGN = 0x0, TPM_CENTERALIGN = 0x4,
               TPM_RIGHTALIGN = 0x8, TPM_TOPALIGN = 0x0, TPM_VCENTERALIGN = 0x10, TPM_BOTTOMALIGN = 0x20,
               TPM_NONOTIFY = 0x80, TPM_RETURNCMD = 0x100;
constexpr UINT MIIM_STATE = 0x1, MIIM_ID = 0x2, MIIM_SUBMENU = 0x4, MIIM_DATA = 0x20, MIIM_STRING = 0x40,
               MIIM_FTYPE = 0x100;
constexpr UINT MFT_STRING = 0x0, MFT_OWNERDRAW = 0x100, MFT_SEPARATOR = 0x800;
constexpr UINT MFS_ENABLED = 0x0, MFS_GRAYED = 0x3, MFS_CHECKED = 0x8, MFS_DEFAULT = 0x1000;
constexpr UINT WM_INITMENUPOPUP = 0x0117, WM_MENUSELECT = 0x011F, WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212;

// Keyboard accelerators: a key (a virtual key with FVIRTKEY, else a character) and modifiers.
constexpr BYTE FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct MENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    uintptr_t dwItemData;
    char* dwTypeData;  // the text, with MIIM_STRING
    UINT cch;
};
using MENUITEMINFO = MENUITEMINFOA;

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // its submenus go with it
BOOL IsMenu(HMENU menu);
// With MF_OWNERDRAW the "text" is the item's data; with MF_POPUP the id is the submenu.
BOOL AppendMenu(HMENU menu, UINT flags, uintptr_t id, const char* item);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, uintptr_t id, const char* item);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a submenu
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a submenu
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // -1 for a submenu
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // -1 when there is no such item
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);  // the previous state, or -1
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// The item's rectangle in screen coordinates while its menu shows; FALSE when it does not.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
// The system menu font (SPI_GETNONCLIENTMETRICS's lfMenuFont).
void GetMenuLogFont(LOGFONT* font);

// Key names as the keyboard layout gives them: the scan code of a virtual key, and the name of
// a scan code (lParam bits 16-23, as in a key message).
constexpr UINT MAPVK_VK_TO_VSC = 0;
UINT MapVirtualKey(UINT code, UINT mapType);
int GetKeyNameText(LONG lParam, char* buffer, int size);

class CMenu {
public:
    CMenu() = default;
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();
    // The object attached to the handle, or null.
    static CMenu* FromHandlePermanent(HMENU menu);

    BOOL AppendMenu(UINT flags, uintptr_t id = 0, const char* item = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, uintptr_t id = 0, const char* item = nullptr);
    BOOL DeleteMenu(UINT position, UINT flags);
    BOOL RemoveMenu(UINT position, UINT flags);
    UINT EnableMenuItem(UINT item, UINT flags);
    UINT CheckMenuItem(UINT item, UINT flags);
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    BOOL GetMenuItemInfo(UINT item, MENUITEMINFO* info, BOOL byPosition = FALSE);
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

    // Owner-drawn items the owner window leaves to the menu.
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    virtual void MeasureItem(MEASUREITEMSTRUCT* item);
};
