// The browser backend for tests: a blank widget that records the addresses it is sent to.
#pragma once

// UI thread only. Loads nothing and reports no events; counts the mouse presses that reach it
// (what a page would get).

#include "BrowserView.h"

#include <QPointer>
#include <string>
#include <vector>

class CBrowserViewNull : public IBrowserView {
public:
    explicit CBrowserViewNull(QWidget* parent);
    ~CBrowserViewNull() override;

    bool Navigate(const std::string& address) override;
    std::string Address() const override { return m_address; }
    void SetSink(IBrowserSink* sink) override { m_sink = sink; }
    QWidget* Widget() override;

    // The addresses this view accepted, in order.
    const std::vector<std::string>& Addresses() const { return m_addresses; }
    // Mouse presses and double clicks that reached the page.
    int MousePresses() const;
    IBrowserSink* Sink() const { return m_sink; }

    // Every address any null view accepted since the last ClearVisited, in order (for tests that
    // reach a view only through the window holding it).
    static const std::vector<std::string>& Visited();
    static void ClearVisited();

private:
    class CPageWidget;

    QPointer<QWidget> m_widget;  // gone when its parent deleted it first
    CPageWidget* m_page = nullptr;
    std::string m_address;
    std::vector<std::string> m_addresses;
    IBrowserSink* m_sink = nullptr;
};
