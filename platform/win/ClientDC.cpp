// A DC on a window's client area outside WM_PAINT: draws into the back buffer and shows it.
#include "ClientDC.h"

#include "Wnd.h"
#include "WindowHost.h"

CClientDC::CClientDC(CWnd* wnd)
{
    m_host = wnd ? dynamic_cast<CWindowHost*>(wnd->GetWidget()) : nullptr;
    if (!m_host)
        return;
    AttachImage(&m_host->Buffer());
}

CClientDC::~CClientDC()
{
    if (m_host)
        m_host->update();
}
