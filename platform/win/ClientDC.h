// A DC on a window's client area outside WM_PAINT: draws into the back buffer and shows it.
#pragma once

// Stands in for GetDC/ReleaseDC. UI thread only. What it draws shows at the next repaint; a
// later WM_PAINT may draw over it, as on Windows.

#include "DC.h"

class CWnd;
class CWindowHost;

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    CWindowHost* m_host = nullptr;
};
