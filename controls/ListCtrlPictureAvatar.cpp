// The avatar picker of 68-pixel cells, each showing one avatar picture.
#include "ListCtrlPictureAvatar.h"

#include "platform/draw/AvatarMap.h"
#include "platform/win/Bitmap.h"

namespace {
// COLORREF keeps red in the low byte, so 0xFE8800 is red 0x00, green 0x88, blue 0xFE: a blue.
constexpr COLORREF kCurrentFrame = 0xFE8800;
constexpr COLORREF kFrame = 0xCCCDCB;
}  // namespace

// Draws just the frame lines, so the caller fills the cell first.
void DrawAvatarCellFrame(CDC* dc, const CRect& cell, bool current)
{
    if (current) {
        CBrush brush(kCurrentFrame);
        dc->FrameRect(&cell, &brush);
        // The second frame sits one pixel further in, giving the current cell a border two pixels
        // thick.
        CRect inner = cell;
        inner.DeflateRect(1, 1);
        dc->FrameRect(&inner, &brush);
    } else {
        CBrush brush(kFrame);
        dc->FrameRect(&cell, &brush);
    }
}

CListCtrlPictureAvatar::CListCtrlPictureAvatar()
{
    m_cellWidth = 68;
    m_cellHeight = 68;
}

void CListCtrlPictureAvatar::DrawCell(CDC* dc, int index)
{
    const CRect cell = GetCellRect(index);
    dc->FillRect(&cell, &m_backgroundBrush);
    DrawAvatarCellFrame(dc, cell, index == GetCurSel());
    CImage* avatar = GetAvatarImage(index);
    // Without a picture the cell keeps its background and frame.
    if (!avatar || avatar->IsNull())
        return;
    CDC source;
    source.CreateCompatibleDC(dc);
    HGDIOBJ old = source.SelectObject(static_cast<HGDIOBJ>(static_cast<HBITMAP>(*avatar)));
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    // The 96 x 96 source shrinks to 64 x 64, two pixels in from each edge (2 + 64 + 2 = 68), so it
    // clears even the double frame.
    dc->StretchBlt(cell.left + 2, cell.top + 2, 64, 64, &source, 0, 0, 96, 96, SRCCOPY);
    dc->SetStretchBltMode(oldMode);
    // The picture's bitmap must leave the local DC before that DC is destroyed.
    source.SelectObject(old);
}
