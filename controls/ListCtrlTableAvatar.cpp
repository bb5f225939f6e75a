// The avatar picker of 134-pixel cells, each showing an avatar's figure sitting at a table.
#include "ListCtrlTableAvatar.h"

#include "ListCtrlPictureAvatar.h"

#include "platform/draw/AvatarMap.h"

namespace {
constexpr COLORREF kCellBackground = 0x9F7251;
constexpr int kSceneWidth = 210, kSceneHeight = 218;
constexpr int kTable = 523, kChairs = 524, kFigures = 10000;

struct Piece {
    int sx, sy, width, height, x, y;
};
// Back chairs, back figure halves, (table), front figure halves, front chairs: in drawing order.
constexpr Piece kChairsBehind[] = {{65, 0, 65, 96, 20, 41}, {195, 0, 65, 96, 124, 41}};
constexpr Piece kFiguresBehind[] = {{152, 0, 76, 146, 28, 2}, {456, 0, 76, 146, 108, 2}};
constexpr Piece kFiguresFront[] = {{0, 0, 76, 146, 35, 55}, {608, 0, 76, 146, 101, 55}};
constexpr Piece kChairsFront[] = {{390, 0, 65, 96, 20, 115}, {455, 0, 65, 96, 124, 115}};

template <size_t N>
void Blend(CDC* dc, CImage* image, const Piece (&pieces)[N])
{
    if (!image || image->IsNull())
        return;
    for (const Piece& p : pieces)
        image->AlphaBlend(dc, p.x, p.y, p.width, p.height, p.sx, p.sy, p.width, p.height);
}
}  // namespace

CListCtrlTableAvatar::CListCtrlTableAvatar()
{
    m_cellWidth = 134;
    m_cellHeight = 134;
}

CListCtrlTableAvatar::~CListCtrlTableAvatar()
{
    DestroyWindow();
}

void CListCtrlTableAvatar::DrawCell(CDC* dc, int index)
{
    const CRect cell = GetCellRect(index);
    dc->FillSolidRect(&cell, kCellBackground);
    DrawAvatarCellFrame(dc, cell, index == GetCurSel());
    CImage* table = GetAvatarImage(kTable);
    if (!table || table->IsNull())
        return;
    if (!m_scene)
        m_scene = std::make_unique<COffscreenDC>(dc, kSceneWidth, kSceneHeight);
    DrawScene(index, table);
    const int oldMode = dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(cell.left + 2, cell.top + 2, 130, 130, m_scene.get(), 0, 0, kSceneWidth,
                   kSceneHeight, SRCCOPY);
    dc->SetStretchBltMode(oldMode);
}

// The scene starts white for every cell, so one avatar never shows through another's.
void CListCtrlTableAvatar::DrawScene(int index, CImage* table)
{
    CDC* scene = m_scene.get();
    scene->FillSolidRect(0, 0, kSceneWidth, kSceneHeight, RGB(255, 255, 255));
    CImage* chairs = GetAvatarImage(kChairs);
    CImage* figure = GetAvatarImage(index + kFigures);
    Blend(scene, chairs, kChairsBehind);
    Blend(scene, figure, kFiguresBehind);
    table->AlphaBlend(scene, 26, 72);
    Blend(scene, figure, kFiguresFront);
    Blend(scene, chairs, kChairsFront);
}

LRESULT CListCtrlTableAvatar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        m_scene.reset();
    return CListCtrlEx::WindowProc(message, wParam, lParam);
}
