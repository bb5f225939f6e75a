// The game-list panel's place in the main window, until the panel itself exists.
#include "GameListStandIn.h"

#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"

// The constructor registers a bare child template under IDD, and WindowProc paints the client area
// white, leaving other messages to CDialog.
CGameListStandIn::CGameListStandIn() : CDialog(IDD, nullptr)
{
    DialogTemplate panel;
    panel.style = WS_CHILD;
    RegisterDialogTemplate(IDD, panel);
}

LRESULT CGameListStandIn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Claims the erase as done, so no background flashes before WM_PAINT fills the whole area.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT: {
        CPaintDC dc(this);
        CRect area;
        GetClientRect(&area);
        dc.FillSolidRect(&area, RGB(255, 255, 255));
        return 0;
    }
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}
