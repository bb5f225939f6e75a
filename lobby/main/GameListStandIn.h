// The game-list panel's place in the main window, until the panel itself exists.
#pragma once

// UI thread only. A plain child page of the panel's template with a white face; it holds no
// entries.

#include "platform/win/Dialog.h"

class CGameListStandIn : public CDialog {
public:
    enum { IDD = 171 };

    CGameListStandIn();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
