// A push button window whose owner-drawn form the skinned buttons draw themselves.
#pragma once

// Stands in for the class library's button class and the system's button window: a press with
// the mouse captured, BN_CLICKED to the parent on a release inside, and the owner-drawn form
// (BS_OWNERDRAW), which paints through the virtual DrawItem. UI thread only.

#include "platform/win/DC.h"
#include "platform/win/Wnd.h"

constexpr DWORD BS_PUSHBUTTON = 0x0, BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF;
constexpr UINT BN_CLICKED = 0;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8,
               ODS_FOCUS = 0x10, ODS_DEFAULT = 0x20;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    CDC* hDC;  // the DC to draw with, in the button's client coordinates
    RECT rcItem;
    uintptr_t itemData;
};

class CButton : public CWnd {
public:
    CButton() = default;

    // A child button; the window's pre-subclass step runs before it is shown.
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Owner-drawn buttons draw here; the item rectangle is the client rectangle.
    virtual void DrawItem(DRAWITEMSTRUCT* item);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Runs once the window exists, before its first paint (owner-drawn classes add BS_OWNERDRAW).
    virtual void PreSubclassWindow() {}

private:
    void Paint();
    void DrawPushButton(CDC* dc, const CRect& rect, UINT state);
    bool m_pressed = false;  // the left button went down here and is still held
};
