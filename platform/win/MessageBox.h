// The system's modal message box: a text, a caption, OK (or OK and Cancel) and an icon.
#pragma once

// Stands in for the system message box. Safe from any thread: the box always appears on the
// UI thread, and the caller waits for the answer (0 once shut-down has begun). While it is
// shown the UI thread keeps serving sends from other threads. A box whose owner is destroyed
// while it shows goes with it, answered as not confirmed (IDOK, IDCANCEL or IDNO by type).
// Before the application's thread has shown a box or made a window, a box asked for on another
// thread answers 0, as nobody runs the windows yet.

#include "WinDefs.h"

#include <functional>
#include <string>

// Texts are GBK; a null caption gives "错误". The answer: IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
// The class library's form, with the application's name as caption.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

// Tests replace the box: the function gets what would be shown and gives the answer.
// An empty function restores the real box.
using MessageBoxOverride =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;
void SetMessageBoxOverride(MessageBoxOverride box);
// Whether a test's function stands in for the box now.
bool IsMessageBoxOverridden();
