// The main window's skinned dialog base: a filled content background and layout rectangles.
#include "MainFrameDialog.h"

CMainFrameDialog::CMainFrameDialog(UINT templateId, CWnd* parent) : CSkinDialog(templateId, parent)
{
    m_maximized = false;
}

LRESULT CMainFrameDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCHITTEST:
        if (const LRESULT edge = EdgeHit(lParam); edge != HTNOWHERE)
            return edge;
        break;
    case WM_GETMINMAXINFO:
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
    const bool left = point.x < window.left + kResizeBorder, right = point.x >= window.right - kResizeBorder;
    const bool top = point.y < window.top + kResizeBorder, bottom = point.y >= window.bottom - kResizeBorder;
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
    m_background.reset();
    m_backgroundSize = CSize(width, height);
    m_leftPaneRect = CRect(2, 100, 364, height - 2);
}

COffscreenDC* CMainFrameDialog::ContentBackground(CDC* reference)
{
    if (!m_background && m_backgroundSize.cx > 0 && m_backgroundSize.cy > 0) {
        m_background = std::make_unique<COffscreenDC>(reference, m_backgroundSize.cx, m_backgroundSize.cy);
        m_background->FillSolidRect(0, 0, m_backgroundSize.cx, m_backgroundSize.cy, 0xFDB355);
    }
    return m_background.get();
}

void CMainFrameDialog::OnDestroy()
{
    CSkinDialog::OnDestroy();
    m_background.reset();
}
