// The match sign-up page of the room page: the match it shows.
#include "DlgMatch.h"

#include <string>

#include "lobby/rooms/MatchItem.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"

// Shows one match as two lines of text on a plain ground. SetMatch stores the entry and asks for a
// redraw, and the next WM_PAINT draws the whole client area from it; with no entry only the ground
// is filled. The background erase is answered without drawing, because the paint covers it all.
CDlgMatch::CDlgMatch(CMatchClient* client) : CDialog(IDD, nullptr), m_client(client)
{
    DialogTemplate page;
    page.style = WS_CHILD;
    RegisterDialogTemplate(IDD, page);
}

LRESULT CDlgMatch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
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

void CDlgMatch::SetMatch(MatchItem* entry)
{
    m_entry = entry;
    // Holds a share only if the entry is already owned by a shared_ptr; otherwise m_share is empty
    // and the caller must keep the entry alive.
    m_share = entry ? entry->weak_from_this().lock() : nullptr;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CDlgMatch::OnPaint()
{
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    dc.FillSolidRect(&area, RGB(0xF4, 0xF8, 0xFF));
    if (!m_entry)
        return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0x1E, 0x3C, 0x64));
    CRect line(16, 16, area.right - 16, 40);
    dc.DrawText(m_entry->info.name, -1, &line, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    line.OffsetRect(0, 28);
    dc.DrawText(m_entry->info.tips, -1, &line, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}
