// A child dialog that is a panel of a window: drawn off screen and shown in one piece, with its tooltip.
#include "PanelDialog.h"

#include "platform/win/PaintDC.h"

CPanelDialog::CPanelDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

BOOL CPanelDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetClientRect(&m_clientRect);
    m_initialised = true;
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
    // The window's own buffer is the off-screen image: it shows only once the paint is over.
    CPaintDC dc(this);
    if (m_initialised)
        DrawPanel(&dc);
}
