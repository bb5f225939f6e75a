// Cursors: the system shapes the windows use, set while the mouse is over a window.
#pragma once

// Stands in for the system cursors. UI thread only.

#include "WinDefs.h"

// Cursor ids as the system numbers them.
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(32512);
inline const char* const IDC_IBEAM = reinterpret_cast<const char*>(32513);
inline const char* const IDC_WAIT = reinterpret_cast<const char*>(32514);
inline const char* const IDC_SIZEWE = reinterpret_cast<const char*>(32644);
inline const char* const IDC_SIZENS = reinterpret_cast<const char*>(32645);
inline const char* const IDC_SIZEALL = reinterpret_cast<const char*>(32646);
inline const char* const IDC_HAND = reinterpret_cast<const char*>(32649);

// The system cursor of the id (the instance is ignored); null for an unknown id.
HCURSOR LoadCursor(void* instance, const char* id);
// Shows the cursor over the window the mouse is in; the previous one.
HCURSOR SetCursor(HCURSOR cursor);

// Confines the mouse to the rectangle (screen coordinates; null frees it). The layer cannot
// hold the system's pointer, so the windows that drag (a header's divider) keep the positions
// they act on inside it. GetClipCursor: FALSE when the mouse is free.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
