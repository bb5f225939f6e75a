// The child dialog that holds the advert panel's web page.
#pragma once

#include "controls/Explorer.h"
#include "platform/win/Dialog.h"

// The empty child template of the dialog.
constexpr UINT kExplorerTemplate = 136;

// UI thread only. Its one control is the browser (id 1002), made when the dialog initialises.
class CExplorerDlg : public CDialog {
public:
    static constexpr UINT kBrowserId = 1002;

    explicit CExplorerDlg(CWnd* parent = nullptr);
    ~CExplorerDlg() override;

    BOOL Create(CWnd* parent);
    BOOL OnInitDialog() override;
    // Fits the browser to the rectangle's size at (0, 0), shows it and opens the empty page.
    BOOL ShowBrowser(RECT rect);
    CExplorer& Browser() { return m_explorer; }

private:
    CExplorer m_explorer;
};
