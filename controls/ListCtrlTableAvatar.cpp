// The avatar picker of 134-pixel cells, each showing an avatar's figure sitting at a table.
#include "ListCtrlTableAvatar.h"

#include "FigureScene.h"
#include "ListCtrlPictureAvatar.h"

#include "platform/draw/AvatarMap.h"

namespace {
constexpr COLORREF kCellBackground = 0x9F7251;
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
    CImage* table = GetAvatarImage(kFigureTable);
    if (!table || table->IsNull())
        return;
    if (!m_scene)
        m_scene = std::make_unique<COffscreenDC>(dc, kFigureSceneWidth, kFigureSceneHeight);
    // The scene starts white for every cell, so one avatar never shows through another's.
    DrawFigureScene(m_scene.get(), GetAvatarImage(index + kFigureBase), table);
    const int oldMode = dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(cell.left + 2, cell.top + 2, 130, 130, m_scene.get(), 0, 0, kFigureSceneWidth, kFigureSceneHeight,
                   SRCCOPY);
    dc->SetStretchBltMode(oldMode);
}

LRESULT CListCtrlTableAvatar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        m_scene.reset();
    return CListCtrlEx::WindowProc(message, wParam, lParam);
}
