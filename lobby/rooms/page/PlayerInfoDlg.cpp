// The own player card of the main window: the signed-in player under the logo.
#include "PlayerInfoDlg.h"

#include "foundation/util/LocalPlayer.h"
#include "lobby/main/MainDialog.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"

CPlayerInfoDlg::CPlayerInfoDlg() : CDialog(IDD, nullptr)
{
    DialogTemplate card;
    card.width = 364;
    card.height = 101;
    card.style = WS_CHILD;
    RegisterDialogTemplate(IDD, card);
}

LRESULT CPlayerInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_LBUTTONDOWN:
        if (m_avatarRect.PtInRect(CPoint(lParam)) && m_commandSink)
            m_commandSink->OnButtonClick(kAvatarCommand);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            return 0;
        break;
    case DialogMessage::kRefreshValues:
        RefreshValues();
        return 1;
    case DialogMessage::kToggleMachineLock:
        return ToggleMachineLock(static_cast<int>(wParam)) ? 1 : 0;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CPlayerInfoDlg::SetBackground(const char* path)
{
    m_bkImage.Destroy();
    LoadImageFile(&m_bkImage, path, true);
}

void CPlayerInfoDlg::RefreshValues()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

bool CPlayerInfoDlg::ToggleMachineLock(int keep)
{
    if (keep != 0)
        return true;
    m_machineLock = !m_machineLock;
    return false;
}

void CPlayerInfoDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    dc.FillSolidRect(&area, RGB(0xFF, 0xF7, 0xE8));
    if (!m_bkImage.IsNull())
        m_bkImage.AlphaBlend(&dc, 0, 0);
    dc.FillSolidRect(&m_avatarRect, RGB(0xD8, 0xE6, 0xF5));
    const RoomPlayer self = g_localPlayer.GetSelf();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CRect name(88, 14, area.right - 8, 32);
    dc.DrawText(self.base.nickname, -1, &name, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}
