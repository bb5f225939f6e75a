// A push button window whose owner-drawn form the skinned buttons draw themselves.
#include "Button.h"

#include "Brush.h"
#include "PaintDC.h"
#include "Pen.h"
#include "SysColors.h"
#include "WindowHost.h"

// Turns mouse, keyboard and BM_ messages into changes of two fields, the pressed flag and the
// check value, and repaints from them. A press completed inside the button goes to Clicked, which
// updates the automatic styles and then sends WM_COMMAND to the parent. Paint gathers the state
// into ODS_ bits and picks a drawing method by style, or hands an owner-drawn button to the
// parent. Create makes the window hidden, so that PreSubclassWindow can still change its style
// before it shows. Handlers run by a sent message may destroy the window, so code that goes on
// afterwards compares the handle first.
BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create("Button", caption, (style | WS_CHILD) & ~WS_VISIBLE, rect, parent, id))
        return FALSE;
    PreSubclassWindow();
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return m_hWnd ? TRUE : FALSE;
}

namespace {
// The types are numbers, not flags, so they are compared whole: BS_3STATE (5) contains the bit of
// BS_RADIOBUTTON (4), and a bit test would mix the two up.
bool IsCheckStyle(UINT type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadioStyle(UINT type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
}  // namespace

// The type sits in the low four bits beside unrelated window styles: 0x5000000B & 0xF gives 0xB,
// BS_OWNERDRAW.
UINT CButton::GetButtonStyle() const
{
    return GetStyle() & BS_TYPEMASK;
}

void CButton::SetButtonStyle(UINT style, BOOL redraw)
{
    SendMessage(BM_SETSTYLE, style, redraw);
}

// Asks by message instead of reading m_check: when this object has subclassed another button's
// window, the check is kept by that window's own procedure, not in this object.
int CButton::GetCheck() const
{
    return static_cast<int>(SendMessage(BM_GETCHECK));
}

void CButton::SetCheck(int check)
{
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

// The answer is a sum of bits: a checked button that is held down and has the focus gives 1 + 4 +
// 8 = 13.
UINT CButton::GetState() const
{
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}

// Changes the pressed state without a click: no check changes and the parent hears nothing.
void CButton::SetState(BOOL pushed)
{
    SendMessage(BM_SETSTATE, pushed);
}

// Besides serving the dialog's keyboard handling, the DLGC_RADIOBUTTON bit is how Clicked
// recognises the other radio buttons of a group.
LRESULT CButton::DialogCode() const
{
    const UINT type = GetButtonStyle();
    if (type == BS_DEFPUSHBUTTON)
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    // An owner-drawn button is no push button to the dialog's keys: Enter on it goes to the
    // default button, as Windows has it.
    if (type == BS_PUSHBUTTON)
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadioStyle(type))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (type == BS_GROUPBOX)
        return DLGC_STATIC;
    return DLGC_BUTTON;
}

// BS_AUTO3STATE steps 0, 1, 2 and back to 0. The styles without AUTO keep their check here, so
// changing it is up to whoever receives BN_CLICKED.
void CButton::Clicked()
{
    const UINT type = GetButtonStyle();
    // Kept for comparison below: the messages sent to the group can run handlers that destroy this
    // button.
    const HWND self = m_hWnd;
    if (type == BS_AUTOCHECKBOX)
        SetCheck(m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    else if (type == BS_AUTO3STATE)
        SetCheck((m_check + 1) % 3);
    else if (type == BS_AUTORADIOBUTTON) {
        // The others of its group let go of their check.
        if (CWnd* parent = GetParent()) {
            // The walk starts at the item after this one and ends on coming back to it, or on
            // null, so this button is not unchecked along the way.
            CWnd* first = parent->GetNextDlgGroupItem(this, FALSE);
            // A group may hold other controls too; the dialog code picks out the radio buttons,
            // and asking by message also works for subclassed ones.
            for (CWnd* item = first; item && item != this; item = parent->GetNextDlgGroupItem(item, FALSE))
                if (item->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON)
                    item->SendMessage(BM_SETCHECK, BST_UNCHECKED);
        }
        SetCheck(BST_CHECKED);
    }
    // With the window gone there is neither a valid id nor a handle to report.
    if (m_hWnd != self)
        return;
    // The id travels in the low word and the code in the high word. BN_CLICKED is 0, so wParam
    // equals the id.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An object that subclassed a control leaves its work to the window's own procedure.
    if (SuperProc())
        return CWnd::DefWindowProc(message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_GETDLGCODE:
        return DialogCode();
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A group box swallows the press without taking capture or focus.
        if (GetButtonStyle() == BS_GROUPBOX)
            return 0;
        // With the capture, the release arrives here even when the mouse has left the button,
        // which lets WM_LBUTTONUP tell a click from a cancelled press.
        m_pressed = true;
        SetCapture();
        SetFocus();
        Invalidate(FALSE);
        return 0;
    case WM_LBUTTONUP: {
        // A release whose press began elsewhere is no click.
        if (!m_pressed)
            return 0;
        // Cleared before the capture is released, so that a WM_CAPTURECHANGED caused by the
        // release finds no press left to cancel.
        m_pressed = false;
        if (GetCapture() == this)
            ReleaseCapture();
        Invalidate(FALSE);
        CRect client;
        GetClientRect(&client);
        // Dragging off before letting go cancels the click. The right and bottom edges count as
        // outside: in a client area 75 wide, x = 74 clicks and x = 75 does not. Clicked comes last
        // because the parent's handler may destroy the window.
        if (client.PtInRect(CPoint(lParam)))
            Clicked();
        return 0;
    }
    case WM_KEYDOWN:
        // A held key repeats WM_KEYDOWN; testing m_pressed lets the first one through and ignores
        // the repeats.
        if (wParam == VK_SPACE && !m_pressed) {
            m_pressed = true;
            Invalidate(FALSE);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && m_pressed) {
            m_pressed = false;
            Invalidate(FALSE);
            // As with the mouse, the click comes on the release, after the pressed state is
            // cleared.
            Clicked();
        }
        return 0;
    case BM_CLICK:
        Clicked();
        return 0;
    case BM_GETCHECK:
        return m_check;
    case BM_SETCHECK: {
        // Only a 3-state check box can be indeterminate; the others take it as checked.
        const UINT type = GetButtonStyle();
        int check = static_cast<int>(wParam) & (BST_CHECKED | BST_INDETERMINATE);
        if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            check = BST_CHECKED;
        // Setting the value it already has causes no repaint.
        if (m_check != check) {
            m_check = check;
            Invalidate(FALSE);
        }
        return 0;
    }
    case WM_NCHITTEST:
        if (GetButtonStyle() == BS_GROUPBOX)
            return HTTRANSPARENT;  // clicks reach what lies under the frame
        return CWnd::DefWindowProc(message, wParam, lParam);
    case BM_GETSTATE:
        return m_check | (m_pressed ? BST_PUSHED : 0) | (GetFocus() == this ? BST_FOCUS : 0);
    case BM_SETSTATE:
        m_pressed = wParam != 0;
        Invalidate(FALSE);
        return 0;
    case BM_SETSTYLE:
        // Swaps the type bits alone; styles such as WS_TABSTOP and WS_VISIBLE stay as they are.
        ModifyStyle(BS_TYPEMASK, static_cast<DWORD>(wParam) & BS_TYPEMASK);
        // The redraw flag is in the low word of lParam; without it the new look waits for the next
        // paint.
        if (LOWORD(static_cast<uintptr_t>(lParam)))
            Invalidate(FALSE);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture in mid-press drops the press without a click.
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
    // The indeterminate check has no bit here, so DrawCheckButton reads m_check for it.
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
    if (type == BS_GROUPBOX) {
        DrawGroupBox(&dc, client, state);
        return;
    }
    if (type != BS_OWNERDRAW) {
        if (IsCheckStyle(type) || IsRadioStyle(type))
            DrawCheckButton(&dc, client, state);
        else
            DrawPushButton(&dc, client, state);
        return;
    }
    // The parent draws owner-drawn buttons; it hands the message back to the button first.
    DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID()), 0, ODA_DRAWENTIRE, state, m_hWnd, &dc, client,
                        0};
    // The item lives on this stack frame and points to the local DC. SendMessage returns after the
    // drawing is done, so both outlive their use; a posted message would not do.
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
    // A second frame one pixel further in makes the default button's border two pixels thick.
    if (state & ODS_DEFAULT) {
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        dc->FrameRect(&inner, &frame);
    }
    std::string text;
    GetWindowText(text);
    // Only the text moves by a pixel when pressed; the frame and the face stay in place.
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
    // As the system's check boxes and radio buttons, the colours come from WM_CTLCOLORSTATIC
    // (reflected to the button first); a hollow brush shows the parent under the label.
    dc->SetTextColor(RGB(0, 0, 0));
    if (!PaintControlBackground(this, dc, WM_CTLCOLORSTATIC, rect))
        return;
    // Set after the colour request, so the grey of a disabled button wins over a colour chosen by
    // the handler.
    if (state & ODS_DISABLED)
        dc->SetTextColor(RGB(161, 161, 146));
    const int box = 13;
    // Centres the 13-pixel mark vertically: in a height of 21 it starts (21 - 13) / 2 = 4 pixels
    // down and ends at 17.
    const CRect mark(rect.left, rect.top + (rect.Height() - box) / 2, rect.left + box,
                     rect.top + (rect.Height() - box) / 2 + box);
    const COLORREF frameColor = (state & ODS_DISABLED) ? RGB(202, 200, 187) : RGB(28, 81, 128);
    const COLORREF markColor = (state & ODS_DISABLED) ? RGB(202, 200, 187) : RGB(33, 161, 33);
    if (IsRadioStyle(GetButtonStyle())) {
        CPen ring(PS_SOLID, 1, frameColor);
        CBrush inside(RGB(255, 255, 255));
        CPen* oldPen = dc->SelectObject(&ring);
        CBrush* oldBrush = dc->SelectObject(&inside);
        dc->Ellipse(mark.left, mark.top, mark.right, mark.bottom);
        if (state & ODS_CHECKED) {
            CPen dotPen(PS_SOLID, 1, markColor);
            CBrush dot(markColor);
            dc->SelectObject(&dotPen);
            dc->SelectObject(&dot);
            // Four pixels off each side of 13 leave a dot 5 pixels across.
            dc->Ellipse(mark.left + 4, mark.top + 4, mark.right - 4, mark.bottom - 4);
            // Both go out of the DC before they are deleted: an object still selected is not.
            dc->SelectObject(&ring);
            dc->SelectObject(&inside);
        }
        // The earlier objects go back in before ring and inside are destroyed at the end of this
        // block.
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    } else {
        dc->FillSolidRect(&mark, RGB(255, 255, 255));
        CBrush frame(frameColor);
        dc->FrameRect(&mark, &frame);
        CRect tick = mark;
        // Three pixels off each side leave a 7 by 7 square for the check.
        tick.DeflateRect(3, 3);
        if (state & ODS_CHECKED)
            dc->FillSolidRect(&tick, markColor);
        else if (m_check == BST_INDETERMINATE)
            dc->FillSolidRect(&tick, RGB(172, 168, 153));  // neither on nor off: grey
    }
    std::string text;
    GetWindowText(text);
    CRect label = rect;
    // The label starts 17 pixels in: the mark's 13 and a gap of 4.
    label.left += box + 4;
    CFont* oldFont = dc->SelectObject(GetFont());
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if ((state & ODS_FOCUS) && !text.empty()) {
        // The focus frame hugs the label, one pixel out.
        CRect shown = label;
        dc->DrawText(text, &shown, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
        // DT_CALCRECT measures from the top, while the label was drawn centred, so the measured
        // box moves to match: text 12 high in a label of 20 goes down by 4.
        shown.OffsetRect(0, label.top + (label.Height() - shown.Height()) / 2 - shown.top);
        shown.InflateRect(1, 1);
        // Cuts off what a long label or the added pixel would put outside the button.
        shown.IntersectRect(shown, rect);
        dc->DrawFocusRect(&shown);
    }
    dc->SelectObject(oldFont);
}

void CButton::DrawGroupBox(CDC* dc, const CRect& rect, UINT state)
{
    // As the system's group box: the frame and the caption on the colours of WM_CTLCOLORSTATIC;
    // inside, the parent shows through.
    const HWND self = m_hWnd;
    dc->SetTextColor(RGB(0, 0, 0));
    HBRUSH brush = AskControlBrush(this, dc, WM_CTLCOLORSTATIC);
    // Looks the host up by the handle kept before the request: the handler asked for colours may
    // have destroyed this window.
    CWindowHost* host = CWindowHost::FromHwnd(self);
    if (!host || m_hWnd != self)
        return;
    host->SetSeeThrough(true);
    if (state & ODS_DISABLED)
        dc->SetTextColor(RGB(161, 161, 146));
    std::string text;
    GetWindowText(text);
    CFont* oldFont = dc->SelectObject(GetFont());
    // The caption starts 8 pixels in; DT_CALCRECT then shrinks this rectangle to the text.
    CRect caption(rect.left + 8, rect.top, rect.right - 8, rect.bottom);
    if (!text.empty())
        dc->DrawText(text, &caption, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    else
        caption.bottom = caption.top + dc->GetTextExtent("0", 1).cy;
    // The etched frame, a shadow line with a light one inside it, from the caption's middle down;
    // the caption breaks the top lines.
    const int middle = rect.top + caption.Height() / 2;
    // Without text the gap sits at the right edge, so the top line runs unbroken: at a width of
    // 100 the right-hand piece gets 99 - 100 = -1, which is cut to 0.
    const int gapLeft = text.empty() ? rect.right : caption.left - 1;
    const int gapRight = text.empty() ? rect.right : std::min(caption.right + 1, rect.right);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int edge = 0; edge < 2; ++edge) {
        const COLORREF color = edge == 0 ? shadow : light;
        // The light frame is the shadow frame moved one pixel right and down: in a width of 100
        // the shadow's sides stand at 0 and 98, the light ones at 1 and 99.
        const int left = rect.left + edge, top = middle + edge;
        const int right = rect.right - 2 + edge, bottom = rect.bottom - 2 + edge;  // inclusive
        dc->FillSolidRect(left, top, std::max(0, gapLeft - left), 1, color);
        dc->FillSolidRect(gapRight, top, std::max(0, right + 1 - gapRight), 1, color);
        dc->FillSolidRect(left, top, 1, bottom - top + 1, color);
        dc->FillSolidRect(right, top, 1, bottom - top + 1, color);
        dc->FillSolidRect(left, bottom, right - left + 1, 1, color);
    }
    if (!text.empty()) {
        // A hollow brush leaves the parent visible behind the caption. Otherwise the gap is filled
        // with the brush's colour, or with the button face when there is no brush.
        if (!brush || !brush->hollow)
            dc->FillSolidRect(gapLeft, caption.top, gapRight - gapLeft, caption.Height(),
                              brush ? brush->color : GetSysColor(COLOR_BTNFACE));
        dc->SetBkMode(TRANSPARENT);
        dc->DrawText(text, &caption, DT_LEFT | DT_SINGLELINE);
    }
    dc->SelectObject(oldFont);
}
