// The DC a WM_PAINT handler draws with: the window's back buffer.
#include "PaintDC.h"

#include "Wnd.h"
#include "WindowHost.h"

CPaintDC::CPaintDC(CWnd* wnd)
{
    auto* host = wnd ? dynamic_cast<CWindowHost*>(wnd->GetWidget()) : nullptr;
    if (!host)
        return;
    if (host->m_buffer.size() != host->size()) {
        host->m_buffer = QImage(host->size(), QImage::Format_RGB32);
        host->m_buffer.fill(Qt::white);
    }
    AttachImage(&host->m_buffer);
}
