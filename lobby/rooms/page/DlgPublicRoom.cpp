// One room window of the room page: the room's entry, its links and its game client.
#include "DlgPublicRoom.h"

#include "foundation/base/Log.h"
#include "lobby/rooms/MatchItem.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"

CDlgPublicRoom::CDlgPublicRoom() : CDialog(IDD, nullptr)
{
    DialogTemplate room;
    room.style = WS_CHILD | WS_CLIPCHILDREN;
    RegisterDialogTemplate(IDD, room);
}

CDlgPublicRoom::~CDlgPublicRoom()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDlgPublicRoom::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_entry)
        SetWindowText(m_entry->info.name);
    return TRUE;
}

LRESULT CDlgPublicRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        OnPaint();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CDlgPublicRoom::SetGameServer(CParvio* client)
{
    if (client)
        m_gameClient = client;
}

int32_t CDlgPublicRoom::GetMatchId() const
{
    return m_entry ? m_entry->info.matchid : 0;
}

void CDlgPublicRoom::SitAtTable(int32_t table)
{
    LogFormat(LOG_DEBUG, "CDlgPublicRoom::SitAtTable matchid = %d table = %d", GetMatchId(), table);
}

void CDlgPublicRoom::OnPaint()
{
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    dc.FillSolidRect(&area, RGB(0xF4, 0xF8, 0xFF));
    if (!m_entry)
        return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0x1E, 0x3C, 0x64));
    CRect title(16, 16, area.right - 16, 40);
    dc.DrawText(m_entry->info.name, -1, &title, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}
