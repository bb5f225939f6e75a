// The private window messages the controls send to their owners, each named once.
#pragma once

// Numbers from WM_USER. The lobby names the two its windows take by its own names for the same
// numbers (lobby/core/LobbyMessages.h).

#include "platform/win/WinDefs.h"

// The tab strip asks whether a tab may close (wParam the PageItem*).
constexpr UINT WM_QUERY_PAGE_CLOSE = WM_USER + 145;
constexpr UINT WM_SIGNAL_LEVEL = WM_USER + 333;      // the signal picture's worker: wParam the level
constexpr UINT WM_EDIT_HOVER = WM_USER + 1000;       // the edit box's hover (wParam its handle)
constexpr UINT WM_EDIT_LEAVE = WM_USER + 1001;       // the edit box's leave (wParam its handle)
constexpr UINT WM_XPBUTTON_DOWN = WM_USER + 1191;    // posted before the click (wParam the button's id)
