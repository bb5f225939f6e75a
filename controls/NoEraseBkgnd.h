// The WM_ERASEBKGND answer of windows that paint their whole background themselves.
#pragma once

#include "platform/win/WinDefs.h"

class CDC;

// Erases nothing and returns TRUE.
BOOL NoEraseBkgnd(CDC* dc);
