// The window hosting a web page: the browser control of the window layer's dialogs and panels.
#pragma once

// UI thread only. How to use it:
//   m_browser.Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, this, 1001);
//   m_browser.Navigate("https://...");   // web addresses and program pages only (BrowserView.h); "" an empty page
// The page fills the window and follows its size. The page is the backend CreateBrowserView
// gives: the null one in tests, Qt WebEngine in programs that called UseWebEngineBrowser().
// A right double click inside the window never reaches the page.

#include "platform/browser/BrowserView.h"
#include "platform/win/Wnd.h"

#include <memory>

class CExplorer : public CWnd {
public:
    CExplorer();
    ~CExplorer() override;

    // The class name and the last argument are not used.
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;
    // False when the address was refused or there is no window yet.
    bool Navigate(const char* address);
    // Null before Create.
    IBrowserView* GetBrowser() const { return m_view.get(); }

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class CInputFilter;

    void FitPage();

    std::unique_ptr<IBrowserView> m_view;
    std::unique_ptr<CInputFilter> m_filter;
};
