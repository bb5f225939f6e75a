// The DC a WM_PAINT handler draws with: the window's back buffer.
#pragma once

// Stands in for BeginPaint/EndPaint. UI thread only, inside WM_PAINT.

#include "DC.h"

class CWnd;

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
};
