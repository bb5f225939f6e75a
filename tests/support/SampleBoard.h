// Where the sample game's board cells are in its table window, for tests that play it with the mouse.
#pragma once

#include <algorithm>
#include <utility>

namespace sampleboard {

// The centre of a cell (0-8, row by row) in the table window: the board fills the game area at
// (6, 32) of the 640 x 560 window (the sample frame's edges), left of the 180-pixel panel column,
// and lays itself out as the module does.
inline std::pair<int, int> CellInWindow(int cell)
{
    const int width = 640 - 6 - 6 - 180, height = 560 - 32 - 10, status = 40;
    const int side = std::max(30, std::min(width, height - status) - 40);
    const int size = side / 3;
    const int left = (width - size * 3) / 2, top = status + (height - status - size * 3) / 2;
    return {6 + left + (cell % 3) * size + size / 2, 32 + top + (cell / 3) * size + size / 2};
}

// The centre of the button at the right end of the board's status line, and its faces: resign
// while a round runs, the next round once it has ended.
inline std::pair<int, int> ButtonInWindow()
{
    const int width = 640 - 6 - 6 - 180;
    return {6 + width - 8 - 84 / 2, 32 + (8 + 36) / 2};
}
// The third face asks to confirm a resign the first press of the resign button asked for.
constexpr unsigned kResignFace = 0xB03A2E, kAgainFace = 0x2E8B57, kConfirmFace = 0x781C14;  // 0xRRGGBB
// A point of the button's face clear of its text, in the table window.
inline std::pair<int, int> ButtonFaceInWindow()
{
    const auto [x, y] = ButtonInWindow();
    return {x - 84 / 2 + 4, y};
}

}  // namespace sampleboard
