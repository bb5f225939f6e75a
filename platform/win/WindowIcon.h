// Window icons: a picture file or one of the program's icon resources as the icon of a window.
#pragma once

// Stands in for loading an icon (from a file, or from the program's resources) and giving it to
// a window (WM_SETICON). A top-level window shows its big icon, else its small one, in the title
// bar and the task bar; the window manager draws a minimised window from it. UI thread only.

#include "ImageList.h"
#include "WinDefs.h"

constexpr UINT WM_GETICON = 0x007F, WM_SETICON = 0x0080;
constexpr WPARAM ICON_SMALL = 0, ICON_BIG = 1;

// Sets the icon file (GBK path) as the icon of the window's top-level window, which the title bar
// and the task bar show; FALSE when the window is gone or the file does not load as a picture.
BOOL SetWindowIconFile(HWND hwnd, const char* path);

// The program's icon resource of the id: the picture the program was built with as the Qt
// resource ":/icons/<id>.png". A new icon the caller destroys (DestroyIcon); null when the
// program holds none.
HICON LoadIconResource(UINT id);
