// A plain main window that loads the UI packages, standing in until the lobby's own main window exists.
#pragma once

#include "platform/win/Dialog.h"

// UI thread only. Its start loads the UI packages and ends the dialog when they do not load.
class CStandInMainDlg : public CDialog {
public:
    enum { IDD = 102 };

    CStandInMainDlg();
    BOOL OnInitDialog() override;
};
