// The browser backend of the programs: a Qt WebEngine page.
#pragma once

// UI thread only. The page follows links only to http and https addresses (and the empty page);
// a page's request for a new window hands its address to the system's web browser
// (OpenWebAddress). Needs a real display (xcb); not for offscreen tests.

#include "BrowserView.h"

#include <QPointer>

class QWebEngineView;

// Makes CreateBrowserView give WebEngine views from now on. Call it before the application
// object is made (it sets the shared GL contexts WebEngine needs and, for a program run as root,
// turns off Chromium's sandbox, which refuses to run as root).
void UseWebEngineBrowser();

class CBrowserViewWebEngine : public IBrowserView {
public:
    explicit CBrowserViewWebEngine(QWidget* parent);
    ~CBrowserViewWebEngine() override;

    bool Navigate(const std::string& address) override;
    std::string Address() const override { return m_address; }
    void SetSink(IBrowserSink* sink) override { m_sink = sink; }
    QWidget* Widget() override;

private:
    class CPage;

    QPointer<QWebEngineView> m_view;  // gone when its parent deleted it first
    std::string m_address;
    IBrowserSink* m_sink = nullptr;
};
