// An edit box with its own text colour on white that ignores Escape and reports hover and leave.
#include "EditEx.h"

#include "HoverTracking.h"

#include "platform/win/DC.h"

// The brush is a member because CtlColor hands out its handle, which must stay valid after the
// message has been answered.
CEditEx::CEditEx() : m_backgroundBrush(RGB(255, 255, 255)) {}

void CEditEx::SetTextColor(COLORREF color)
{
    m_textColor = color;
    // The colour takes effect at a repaint, when CEdit::UpdateColors asks for it again.
    Invalidate();
}

HBRUSH CEditEx::CtlColor(CDC* dc, UINT)
{
    if (dc)
        dc->SetTextColor(m_textColor);
    return m_backgroundBrush;
}

BOOL CEditEx::PreTranslateMessage(MSG* msg)
{
    // CEdit::FilterKey starts its walk at this window, so TRUE ends it before the parent dialog
    // sees Escape and could close on it. Only the press is stopped.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return TRUE;
    return CEdit::PreTranslateMessage(msg);
}

BOOL CEditEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_CTLCOLOREDIT) {
        HBRUSH brush = CtlColor(reinterpret_cast<CDC*>(wParam), CTLCOLOR_EDIT);
        if (result)
            *result = reinterpret_cast<LRESULT>(brush);
        return TRUE;
    }
    return CEdit::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CEditEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // Tracking is asked for once per visit: m_tracking stays set until the leave message
        // clears it, so further moves do not restart the hover time.
        if (!m_tracking)
            m_tracking = TrackHoverAndLeave(m_hWnd);
        return Default();
    case WM_MOUSEHOVER:
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_EDIT_HOVER, reinterpret_cast<WPARAM>(m_hWnd), 0);
        return 0;
    case WM_MOUSELEAVE:
        m_tracking = 0;
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_EDIT_LEAVE, reinterpret_cast<WPARAM>(m_hWnd), 0);
        return 0;
    default:
        return CEdit::WindowProc(message, wParam, lParam);
    }
}
