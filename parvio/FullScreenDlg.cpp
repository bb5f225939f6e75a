// The full-screen host of the table window and its hidden companion dialog.
#include "FullScreenDlg.h"

#include "platform/win/DC.h"
#include "platform/win/DialogTemplate.h"

namespace {

// Fills the client area black; TRUE: the background is done.
LRESULT EraseBlack(CWnd* wnd, WPARAM wParam)
{
    CRect client;
    wnd->GetClientRect(&client);
    reinterpret_cast<CDC*>(wParam)->FillSolidRect(&client, RGB(0, 0, 0));
    return TRUE;
}

}  // namespace

LRESULT CDlgFullScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return EraseBlack(this, wParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CDlgHideFullScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return EraseBlack(this, wParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

void RegisterFullScreenTemplate()
{
    DialogTemplate dialog;
    dialog.width = 372;
    dialog.height = 190;
    dialog.style = WS_POPUP;
    RegisterDialogTemplate(kFullScreenTemplate, dialog);
}
