// The updater's about box: the program icon, its name and version.
#pragma once

#include "platform/win/Dialog.h"
#include "platform/win/WinDefs.h"

constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDR_MAINFRAME = 128;  // the program icon

// Shown modally by the main dialog's system menu. UI thread only.
class CAboutDlg : public CDialog {
public:
    enum { IDD = IDD_ABOUTBOX, IDC_ICON = 1000, IDC_VERSION = 1001, IDC_LINE = 1002 };

    // icon: the program icon, shown in the box; the caller keeps it.
    CAboutDlg(HICON icon, CWnd* parent);

    BOOL OnInitDialog() override;

private:
    HICON m_icon;
};
