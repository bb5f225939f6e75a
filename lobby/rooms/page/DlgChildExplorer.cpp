// The home page of the room page: an embedded web page.
#include "DlgChildExplorer.h"

#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"

CDlgChildExplorer::CDlgChildExplorer() : CDialog(IDD, nullptr)
{
    DialogTemplate page;
    page.style = WS_CHILD;
    RegisterDialogTemplate(IDD, page);
}

LRESULT CDlgChildExplorer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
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

void CDlgChildExplorer::Navigate(const char* address)
{
    m_address = address ? address : "";
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

// The web page's place until the browser control is embedded: the address on a white face.
void CDlgChildExplorer::OnPaint()
{
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    dc.FillSolidRect(&area, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0x60, 0x60, 0x60));
    CRect line(16, 16, area.right - 16, 40);
    dc.DrawText(m_address, &line, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}
