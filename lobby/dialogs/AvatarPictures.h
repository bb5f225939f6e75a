// The head picture and the seated figure that the account dialogs show for a player.
#pragma once

// UI thread only. The pictures come from GetAvatarImage; a missing one is not drawn.

#include <memory>

#include "controls/OffscreenDC.h"
#include "platform/win/Rect.h"

// Head picture number's 96 x 96 picture, stretched to 64 x 64 with its top left at (x, y).
void DrawHeadPicture(CDC* dc, int number, int x, int y);
// The figure seated at the table, composed in the scene (made on first use and kept by the
// caller) and stretched smoothly into the rectangle; nothing without the table picture. A figure
// without a picture of its own is drawn as figure 0.
void DrawFigurePicture(CDC* dc, std::unique_ptr<COffscreenDC>& scene, int figure, const CRect& target);
