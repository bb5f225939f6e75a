// A push button window whose owner-drawn form the skinned buttons draw themselves.
#include "Button.h"

#include "Brush.h"
#include "PaintDC.h"
#include "Pen.h"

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

namespace {
bool IsCheckStyle(UINT type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadioStyle(UINT type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
}  // namespace

UINT CButton::GetButtonStyle() const
{
    return GetStyle() & BS_TYPEMASK;
}

void CButton::SetButtonStyle(UINT style, BOOL redraw)
{
    SendMessage(BM_SETSTYLE, style, redraw);
}

int CButton::GetCheck() const
{
    return static_cast<int>(SendMessage(BM_GETCHECK));
}

void CButton::SetCheck(int check)
{
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

UINT CButton::GetState() const
{
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}

void CButton::SetState(BOOL pushed)
{
    SendMessage(BM_SETSTATE, pushed);
}

LRESULT CButton::DialogCode() const
{
    const UINT type = GetButtonStyle();
    if (type == BS_DEFPUSHBUTTON)
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadioStyle(type))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (type == BS_GROUPBOX)
        return DLGC_STATIC;
    return DLGC_BUTTON;
}

void CButton::Clicked()
{
    const UINT type = GetButtonStyle();
    const HWND self = m_hWnd;
    if (type == BS_AUTOCHECKBOX)
        SetCheck(m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    else if (type == BS_AUTO3STATE)
        SetCheck((m_check + 1) % 3);
    else if (type == BS_AUTORADIOBUTTON) {
        // The others of its group let go of their check.
        if (CWnd* parent = GetParent()) {
            CWnd* first = parent->GetNextDlgGroupItem(this, FALSE);
            for (CWnd* item = first; item && item != this;
                 item = parent->GetNextDlgGroupItem(item, FALSE))
                if (item->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON)
                    item->SendMessage(BM_SETCHECK, BST_UNCHECKED);
        }
        SetCheck(BST_CHECKED);
    }
    if (m_hWnd != self)
        return;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_GETDLGCODE:
        return DialogCode();
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetButtonStyle() == BS_GROUPBOX)
            return 0;
        m_pressed = true;
        SetCapture();
        SetFocus();
        Invalidate(FALSE);
        return 0;
    case WM_LBUTTONUP: {
        if (!m_pressed)
            return 0;
        m_pressed = false;
        if (GetCapture() == this)
            ReleaseCapture();
        Invalidate(FALSE);
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(CPoint(lParam)))
            Clicked();
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !m_pressed) {
            m_pressed = true;
            Invalidate(FALSE);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && m_pressed) {
            m_pressed = false;
            Invalidate(FALSE);
            Clicked();
        }
        return 0;
    case BM_CLICK:
        Clicked();
        return 0;
    case BM_GETCHECK:
        return m_check;
    case BM_SETCHECK:
        if (m_check != static_cast<int>(wParam)) {
            m_check = static_cast<int>(wParam) & (BST_CHECKED | BST_INDETERMINATE);
            Invalidate(FALSE);
        }
        return 0;
    case BM_GETSTATE:
        return m_check | (m_pressed ? BST_PUSHED : 0) | (GetFocus() == this ? BST_FOCUS : 0);
    case BM_SETSTATE:
        m_pressed = wParam != 0;
        Invalidate(FALSE);
        return 0;
    case BM_SETSTYLE:
        ModifyStyle(BS_TYPEMASK, static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (LOWORD(static_cast<uintptr_t>(lParam)))
            Invalidate(FALSE);
        return 0;
    case WM_CAPTURECHANGED:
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

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    if (result)
        *result = TRUE;
    return TRUE;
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
    if (m_check == BST_CHECKED)
        state |= ODS_CHECKED;
    const UINT type = GetButtonStyle();
    if (type == BS_DEFPUSHBUTTON)
        state |= ODS_DEFAULT;
    if (type != BS_OWNERDRAW) {
        if (IsCheckStyle(type) || IsRadioStyle(type))
            DrawCheckButton(&dc, client, state);
        else
            DrawPushButton(&dc, client, state);
        return;
    }
    // The parent draws owner-drawn buttons; it hands the message back to the button first.
    DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID()), 0, ODA_DRAWENTIRE, state,
                        m_hWnd, &dc, client, 0};
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&item));
    else
        DrawItem(&item);
}

void CButton::DrawPushButton(CDC* dc, const CRect& rect, UINT state)
{
    dc->FillSolidRect(&rect, RGB(236, 233, 216));
    CBrush frame(RGB(0, 60, 116));
    dc->FrameRect(&rect, &frame);
    if (state & ODS_DEFAULT) {
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        dc->FrameRect(&inner, &frame);
    }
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

void CButton::DrawCheckButton(CDC* dc, const CRect& rect, UINT state)
{
    // The parent may colour the background (WM_CTLCOLORBTN, reflected to the button first).
    dc->SetTextColor((state & ODS_DISABLED) ? RGB(161, 161, 146) : RGB(0, 0, 0));
    COLORREF back = RGB(236, 233, 216);
    if (CWnd* parent = GetParent())
        if (auto* brush = reinterpret_cast<HBRUSH>(parent->SendMessage(
                WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hWnd))))
            if (!brush->hollow)
                back = brush->color;
    dc->FillSolidRect(&rect, back);
    const int box = 13;
    CRect mark(rect.left, rect.top + (rect.Height() - box) / 2, rect.left + box,
               rect.top + (rect.Height() - box) / 2 + box);
    dc->FillSolidRect(&mark, RGB(255, 255, 255));
    CBrush frame(RGB(28, 81, 128));
    dc->FrameRect(&mark, &frame);
    if (state & ODS_CHECKED) {
        CRect tick = mark;
        tick.DeflateRect(3, 3);
        dc->FillSolidRect(&tick, RGB(33, 161, 33));
    }
    std::string text;
    GetWindowText(text);
    CRect label = rect;
    label.left += box + 4;
    CFont* oldFont = dc->SelectObject(GetFont());
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(oldFont);
}
