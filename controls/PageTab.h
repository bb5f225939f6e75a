// The background of one tab, cut from a tab picture of two 12-pixel tab images.
#pragma once

#include "platform/win/GdiHandles.h"
#include "platform/win/Rect.h"

class CDC;

// The selected tab image starts at x 0 of the picture, the other at x 12; 0xFF00FF is left out.
// Left cap 5 pixels, 2-pixel middle strips from x 5, right cap 5 pixels from x 7, every piece
// as high as the tab.
void DrawPageTab(CDC* dc, HBITMAP picture, const RECT& tab, bool selected);
