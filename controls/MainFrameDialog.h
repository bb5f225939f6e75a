// The main window's skinned dialog base: a filled content background and layout rectangles.
#pragma once

// Unlike other skinned dialogs, its edges resize it (not while maximised) down to a minimum
// size. UI thread only.

#include "SkinDialog.h"

class CMainFrameDialog : public CSkinDialog {
public:
    // The smallest frame that keeps the header's logo, advert and function buttons apart and
    // leaves the game list room.
    static constexpr int kMinWidth = 900;
    static constexpr int kMinHeight = 600;
    // How far in from the frame's edge a press resizes the window.
    static constexpr int kResizeBorder = 4;

    CMainFrameDialog(UINT templateId, CWnd* parent);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The content background's size (filled with 0xFDB355 when the frame is drawn); sets the left
    // pane.
    void PrepareBackground(CDC* dc, int width, int height) override;
    // The content background filled straight under the frame: no bitmap of the window's
    // size is made, filled and copied for one colour (milliseconds at the main window's first
    // paint, and the bitmap's memory for as long as the window lives).
    void DrawContentBackground(COffscreenDC* cache, CDC* reference) override;

    CRect m_leftPaneRect;
    CRect m_advertRect{264, 40, 584, 90};
    CRect m_countRect{10, 113, 160, 129};
    CRect m_logoRect{8, 32, 72, 96};

private:
    // The edge or corner under a screen point of a window that is not maximised, else HTNOWHERE.
    LRESULT EdgeHit(LPARAM screenPoint);

    CSize m_backgroundSize;  // of the background to fill; 0 x 0 for none
};
