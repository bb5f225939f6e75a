// The avatar picker of 68-pixel cells, each showing one avatar picture.
#pragma once

// UI thread only. Cell i shows avatar number i (GetAvatarImage).

#include "ListCtrlEx.h"

class CListCtrlPictureAvatar : public CListCtrlEx {
public:
    CListCtrlPictureAvatar();

protected:
    void DrawCell(CDC* dc, int index) override;
};

// The cell's background and frame: two frames of the selection colour for the current cell,
// else one grey frame.
void DrawAvatarCellFrame(CDC* dc, const CRect& cell, bool current);
