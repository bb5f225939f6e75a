// A child dialog that is a panel of a window: drawn off screen and shown in one piece, with its tooltip.
#include "PanelDialog.h"

#include "platform/win/ClientDC.h"
#include "platform/win/PaintDC.h"

CPanelDialog::CPanelDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

BOOL CPanelDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetClientRect(&m_clientRect);
    CClientDC dc(this);
    m_offscreen.Create(&dc, m_clientRect.Width(), m_clientRect.Height());
    m_hasOffscreen = true;
    return TRUE;
}

LRESULT CPanelDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE:
        GetClientRect(&m_clientRect);
        if (m_hasOffscreen) {
            CClientDC dc(this);
            m_offscreen.Create(&dc, m_clientRect.Width(), m_clientRect.Height());
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            return 0;
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CPanelDialog::PreTranslateMessage(MSG* msg)
{
    if (m_tooltip.GetSafeHwnd())
        m_tooltip.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
}

void CPanelDialog::OnPaint()
{
    CPaintDC dc(this);
    if (!m_hasOffscreen)
        return;
    DrawPanel(&m_offscreen);
    dc.BitBlt(0, 0, m_clientRect.Width(), m_clientRect.Height(), &m_offscreen, 0, 0, SRCCOPY);
}
