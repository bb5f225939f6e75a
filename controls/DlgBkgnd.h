// A dialog whose size, look and shape come from one picture with alpha.
#pragma once

// The picture is alpha-blended as the background, the window takes its size (at (0, 0)) and
// loses a small rounded step at each corner; a drag rectangle moves the window. UI thread only.

#include "platform/win/Dialog.h"
#include "platform/win/Font.h"
#include "platform/win/Image.h"
#include "platform/win/Rect.h"

class CDlgBkgnd : public CDialog {
public:
    CDlgBkgnd(UINT templateId, CWnd* parent);
    ~CDlgBkgnd() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CImage m_background;
    CRect m_dragRect;
    CFont m_boldFont;

private:
    void OnSize();
};
