// The VIP or non-VIP badge of the signed-in player.
#include "IdentityCtrl.h"

#include "ResourceFolder.h"

#include "foundation/util/LocalPlayer.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/PaintDC.h"
#include "platform/win/WindowHost.h"

// Shows one of two badge images in a see-through child window. Create picks the badge from the
// local player's record and loads it before making the window, because the window takes its size
// from the image. SetIdentity later swaps only the image, and WM_PAINT blends whatever m_badge
// then holds.
CIdentityCtrl::CIdentityCtrl() = default;

CIdentityCtrl::~CIdentityCtrl()
{
    DestroyWindow();
}

bool CIdentityCtrl::LoadBadge(bool vip)
{
    // The old image is dropped before the new one loads, so a failed load does not bring it back;
    // the size fields then keep their values.
    m_badge = std::make_unique<CImage>();
    const std::string path = ResourceFolder() + (vip ? "Identity/vip.png" : "Identity/novip.png");
    if (!LoadImageFile(m_badge.get(), path.c_str(), true))
        return false;
    m_width = m_badge->GetWidth();
    m_height = m_badge->GetHeight();
    return true;
}

BOOL CIdentityCtrl::Create(CWnd* parent)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    // Zero days left still counts: identity 2 with 0 days gets the VIP badge, with -1 the other.
    const bool vip = self.base.identity >= 2 && self.base.memberleftdays >= 0;
    if (!LoadBadge(vip))
        return FALSE;
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, m_width, m_height), parent, 0))
        return FALSE;
    // Only the badge is drawn: around its rounded corners the parent shows.
    if (CWindowHost* host = CWindowHost::FromHwnd(m_hWnd))
        host->SetSeeThrough(true);
    return TRUE;
}

void CIdentityCtrl::SetIdentity(int identity)
{
    LoadBadge(identity >= 2);
}

LRESULT CIdentityCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return TRUE;  // nothing under the badge but the parent
    if (message == WM_PAINT) {
        CPaintDC dc(this);
        if (m_badge && !m_badge->IsNull())
            m_badge->AlphaBlend(&dc, 0, 0);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
