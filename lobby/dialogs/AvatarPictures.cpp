// The head picture and the seated figure that the account dialogs show for a player.
#include "AvatarPictures.h"

#include "controls/FigureScene.h"
#include "platform/draw/AvatarMap.h"

// Draws a player's pictures from the avatar images into the caller's device context. The head
// picture is blended straight in; the figure is composed off screen at a fixed size and then
// scaled, so the composition does not depend on the target's size.
void DrawHeadPicture(CDC* dc, int number, int x, int y)
{
    if (CImage* picture = GetAvatarImage(number); picture && !picture->IsNull())
        picture->AlphaBlend(dc, x, y, 64, 64, 0, 0, 96, 96);
}

void DrawFigurePicture(CDC* dc, std::unique_ptr<COffscreenDC>& scene, int figure, const CRect& target)
{
    CImage* table = GetAvatarImage(kFigureTable);
    if (!table || table->IsNull())
        return;
    if (!scene)
        scene = std::make_unique<COffscreenDC>(dc, kFigureSceneWidth, kFigureSceneHeight);
    CImage* picture = GetAvatarImage(kFigureBase + figure);
    if (!picture || picture->IsNull())
        picture = GetAvatarImage(kFigureBase);
    DrawFigureScene(scene.get(), picture, table);
    // The context is the caller's, so its stretch mode is put back after the copy.
    const int oldMode = dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), scene.get(), 0, 0, kFigureSceneWidth,
                   kFigureSceneHeight, SRCCOPY);
    dc->SetStretchBltMode(oldMode);
}
