// An edit box with its own text colour on white that ignores Escape and reports hover and leave.
#pragma once

// Posts WM_USER+1000 when the mouse rests on it and WM_USER+1001 when it leaves (wParam the
// edit's handle) to its parent, once per visit. UI thread only.

#include "ControlMessages.h"
#include "Edit.h"

#include "platform/win/Brush.h"

class CEditEx : public CEdit {
public:
    CEditEx();

    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    // The answer to the reflected WM_CTLCOLOR: the text colour set on the DC, the white brush.
    virtual HBRUSH CtlColor(CDC* dc, UINT controlType);

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int32_t m_tracking = 0;
    CBrush m_backgroundBrush;
    COLORREF m_textColor = 0;
};
