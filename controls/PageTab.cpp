// The background of one tab, cut from a tab picture of two 12-pixel tab images.
#include "PageTab.h"

#include "platform/draw/DrawingHelpers.h"

void DrawPageTab(CDC* dc, HBITMAP picture, const RECT& tab, bool selected)
{
    constexpr COLORREF kKey = RGB(255, 0, 255);
    const int s = selected ? 0 : 12;
    const int height = tab.bottom - tab.top;
    DrawTransparentBitmap(dc, picture, tab.left, tab.top, 5, height, s, 0, kKey);
    const int strips = (tab.right - tab.left - 10) / 2 + 2;
    if ((tab.right - tab.left - 10) / 2 + 1 >= 0)
        for (int i = 0; i < strips; ++i)
            DrawTransparentBitmap(dc, picture, tab.left + 3 + 2 * i, tab.top, 2, height, s + 5, 0, kKey);
    DrawTransparentBitmap(dc, picture, tab.right - 5, tab.top, 5, height, s + 7, 0, kKey);
}
