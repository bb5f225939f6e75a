// One tab of a tab strip, and the strip owner's call-back.
#pragma once

#include "platform/win/Image.h"
#include "platform/win/Rect.h"

#include <cstdint>
#include <memory>
#include <string>

struct PageItem {
    CRect rect;  // the tab in the strip, set each time the strip paints
    int32_t iconFrame = 0;  // frame n of the icon picture starts at x = n * frame width
    std::string title;  // GBK
    bool closable = false;  // the selected tab shows a close box
    int32_t value = 0;  // the owner's; the strip does not use it
    void* key = nullptr;  // the owner's object for the page (the lobby: the page's window)
    int32_t index = 0;  // the number of tabs minus one when the tab was added
    bool coversList = false;  // the owner's; the strip does not use it
    std::unique_ptr<CImage> icon;  // the tab's own icon (premultiplied), or null
};

// Called on the UI thread, from the strip's own calls and mouse messages.
class IPageCtrlSink {
public:
    virtual ~IPageCtrlSink() = default;
    // previous is null when no tab was selected before (or it was the tab just removed).
    virtual void OnPageChanged(PageItem* selected, PageItem* previous) = 0;
    // The main window agreed (WM_USER+145) that the tab's page may close; the strip only asks.
    virtual void OnPageClose(PageItem* page) = 0;
};
