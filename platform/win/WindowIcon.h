// Window icons: the picture of an .ico file as the icon of a window.
#pragma once

// Stands in for loading an icon from a file and giving it to a window (WM_SETICON). UI thread only.

#include "WinDefs.h"

// Sets the icon file (GBK path) as the icon of the window's top-level window, which the title bar
// and the task bar show; FALSE when the window is gone or the file does not load as a picture.
BOOL SetWindowIconFile(HWND hwnd, const char* path);
