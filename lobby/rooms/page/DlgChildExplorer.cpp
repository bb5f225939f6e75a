// The home page of the room page: an embedded web page.
#include "DlgChildExplorer.h"

#include "platform/win/DialogTemplate.h"

CDlgChildExplorer::CDlgChildExplorer() : CDialog(IDD, nullptr)
{
    DialogTemplate page;
    page.style = WS_CHILD;
    RegisterDialogTemplate(IDD, page);
}

BOOL CDlgChildExplorer::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect area;
    GetClientRect(&area);
    m_browser.Create(nullptr, "", WS_CHILD | WS_VISIBLE, area, this, kBrowserId);
    return TRUE;
}

// The browser covers the whole page: erasing the ground first would only flash under it.
LRESULT CDlgChildExplorer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return TRUE;
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE && m_browser.GetSafeHwnd())
        m_browser.MoveWindow(0, 0, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
    return result;
}

void CDlgChildExplorer::Navigate(const char* address)
{
    m_address = address ? address : "";
    m_browser.Navigate(m_address.c_str());
}
