// The system colours the controls paint with.
#include "SysColors.h"

// Looks a colour up in a table whose order is that of the COLOR_ constants, so an entry's place
// must not change: COLOR_INFOBK is 24 and gives the 25th entry, RGB(255, 255, 225). Indexes below
// 0 or above 30 give 0.
COLORREF GetSysColor(int index)
{
    static constexpr COLORREF kTable[] = {
        RGB(212, 208, 200), RGB(0, 78, 152),    RGB(0, 84, 227),    RGB(122, 150, 223), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(49, 106, 197),  RGB(255, 255, 255),
        RGB(236, 233, 216), RGB(172, 168, 153), RGB(172, 168, 153), RGB(0, 0, 0),       RGB(216, 228, 248),
        RGB(255, 255, 255), RGB(113, 111, 100), RGB(241, 239, 226), RGB(0, 0, 0),       RGB(255, 255, 225),
        RGB(181, 181, 181), RGB(0, 0, 128),     RGB(61, 149, 255),  RGB(157, 185, 235), RGB(49, 106, 197),
        RGB(236, 233, 216)};
    if (index < 0 || index >= static_cast<int>(sizeof(kTable) / sizeof(kTable[0])))
        return 0;
    return kTable[index];
}
