// A lobby figure seated at the table between its chairs: the 210 x 218 scene the avatar pictures make.
#include "FigureScene.h"

#include "platform/draw/AvatarMap.h"

namespace {

struct Piece {
    int sx, sy, width, height, x, y;
};
// Back chairs, back figure halves, (table), front figure halves, front chairs: in drawing order.
constexpr Piece kChairsBehind[] = {{65, 0, 65, 96, 20, 41}, {195, 0, 65, 96, 124, 41}};
constexpr Piece kFiguresBehind[] = {{152, 0, 76, 146, 28, 2}, {456, 0, 76, 146, 108, 2}};
constexpr Piece kFiguresFront[] = {{0, 0, 76, 146, 35, 55}, {608, 0, 76, 146, 101, 55}};
constexpr Piece kChairsFront[] = {{390, 0, 65, 96, 20, 115}, {455, 0, 65, 96, 124, 115}};

template <size_t N> void Blend(CDC* dc, CImage* image, const Piece (&pieces)[N])
{
    if (!image || image->IsNull())
        return;
    for (const Piece& p : pieces)
        image->AlphaBlend(dc, p.x, p.y, p.width, p.height, p.sx, p.sy, p.width, p.height);
}

}  // namespace

void DrawFigureScene(CDC* scene, CImage* figure, CImage* table)
{
    scene->FillSolidRect(0, 0, kFigureSceneWidth, kFigureSceneHeight, RGB(255, 255, 255));
    CImage* chairs = GetAvatarImage(kFigureChairs);
    Blend(scene, chairs, kChairsBehind);
    Blend(scene, figure, kFiguresBehind);
    if (table && !table->IsNull())
        table->AlphaBlend(scene, 26, 72);
    Blend(scene, figure, kFiguresFront);
    Blend(scene, chairs, kChairsFront);
}
