// The value formats of the game's configuration texts: sizes, rectangles, colours, alignments.
#pragma once

#include <string>

#include "platform/win/Rect.h"
#include "platform/win/Size.h"
#include "platform/win/GdiHandles.h"
#include "platform/win/WinDefs.h"

// Each parser takes its exact number of pieces and leaves the output alone otherwise.
// "w,h": two pieces.
bool ParseSize(const std::string& text, CSize* size);
// "x,y,w,h": four pieces; the rectangle spans x to x + w and y to y + h.
bool ParseRect(const std::string& text, CRect* rect);
// "r,g,b": three pieces.
bool ParseColour(const std::string& text, COLORREF* colour);
// "RIGHT" 18, "CENTER" 17, anything else 16: word-breaking text formats.
UINT ParseAlignment(const std::string& text);

// The bitmap file named relative to the skin folder; null for an empty name or one that names a
// folder. The caller owns the bitmap.
HBITMAP LoadSkinBitmap(const std::string& folder, const std::string& name);
