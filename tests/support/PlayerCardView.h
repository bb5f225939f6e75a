// The bean line of the lobby's own player card as the card draws it, to find in a shot of the main window.
#pragma once

#include "tests/support/TestCanvas.h"

#include "foundation/util/TextConv.h"
#include "platform/draw/DrawingHelpers.h"

#include <QImage>
#include <QRect>

#include <cstdio>
#include <string>

namespace lobbyx {

inline const QRect kPlayerCard(4, 103, 364, 101);  // where the main window puts its player card
inline const CRect kCardBeanRect(107, 39, 228, 55);

// The card's bean line for the count: the line's text in the card's value font (9 points "宋体",
// weight 100) over the card's background, from the program folder's picture.
inline QImage ExpectedCardBeans(const std::string& programFolder, int32_t beans)
{
    Canvas canvas(kPlayerCard.width(), kPlayerCard.height(), RGB(255, 255, 255));
    CImage background;
    // The folder is in the file system's form; the picture reader takes a path of the program's.
    LoadImageFile(&background, (Utf8ToAnsi(programFolder) + "resource/plaerinfo.png").c_str(), true);
    background.AlphaBlend(&canvas.dc, 0, 0);
    CFont font;
    font.CreateFont(-12, 0, 0, 0, 100, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    char text[64];
    std::snprintf(text, sizeof text, "欢乐豆：%d", beans);
    DrawTextTransparent(&canvas.dc, kCardBeanRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, text,
                        RGB(53, 45, 43), &font);
    return canvas.dc.GetImage()->copy();
}

// True when the shot of the main window shows the expected bean line on its card.
inline bool CardShowsBeans(const QImage& mainShot, const QImage& expected)
{
    if (mainShot.width() < kPlayerCard.right() || mainShot.height() < kPlayerCard.bottom())
        return false;
    const QImage card = mainShot.copy(kPlayerCard);
    for (int y = kCardBeanRect.top; y < kCardBeanRect.bottom; ++y)
        for (int x = kCardBeanRect.left; x < kCardBeanRect.right; ++x)
            if ((card.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

}  // namespace lobbyx
