// The game client's own drawing and text helpers (its random numbers: platform/sound/Random.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/GdiHandles.h"
#include "platform/win/WinDefs.h"

class CDC;

// Copies the cx x cy part of the bitmap at (srcX, srcY) to (x, y) with the raster operation.
// UI thread (the thread of the target DC).
void DrawBitmapPart(CDC* target, int x, int y, int cx, int cy, HBITMAP bitmap, int srcX, int srcY, DWORD rop);
// Draws the srcCx x srcCy part of the source at (srcX, srcY) into the cx x cy rectangle at (x, y),
// stretched when the sizes differ, leaving out every pixel of the transparent colour; 0 takes the
// colour of the source's pixel at (0, 0). UI thread.
void DrawTransparentStretch(CDC* target, int x, int y, int cx, int cy, CDC* source, int srcX, int srcY, int srcCx,
                            int srcCy, COLORREF transparent);

// Cuts the text at every separator; empty pieces count, an empty text gives none. The vector is
// emptied first. Returns the number of pieces.
int SplitByChar(const std::string& text, char separator, std::vector<std::string>* pieces);

// The font of a configuration text "face,size,bold[,underline[,italic]]"; null for fewer than
// three pieces. The caller owns the font.
HFONT CreateFontFromSpec(const std::string& spec);
