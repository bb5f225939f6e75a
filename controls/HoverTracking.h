// The hover and leave request the lobby's controls make on their first mouse move of a visit.
#pragma once

#include "platform/win/WinDefs.h"

// Asks for one WM_MOUSEHOVER (after 1 ms, which the window layer raises to its shortest timer)
// and one WM_MOUSELEAVE. Nonzero when the request was taken; the caller keeps that answer and
// asks again only after the leave. UI thread only.
BOOL TrackHoverAndLeave(HWND hwnd);
