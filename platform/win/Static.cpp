// A static text window: a label, optionally clickable (SS_NOTIFY) or owner-drawn.
#include "Static.h"

#include "DC.h"
#include "GdiHandles.h"
#include "ImageList.h"
#include "PaintDC.h"
#include "WindowHost.h"

// Creates and runs a label window. The messages it handles arrive in DefWindowProc: painting goes
// to Paint, mouse hits and clicks depend on SS_NOTIFY, and the icon messages exchange m_icon,
// which Paint reads. Paint leaves the content to the owner for SS_OWNERDRAW and otherwise lays the
// background first, then the icon or the window text. Create holds WS_VISIBLE back from the base
// call and shows the window afterwards, and it reports failure if the handle is gone by then.
BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create("Static", text, (style | WS_CHILD) & ~WS_VISIBLE, rect, parent, id))
        return FALSE;
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return m_hWnd ? TRUE : FALSE;
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An object that subclassed a control leaves its work to the window's own procedure.
    if (SuperProc())
        return CWnd::DefWindowProc(message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE;  // the paint fills the background with the parent's colour
    case WM_NCHITTEST:
        if (!(GetStyle() & SS_NOTIFY))
            return HTTRANSPARENT;
        break;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetStyle() & SS_NOTIFY)
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND,
                                    MAKEWPARAM(GetDlgCtrlID(), message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK),
                                    reinterpret_cast<LPARAM>(m_hWnd));
        return 0;
    case STM_SETICON: {
        HICON previous = m_icon;
        m_icon = reinterpret_cast<HICON>(wParam);
        Invalidate(TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(m_icon);
    case WM_SETTEXT: {
        // The base handles the new text first, so that the repaint reads it.
        LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
        Invalidate(TRUE);
        return result;
    }
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CStatic::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const DWORD style = GetStyle();
    CWnd* parent = GetParent();
    if ((style & SS_TYPEMASK) == SS_OWNERDRAW) {
        // Lives on the stack and points at this paint's dc, so the receiver may use it only during
        // the call; SendMessage returns after the handler is done.
        DRAWITEMSTRUCT item{ODT_STATIC,
                            static_cast<UINT>(GetDlgCtrlID()),
                            0,
                            ODA_DRAWENTIRE,
                            IsWindowEnabled() ? 0u : ODS_DISABLED,
                            m_hWnd,
                            &dc,
                            client,
                            0};
        if (parent)
            parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&item));
        else
            DrawItem(&item);
        return;
    }
    // Defaults, set before WM_CTLCOLORSTATIC goes out: the handler can change the colour on this
    // dc, and the enabled text below takes what it finds there.
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    // A hollow brush leaves the parent's picture under the text.
    if (!PaintControlBackground(this, &dc, WM_CTLCOLORSTATIC, client))
        return;
    if ((style & SS_TYPEMASK) == SS_ICON) {
        DrawIconEx(&dc, 0, 0, m_icon, kIconSize, kIconSize);
        return;
    }
    std::string text;
    GetWindowText(text);
    UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        format |= DT_LEFT | DT_SINGLELINE;
        break;
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    // DT_VCENTER works for a single line, so wrapping is taken out: SS_CENTER with SS_CENTERIMAGE
    // ends as DT_CENTER, DT_SINGLELINE and DT_VCENTER.
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    dc.SetTextColor(IsWindowEnabled() ? dc.GetTextColor() : RGB(161, 161, 146));
    CFont* oldFont = dc.SelectObject(GetFont());
    dc.DrawText(text, &client, format);
    // The control's font is taken out again before the dc ends.
    dc.SelectObject(oldFont);
}
