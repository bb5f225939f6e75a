// The main window's skinned dialog base: a filled content background and layout rectangles.
#pragma once

// UI thread only.

#include "SkinDialog.h"

class CMainFrameDialog : public CSkinDialog {
public:
    CMainFrameDialog(UINT templateId, CWnd* parent);

    // A new content background of the size, filled with 0xFDB355; sets the left pane.
    void PrepareBackground(CDC* dc, int width, int height) override;

    CRect m_leftPaneRect;
    CRect m_advertRect{264, 40, 584, 90};
    CRect m_countRect{10, 113, 160, 129};
    CRect m_logoRect{8, 32, 72, 96};

protected:
    void OnDestroy() override;
};
