// The web browser control: one embeddable page view behind a small interface, and the backend choice.
#pragma once

// Used on the UI thread only. Two backends stand side by side: Qt WebEngine for the programs
// (WebEngineBrowser.h, UseWebEngineBrowser) and a null one that records addresses, the
// default, for tests (BrowserViewNull.h). Only http and https addresses and pages of the program
// folder are ever loaded: any other address is refused with a log line (WebAddress.h).

#include <functional>
#include <memory>
#include <string>

class QWidget;

// What the page tells its owner. Texts are GBK.
class IBrowserSink {
public:
    virtual ~IBrowserSink() = default;
    // The page's title changed (an empty page has an empty title).
    virtual void OnTitleChanged(const std::string& title) = 0;
    // A load ended, with or without success.
    virtual void OnLoadFinished(const std::string& address, bool ok) = 0;
};

class IBrowserView {
public:
    virtual ~IBrowserView() = default;

    // Opens the address in the page: a well-formed http or https address, or a page of the program
    // folder named by its relative path (ProgramPageAddress). "" shows an empty page; anything else
    // is refused (false, a warning in the log) and the page stays as it was.
    virtual bool Navigate(const std::string& address) = 0;
    // The last address the view accepted ("" at first).
    virtual std::string Address() const = 0;
    virtual void SetSink(IBrowserSink* sink) = 0;
    // The widget to embed; the owner places and sizes it (it is made without a parent when the
    // view was made without one).
    virtual QWidget* Widget() = 0;
};

// A view of the chosen backend (the null one unless a program chose another), its widget a child
// of parent when given.
std::unique_ptr<IBrowserView> CreateBrowserView(QWidget* parent);

// Chooses the backend every later CreateBrowserView uses; an empty factory restores the null one.
using BrowserViewFactory = std::function<std::unique_ptr<IBrowserView>(QWidget* parent)>;
void SetBrowserViewFactory(BrowserViewFactory factory);
