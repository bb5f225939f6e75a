// The VIP or non-VIP badge of the signed-in player.
#pragma once

// UI thread only. Badges: the skin's "Identity/vip.png" and "Identity/novip.png".

#include "platform/win/Image.h"
#include "platform/win/Wnd.h"

#include <memory>

class CIdentityCtrl : public CWnd {
public:
    CIdentityCtrl();
    ~CIdentityCtrl() override;

    // The signed-in player's badge (non-VIP for an identity below 2 or a lapsed membership);
    // a visible child at (0, 0) of the badge's size. 0 (no window) when the badge did not load.
    BOOL Create(CWnd* parent);
    // The badge of the identity alone (membership days are not looked at); the window keeps its
    // size, and the new badge shows at the next paint.
    void SetIdentity(int identity);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool LoadBadge(bool vip);

    std::unique_ptr<CImage> m_badge;
    int m_width = 0;
    int m_height = 0;
};
