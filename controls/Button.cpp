// A push button window whose owner-drawn form the skinned buttons draw themselves.
#include "Button.h"

#include "platform/win/Brush.h"
#include "platform/win/PaintDC.h"

// Turns mouse, capture and focus messages into a pressed state, repaints and a BN_CLICKED command
// to the parent. Paint gathers the state into ODS flags and hands them to the plain drawing here
// or, for the owner-drawn type, to the virtual DrawItem. Create holds back WS_VISIBLE so that
// PreSubclassWindow can change the style before the first paint, and shows the window afterwards.
BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create("Button", caption, (style | WS_CHILD) & ~WS_VISIBLE, rect, parent, id))
        return FALSE;
    PreSubclassWindow();
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return m_hWnd ? TRUE : FALSE;
}

void CButton::DrawItem(DRAWITEMSTRUCT*) {}

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LBUTTONDOWN:
    // A double click counts as a press of its own, so quick clicking loses no click.
    case WM_LBUTTONDBLCLK:
        m_pressed = true;
        SetCapture();
        SetFocus();
        Invalidate(FALSE);
        return 0;
    case WM_LBUTTONUP: {
        if (!m_pressed)
            return 0;
        // Cleared before the capture is released, so that a WM_CAPTURECHANGED caused by the
        // release finds no press to cancel.
        m_pressed = false;
        if (GetCapture() == this)
            ReleaseCapture();
        Invalidate(FALSE);
        CRect client;
        GetClientRect(&client);
        CWnd* parent = GetParent();
        // The click is sent last, as the parent's handler may destroy this button; the object is
        // not touched afterwards.
        if (parent && client.PtInRect(CPoint(lParam)))
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                                reinterpret_cast<LPARAM>(m_hWnd));
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture cancels the press, so a later release sends no click.
        if (m_pressed) {
            m_pressed = false;
            Invalidate(FALSE);
        }
        return 0;
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate(FALSE);
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void CButton::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    UINT state = 0;
    if (m_pressed)
        state |= ODS_SELECTED;
    if (!IsWindowEnabled())
        state |= ODS_DISABLED;
    if (GetFocus() == this)
        state |= ODS_FOCUS;
    // The whole type field is compared, because BS_OWNERDRAW is 0xB and shares bits with other
    // types such as 0x3.
    if ((GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW) {
        DrawPushButton(&dc, client, state);
        return;
    }
    DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID()), 0, ODA_DRAWENTIRE, state,
                        m_hWnd, &dc, client, 0};
    DrawItem(&item);
}

void CButton::DrawPushButton(CDC* dc, const CRect& rect, UINT state)
{
    dc->FillSolidRect(&rect, RGB(236, 233, 216));
    CBrush frame(RGB(0, 60, 116));
    dc->FrameRect(&rect, &frame);
    std::string text;
    GetWindowText(text);
    CRect inside = rect;
    if (state & ODS_SELECTED)
        inside.OffsetRect(1, 1);
    CFont* oldFont = dc->SelectObject(GetFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor((state & ODS_DISABLED) ? RGB(161, 161, 146) : RGB(0, 0, 0));
    dc->DrawText(text, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(oldFont);
}
