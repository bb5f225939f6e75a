// The rows of the sample game's player list as its table window draws them, to find in a shot of that window.
#pragma once

#include "tests/support/TestCanvas.h"

#include "platform/draw/DrawingHelpers.h"

#include <QImage>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace lobbyx {

// The widths of the list's columns after the status icon's, as the sample game's config.ini gives
// them (玩家, 欢乐豆, 局数), and the rows' ground.
inline constexpr int kListColumnWidths[] = {62, 56, 38};
inline constexpr COLORREF kListRowColour = RGB(125, 125, 125);

// The texts of a row from its first column on (GBK), each in its column as the list draws it (its
// font, black, left-aligned on the rows' grey, ending in "..." short of the cell's edge when too
// long), cut to the lines of pixels the texts take.
inline QImage ExpectedListRow(std::initializer_list<std::string> texts)
{
    const int height = 24;
    int width = 0;
    for (size_t i = 0; i < texts.size() && i < std::size(kListColumnWidths); ++i)
        width += kListColumnWidths[i];
    Canvas canvas(width, height, kListRowColour);
    CFont font;
    font.CreateFont(12, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0x30 /* FF_MODERN */, "宋体");
    int left = 0, column = 0;
    for (const std::string& text : texts) {
        if (column == static_cast<int>(std::size(kListColumnWidths)))
            break;
        const CRect cell(left, 0, left + kListColumnWidths[column], height);
        const CRect textRect(cell.left, cell.top, cell.right - 2, cell.bottom);  // 2 pixels short of the edge
        DrawTextTransparent(&canvas.dc, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, text.c_str(),
                            RGB(0, 0, 0), &font);
        left = cell.right;
        ++column;
    }
    const QImage row = canvas.dc.GetImage()->copy();
    const QRgb ground = qRgb(GetRValue(kListRowColour), GetGValue(kListRowColour), GetBValue(kListRowColour));
    int top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((row.pixel(x, y) & 0xFFFFFF) != (ground & 0xFFFFFF)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < top ? QImage() : row.copy(0, top, width, bottom - top + 1);
}

// True when the shot holds the row somewhere, pixel for pixel.
inline bool ListShowsRow(const QImage& shot, const QImage& row)
{
    if (row.isNull())
        return false;
    const auto matchesAt = [&](int left, int top) {
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x)
                if ((shot.pixel(left + x, top + y) & 0xFFFFFF) != (row.pixel(x, y) & 0xFFFFFF))
                    return false;
        return true;
    };
    for (int top = 0; top + row.height() <= shot.height(); ++top)
        for (int left = 0; left + row.width() <= shot.width(); ++left)
            if (matchesAt(left, top))
                return true;
    return false;
}

}  // namespace lobbyx
