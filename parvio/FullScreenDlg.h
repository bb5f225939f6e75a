// The full-screen host of the table window and its hidden companion dialog.
#pragma once

#include "platform/win/Dialog.h"

// The empty pop-up template both are made from.
constexpr UINT kFullScreenTemplate = 135;

// UI thread only. A black pop-up the size of the screen without the task bar; the table window
// sits on it while it is in full screen.
class CDlgFullScreen : public CDialog {
public:
    CDlgFullScreen() : CDialog(kFullScreenTemplate) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// UI thread only. Made hidden with the host and never shown: OK does nothing, Cancel hides it.
class CDlgHideFullScreen : public CDialog {
public:
    CDlgHideFullScreen() : CDialog(kFullScreenTemplate) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override { ShowWindow(SW_HIDE); }
};

// Registers template 135: an empty pop-up of 186 x 95 dialog units (as pixels, doubled).
void RegisterFullScreenTemplate();
