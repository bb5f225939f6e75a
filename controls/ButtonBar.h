// A row of four-state image buttons anchored to a corner of a parent window.
#pragma once

// UI thread only.

#include "ButtonClickSink.h"

#include "platform/win/GdiHandles.h"
#include "platform/win/Size.h"

class CWnd;

class IButtonBar {
public:
    // Destroys the buttons' windows and deletes the buttons (each with its bitmap).
    virtual ~IButtonBar() = default;
    // Takes the bitmap (a strip of normal, hovered, pressed and disabled cells). False without
    // a parent. A button already under the id is destroyed and replaced.
    virtual bool AddButton(int id, int order, HBITMAP image, bool show) = 0;
    virtual bool EnableButton(int id, BOOL enable) = 0;
    virtual bool ShowButton(int id, BOOL show) = 0;
    // In the parent's client coordinates; the button's size, (0, 0) for an unknown id.
    virtual SIZE MoveButton(int id, int x, int y) = 0;
    virtual SIZE SetButtonRect(int id, RECT rect) = 0;
    // Puts every button back at its anchored place (after the parent changed size).
    virtual void Relayout() = 0;
    // Buttons added afterwards report to the new sink; earlier ones keep theirs.
    virtual void SetSink(IButtonClickSink* sink) = 0;
};

// A bar without buttons, anchored left or right and top or bottom; null when out of memory.
IButtonBar* CreateButtonBar(IButtonClickSink* sink, CWnd* parent, int marginX, int marginY, int spacing, bool alignLeft,
                            bool alignTop);
// A bar with spacing 0 and one button of order 0 (the skinned dialogs' close box).
IButtonBar* CreateButtonBarWithButton(IButtonClickSink* sink, CWnd* parent, int marginX, int marginY, int id,
                                      HBITMAP image, bool show, bool alignLeft, bool alignTop);
