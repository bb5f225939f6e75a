// The page of the programs' browser: a Qt WebEngine view, in the module libhall_webengine.so.
#pragma once

// UI thread only. The page follows links only to http and https addresses (and the empty page);
// a page's request for a new window, made by a person's click, hands its address to the system's
// web browser (OpenWebAddress), one window at a time; a script's window of its own is refused. A
// page of the program folder makes no network request. Needs a real display (xcb); not for offscreen tests. Programs do
// not make it themselves: WebEngineBrowser.h loads the module and makes it (CreateWebEngineView) when a view is first
// given a page.

#include "BrowserView.h"

#include <QPointer>

class QWebEngineView;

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
