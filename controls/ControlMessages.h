// The private window messages the controls send to their owners, each named once.
#pragma once

// Numbers from WM_USER. The lobby's windows take two of them (WM_QUERY_PAGE_CLOSE and
// WM_XPBUTTON_DOWN) by these same names (lobby/core/LobbyMessages.h).

#include "platform/win/MessageList.h"

#define HALL_CONTROL_MESSAGES(X)                                                                                       \
    /* The tab strip asks whether a tab may close (wParam the PageItem*). */                                           \
    X(WM_QUERY_PAGE_CLOSE, WM_USER + 145)                                                                              \
    X(WM_SIGNAL_LEVEL, WM_USER + 333) /* the signal picture's worker: wParam the level */                              \
    X(WM_EDIT_HOVER, WM_USER + 1000) /* the edit box's hover (wParam its handle) */                                    \
    X(WM_EDIT_LEAVE, WM_USER + 1001) /* the edit box's leave (wParam its handle) */                                    \
    X(WM_XPBUTTON_DOWN, WM_USER + 1191) /* posted before the click (wParam the button's id) */

HALL_DECLARE_MESSAGES(HALL_CONTROL_MESSAGES)
