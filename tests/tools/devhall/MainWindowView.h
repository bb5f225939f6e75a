// What the lobby tests read off a main window: the card's coin line and picture, and a room's strip buttons.
#pragma once

#include "foundation/util/TextConv.h"
#include "platform/draw/DrawingHelpers.h"
#include "tests/fixtures/PlayerCardView.h"
#include "tests/fixtures/TestCanvas.h"

#include <QImage>

#include <cstdio>
#include <string>

namespace lobbyx {

// The coin line and the picture of the card (kPlayerCard) in the main window.
inline const CRect kCardCoinRect(237, 39, 358, 55);
inline const QRect kCardAvatar(11, 11, 64, 64);

// The card's coin line for the count.
inline QImage ExpectedCardCoins(const std::string& programFolder, int32_t coins)
{
    char text[64];
    std::snprintf(text, sizeof text, "金  币：%d", coins);
    return ExpectedCardLine(programFolder, kCardCoinRect, text);
}

// True when the shot of the main window shows the expected coin line on its card.
inline bool CardShowsCoins(const QImage& mainShot, const QImage& expected)
{
    return CardShowsLine(mainShot, expected, kCardCoinRect);
}

// The card's picture in a shot of the main window.
inline QImage CardAvatar(const QImage& mainShot)
{
    return mainShot.copy(kPlayerCard).copy(kCardAvatar);
}

// The middle of a strip button (four cells side by side) as the shot shows it in any of its cells;
// (-1, -1) when it shows none.
inline QPoint FindStripButton(const QImage& shot, const QImage& strip)
{
    const int width = strip.width() / 4, height = strip.height();
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    for (int cell = 0; cell < 4; ++cell) {
        const QImage face = strip.copy(cell * width, 0, width, height).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y + height <= screen.height(); ++y)
            for (int x = 0; x + width <= screen.width(); ++x) {
                bool same = true;
                for (int fy = 0; fy < height && same; ++fy)
                    for (int fx = 0; fx < width && same; ++fx)
                        same = screen.pixel(x + fx, y + fy) == face.pixel(fx, fy);
                if (same)
                    return {x + width / 2, y + height / 2};
            }
    }
    return {-1, -1};
}

}  // namespace lobbyx
