// A child dialog that is a panel of a window: drawn off screen and shown in one piece, with its tooltip.
#pragma once

// UI thread only. The panel draws itself whole (DrawPanel) into its window's buffer, an off-screen
// image of its client size that the window shows once the paint is over; it never erases its
// background, swallows Enter and Escape (IDOK, IDCANCEL), and hands every message to its tooltip
// first. Until OnInitDialog has run, nothing is drawn.

#include "OffscreenDC.h"
#include "SuperTooltip.h"

#include "platform/win/Dialog.h"
#include "platform/win/Rect.h"

class CPanelDialog : public CDialog {
public:
    explicit CPanelDialog(UINT templateId, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CSuperTooltip& Tooltip() { return m_tooltip; }

protected:
    // Draws the whole panel.
    virtual void DrawPanel(CDC* dc) = 0;

    CSuperTooltip m_tooltip;
    CRect m_clientRect;

private:
    void OnPaint();

    bool m_initialised = false;
};
