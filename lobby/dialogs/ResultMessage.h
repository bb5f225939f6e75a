// The two ways the lobby core hands a server's result to a service dialog: WM_USER+4096.
#pragma once

// Both send and wait (from the UI thread, or from another thread through the window layer's
// blocking hand-off) and are true when the dialog's handler returned exactly 1, which a dialog
// does after showing a failure. Safe from any thread.

#include <cstdint>

#include "common/protocol/ResultInfo.h"
#include "platform/win/WinDefs.h"

// wParam the code (0 success, else the server's reason), lParam the value (ext1); the last two
// values are not passed on.
bool SendResultMessage(HWND window, int32_t code, int32_t value, int32_t = 0, int32_t = 0);
// wParam 0, lParam the record, valid only during the call.
bool SendResultRecord(HWND window, const ResultInfo* record);
