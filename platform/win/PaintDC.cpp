// The DC a WM_PAINT handler draws with: the window's back buffer.
#include "PaintDC.h"

#include "Wnd.h"
#include "WindowHost.h"

CPaintDC::CPaintDC(CWnd* wnd)
{
    auto* host = wnd ? dynamic_cast<CWindowHost*>(wnd->GetWidget()) : nullptr;
    if (!host)
        return;
    AttachImage(&host->Buffer());
    const QRect update = host->UpdateRect();
    m_ps.rcPaint = RECT{update.left(), update.top(), update.right() + 1, update.bottom() + 1};
}
