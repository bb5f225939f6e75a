// Cursors: the system shapes, and cursors from .cur and .ani files, set while the mouse is over a
// window.
#pragma once

// Stands in for the system cursors. A cursor from a file keeps its pictures and hot spot; an
// animated one (.ani) steps through its frames at the file's rates while it is shown. A window
// shows its own cursor (SetClassLongPtr with GCLP_HCURSOR) unless a WM_SETCURSOR handler sets
// another with SetCursor. UI thread only.

#include "WinDefs.h"

#include <QImage>
#include <vector>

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
// A cursor from a .cur file or an animated .ani file (a GBK path; a relative one from the
// program folder); null when the file is missing or holds no cursor.
HCURSOR LoadCursorFromFile(const char* path);
// Frees a cursor from a file (system cursors stay); FALSE for one that is not.
BOOL DestroyCursor(HCURSOR cursor);
// Shows the cursor over the window the mouse is in; the previous one.
HCURSOR SetCursor(HCURSOR cursor);

// One step of a cursor: its picture, hot spot and how long it shows (jiffies of 1/60 s; 0 for a
// still cursor). A still cursor has one step.
struct CursorStep {
    QImage picture;
    POINT hotSpot;
    int jiffies;
};
std::vector<CursorStep> GetCursorSteps(HCURSOR cursor);

// The cursor a window shows when it leaves WM_SETCURSOR to the default (GCLP_HCURSOR); the
// previous one.
constexpr int GCLP_HCURSOR = -12;
intptr_t SetClassLongPtr(HWND hwnd, int index, intptr_t value);
intptr_t GetClassLongPtr(HWND hwnd, int index);

// Confines the mouse to the rectangle (screen coordinates; null frees it). The layer cannot
// hold the system's pointer, so the windows that drag (a header's divider) keep the positions
// they act on inside it. GetClipCursor: FALSE when the mouse is free.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
