// The system menu of a top-level window: its items, how it opens and what its commands do.
#pragma once

// Stands in for the system's window menu. A top-level window with WS_SYSMENU has one:
// CWnd::GetSystemMenu(FALSE) gives the window's own copy, made on the first call with the
// system's item the layer's windows have ("关闭(&C)\tAlt+F4"), which the program may add to (the
// ids of its own items below 0xF000). The menu opens with Alt+Space in the window (at its top
// left corner), and with a right click, left to the default handling, on an unowned window
// without a caption (at the mouse), in place of the right click on the window's task-bar button,
// which the X desktop keeps for its own menu. The choice arrives as
// WM_SYSCOMMAND with the item's id; the default handling closes the window for SC_CLOSE (as
// WM_CLOSE) and ignores the program's own ids. UI thread only.

#include "WinDefs.h"

constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT SC_CLOSE = 0xF060, SC_KEYMENU = 0xF100;
