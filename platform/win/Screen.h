// Screen facts: size, logical resolution, work area and the system metrics the windows use.
#pragma once

// Stands in for the system's metric and parameter queries. UI thread only, once the
// application object exists.

#include "Rect.h"
#include "WinDefs.h"

int GetScreenWidth();
int GetScreenHeight();
int GetScreenLogicalDpi();
// The desktop minus the panels; tests may replace it (null restores the real one).
CRect GetWorkArea();
// The work area of the screen showing the point (the primary screen's when none does).
CRect GetWorkAreaAt(POINT point);
void SetWorkAreaOverride(const RECT* area);
int GetSystemMetrics(int index);
// Only SPI_GETWORKAREA (into a RECT) is answered.
BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT flags);
