// An owner-drawn button: one cell of a four-state image strip, or a gradient face without one.
#pragma once

// UI thread only.

#include "Button.h"

#include "platform/win/Brush.h"
#include "platform/win/Pen.h"

class CXpButton : public CButton {
public:
    CXpButton();
    ~CXpButton() override;

    // The strip (normal, hovered, pressed, disabled); the button owns it from now on.
    void SetBitmap(HBITMAP image);
    // A visible child button without text in an empty rectangle.
    BOOL Create(int id, CWnd* parent);

    virtual void DrawFace(CDC* dc, const RECT& rect);
    virtual void DrawFrame(CDC* dc, const RECT& rect);
    void DrawItem(DRAWITEMSTRUCT* item) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The cell shown: 0 normal, 1 hovered, 2 pressed, 3 disabled.
    int GetState() const { return m_state; }

protected:
    void PreSubclassWindow() override;

private:
    void OnMouseMove();
    void DrawText(CDC* dc, CRect rect, UINT itemState);

    CPen m_framePen;
    CPen m_hoverLeft, m_hoverRight, m_hoverTop, m_hoverBottom;
    CPen m_focusLeft, m_focusRight, m_focusTop, m_focusBottom;
    CBrush m_hoverBrush;
    CBrush m_normalBrush;
    int m_hovered = 0;
    int m_tracking = 0;  // a mouse-leave request is pending
    int m_focused = 0;
    int m_pressedLook = 0;
    int m_state = 0;
    HBITMAP m_image = nullptr;
    bool m_hasImage = false;
};
