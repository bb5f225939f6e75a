// The avatar picker of 134-pixel cells, each showing an avatar's figure sitting at a table.
#pragma once

// UI thread only. Cell i shows figure 10000 + i between the chairs (524) at the table (523),
// all from GetAvatarImage.

#include "ListCtrlEx.h"

#include "platform/win/Image.h"

class CListCtrlTableAvatar : public CListCtrlEx {
public:
    CListCtrlTableAvatar();
    ~CListCtrlTableAvatar() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawCell(CDC* dc, int index) override;

private:
    std::unique_ptr<COffscreenDC> m_scene;  // 210 x 218, made on first use
};
