// The DC a WM_PAINT handler draws with: the window's back buffer.
#pragma once

// Stands in for BeginPaint/EndPaint. UI thread only, inside WM_PAINT. The back buffer keeps what
// earlier paints drew: a window may bring only m_ps.rcPaint up to date (nothing clips to it).

#include "DC.h"

class CWnd;

// What BeginPaint reports: the part of the client area to paint.
struct PAINTSTRUCT {
    RECT rcPaint;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);

    PAINTSTRUCT m_ps{};
};
