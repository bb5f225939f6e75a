// The main window's skinned dialog base: a filled content background and layout rectangles.
#include "MainFrameDialog.h"

#include <algorithm>

CMainFrameDialog::CMainFrameDialog(UINT templateId, CWnd* parent) : CSkinDialog(templateId, parent)
{
    m_maximized = false;
}

// The edge test runs before the base class's hit test, so a resize border wins over whatever the
// skin has there. HTNOWHERE from EdgeHit lets the base decide.
LRESULT CMainFrameDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCHITTEST:
        if (const LRESULT edge = EdgeHit(lParam); edge != HTNOWHERE)
            return edge;
        break;
    case WM_GETMINMAXINFO:
        // Sets the smallest tracking size and leaves the structure's other limits as they arrived.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{kMinWidth, kMinHeight};
        return 0;
    default:
        break;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}

LRESULT CMainFrameDialog::EdgeHit(LPARAM screenPoint)
{
    if (m_maximized)
        return HTNOWHERE;
    CRect window;
    GetWindowRect(&window);
    const CPoint point(screenPoint);
    if (!window.PtInRect(point))
        return HTNOWHERE;
    // The right and bottom of the rectangle are exclusive: for a window from x = 100 to 1000, the
    // left border is 100 to 103 and the right one 996 to 999.
    const bool left = point.x < window.left + kResizeBorder, right = point.x >= window.right - kResizeBorder;
    const bool top = point.y < window.top + kResizeBorder, bottom = point.y >= window.bottom - kResizeBorder;
    // Top and bottom are tested before the sides, so the corner squares of 4 x 4 pixels resize
    // both ways.
    if (top)
        return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom)
        return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : right ? HTRIGHT : HTNOWHERE;
}

void CMainFrameDialog::PrepareBackground(CDC* dc, int width, int height)
{
    if (!dc || !m_skinLoaded)
        return;
    // Until the skin is loaded this size is not recorded, and DrawContentBackground has nothing to
    // fill.
    m_backgroundSize = CSize(width, height);
    m_leftPaneRect = CRect(2, 100, 364, height - 2);
}

void CMainFrameDialog::DrawContentBackground(COffscreenDC* cache, CDC*)
{
    // The fill is cut to the smaller of the prepared size and the content area; a zero size in
    // either draws nothing.
    const int width = std::min<int>(m_backgroundSize.cx, m_contentRect.Width());
    const int height = std::min<int>(m_backgroundSize.cy, m_contentRect.Height());
    if (width > 0 && height > 0)
        cache->FillSolidRect(0, 0, width, height, 0xFDB355);
}
