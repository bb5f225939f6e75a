// The home page of the room page: an embedded web page.
#pragma once

// UI thread only. The page's browser fills the dialog.

#include <string>

#include "controls/Explorer.h"
#include "platform/win/Dialog.h"

class CDlgChildExplorer : public CDialog {
public:
    enum { IDD = 143 };
    static constexpr UINT kBrowserId = 1001;

    CDlgChildExplorer();

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Opens the address in the page (http and https only).
    void Navigate(const char* address);
    const std::string& GetAddress() const { return m_address; }
    CExplorer& GetBrowser() { return m_browser; }

private:
    std::string m_address;
    CExplorer m_browser;
};
