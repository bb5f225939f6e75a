// The home page of the room page: an embedded web page.
#pragma once

// UI thread only.

#include <string>

#include "platform/win/Dialog.h"

class CDlgChildExplorer : public CDialog {
public:
    enum { IDD = 143 };

    CDlgChildExplorer();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Opens the address in the page.
    void Navigate(const char* address);
    const std::string& GetAddress() const { return m_address; }

private:
    void OnPaint();

    std::string m_address;
};
