// The base of the layer's own control window procedures (header, list view, tooltip, rich edit).
#pragma once

#include "Wnd.h"

// A system window procedure: it owns its control's data in a derived DefWindowProc and ends with
// its window. It does no reflection: the class-library object that subclasses it reflects.
class CSystemWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return DefWindowProc(message, wParam, lParam);
    }

protected:
    void PostNcDestroy() override { delete this; }
};
