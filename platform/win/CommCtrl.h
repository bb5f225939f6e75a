// What the common controls share: notification codes, owner-draw kinds, messages they add.
#pragma once

#include "WinDefs.h"

// WM_NOTIFY codes every common control sends to its parent (NMHDR.code).
constexpr UINT NM_FIRST = 0u - 0u;
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1, NM_CLICK = NM_FIRST - 2, NM_DBLCLK = NM_FIRST - 3,
               NM_RETURN = NM_FIRST - 4, NM_RCLICK = NM_FIRST - 5, NM_RDBLCLK = NM_FIRST - 6,
               NM_SETFOCUS = NM_FIRST - 7, NM_KILLFOCUS = NM_FIRST - 8, NM_CUSTOMDRAW = NM_FIRST - 12,
               NM_HOVER = NM_FIRST - 13;

// Owner-draw kinds of the common controls (DRAWITEMSTRUCT.CtlType).
constexpr UINT ODT_HEADER = 100, ODT_TAB = 101, ODT_LISTVIEW = 102;

// Window messages of the controls' life that the plain windows do not use.
constexpr UINT WM_SYSCOLORCHANGE = 0x0015, WM_CANCELMODE = 0x001F;

// A text the receiver of a notification fills in (tooltips, list items).
inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(-1);
