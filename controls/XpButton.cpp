// An owner-drawn button: one cell of a four-state image strip, or a gradient face without one.
#include "XpButton.h"

#include "HoverTracking.h"
#include "NoEraseBkgnd.h"

#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Screen.h"

#include <array>

namespace {
// GDI's focus rectangle: every other pixel of the frame inverted.
void DrawFocusRect(CDC* dc, const RECT& rect)
{
    // Inverting a pixel twice restores it, so the two loops must not visit the same corner.
    auto invert = [dc](int x, int y) { dc->SetPixel(x, y, dc->GetPixel(x, y) ^ 0xFFFFFF); };
    for (int x = rect.left; x < rect.right; x += 2) {
        invert(x, rect.top);
        invert(x, rect.bottom - 1);
    }
    // Starts at top + 2 and stops before bottom - 1: the rows above already hold the corners, and
    // a second inversion would make them vanish.
    for (int y = rect.top + 2; y < rect.bottom - 1; y += 2) {
        invert(rect.left, y);
        invert(rect.right - 1, y);
    }
}
}  // namespace

// The hexadecimal colours are COLORREFs, blue in the high byte: 0x58C4FA is red 0xFA, green 0xC4,
// blue 0x58, an orange for hovering, while 0xFCC699 is a light blue for the focus.
CXpButton::CXpButton()
    : m_framePen(PS_INSIDEFRAME, 1, RGB(0, 0, 0)), m_hoverLeft(PS_INSIDEFRAME, 3, 0x58C4FA),
      m_hoverRight(PS_INSIDEFRAME, 3, 0x6ACAFB), m_hoverTop(PS_INSIDEFRAME, 2, 0x79D2FC),
      m_hoverBottom(PS_INSIDEFRAME, 2, 0x0097E5), m_focusLeft(PS_INSIDEFRAME, 3, 0xFCC699),
      m_focusRight(PS_INSIDEFRAME, 3, 0xFCBDA2), m_focusTop(PS_INSIDEFRAME, 2, 0xFFC9A2),
      m_focusBottom(PS_INSIDEFRAME, 2, 0xFFC9A2), m_hoverBrush(0xECDEDF), m_normalBrush(0xECDFDE)
{}

CXpButton::~CXpButton()
{
    // Destroyed here, while the object is still a CXpButton: messages sent during the destruction
    // reach this class's WindowProc, and the strip still exists.
    DestroyWindow();
    if (m_image)
        ::DeleteObject(m_image);
}

void CXpButton::SetBitmap(HBITMAP image)
{
    // Handing in the strip already held must not delete it, hence the comparison.
    if (m_image && m_image != image)
        ::DeleteObject(m_image);  // the button owns its strip: a replaced one goes
    m_image = image;
    if (image)
        m_hasImage = true;
}

BOOL CXpButton::Create(int id, CWnd* parent)
{
    return CButton::Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, static_cast<UINT>(id));
}

void CXpButton::PreSubclassWindow()
{
    // The button type is a value within the mask, not a flag of its own, so the old type is
    // cleared before BS_OWNERDRAW goes in; without that style DrawItem would not be asked to
    // paint.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

// With a strip, m_state alone picks the picture. Without one, the look comes from m_hovered and
// from the focus and pressed flags, which are worked out again at each paint.
void CXpButton::DrawItem(DRAWITEMSTRUCT* item)
{
    CDC* dc = item->hDC;
    const int saved = dc->SaveDC();
    CRect rect = item->rcItem;
    if (m_hasImage) {
        // Covers a button found disabled without a WM_ENABLE seen here; the state stays 3 until a
        // later message changes it.
        if (item->itemState & ODS_DISABLED)
            m_state = 3;
        // The four cells lie side by side: in a strip 300 pixels wide a cell is 75, and state 2
        // starts at x = 150.
        const int cellWidth = GetBitmapSize(m_image).cx / 4;
        DrawBitmap(dc, 0, 0, m_image, m_state * cellWidth, 0, SRCCOPY);
        dc->RestoreDC(saved);
        return;
    }
    CPen* oldPen = dc->SelectObject(&m_framePen);
    dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, 5, 5);
    dc->SelectObject(oldPen);
    // Focus alone already gives the pressed gradient; a pressed or default button gets it without
    // the focus too, but then no focus frame.
    m_focused = m_pressedLook = (item->itemState & ODS_FOCUS) ? 1 : 0;
    if (item->itemState & (ODS_SELECTED | ODS_DEFAULT))
        m_pressedLook = 1;
    // From here on rect is the inner area, so that the face leaves the rounded outline visible.
    rect.DeflateRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    CBrush* oldBrush = dc->SelectObject(m_hovered ? &m_hoverBrush : &m_normalBrush);
    DrawFace(dc, rect);
    if (m_hovered || m_focused)
        DrawFrame(dc, rect);
    dc->SelectObject(oldBrush);
    DrawText(dc, rect, item->itemState);
    dc->RestoreDC(saved);
}

void CXpButton::DrawText(CDC* dc, CRect rect, UINT itemState)
{
    std::string text;
    GetWindowText(text);
    if (text.size() > 260)
        text.resize(260);
    CFont* oldFont = dc->SelectObject(GetFont());
    const CSize extent = dc->GetTextExtent(text);
    // Transparent, so that the gradient shows between the letters.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // Centred on the inner area: with left 2, right 98 and a text 40 wide, x is 50 - 20 = 30. A
    // text wider than the area sticks out equally on both sides.
    int x = (rect.left + rect.right) / 2 - extent.cx / 2;
    int y = (rect.top + rect.bottom) / 2 - extent.cy / 2;
    // The text moves one pixel right and down while pressed.
    if (itemState & ODS_SELECTED) {
        ++x;
        ++y;
    }
    if (itemState & ODS_DISABLED) {
        // The embossed look of a disabled text: a white copy under a grey one.
        const COLORREF old = dc->SetTextColor(RGB(255, 255, 255));
        dc->TextOut(x + 1, y + 1, text);
        dc->SetTextColor(RGB(128, 128, 128));
        dc->TextOut(x, y, text);
        dc->SetTextColor(old);
    } else {
        dc->TextOut(x, y, text);
    }
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

void CXpButton::DrawFace(CDC* dc, const RECT& rect)
{
    // A table of 64 shades from white at step 0 to the darkest at 63. A larger divisor darkens
    // less: at step 63 the plain face has red and green 255 - 21 = 234 and blue 255 - 12 = 243, a
    // bluish grey. Hovered and pressed together swap the balance to 240 and 234, a yellowish one.
    std::array<COLORREF, 64> steps;
    for (int i = 0; i < 64; ++i) {
        int g = 0;
        int b = 0;
        if (m_hovered && m_pressedLook) {
            g = 255 - i / 4;
            b = 255 - i / 3;
        } else if (m_hovered) {
            g = 255 - i / 4;
            b = 255 - i / 5;
        } else if (m_pressedLook) {
            g = 255 - i / 3;
            b = 255 - i / 4;
        } else {
            g = 255 - i / 3;
            b = 255 - i / 5;
        }
        steps[static_cast<size_t>(i)] = RGB(g, g, b);
    }
    const int height = rect.bottom - rect.top;
    for (int k = 0; k <= height; ++k) {
        // Spreads the shades over the height: with height 21, row 7 takes step 21 and row 21 takes
        // step 63, the last valid index. The test avoids a division by zero.
        const int step = height > 0 ? k * 63 / height : 0;
        dc->FillSolidRect(rect.left, rect.top + k, rect.right - rect.left, 1, steps[static_cast<size_t>(step)]);
    }
}

void CXpButton::DrawFrame(CDC* dc, const RECT& rect)
{
    // Hovering wins over the focus: a button with both gets the hover colours and no dotted
    // rectangle.
    const bool focusLook = m_focused && !m_hovered;
    CPen* left = focusLook ? &m_focusLeft : &m_hoverLeft;
    CPen* right = focusLook ? &m_focusRight : &m_hoverRight;
    CPen* top = focusLook ? &m_focusTop : &m_hoverTop;
    CPen* bottom = focusLook ? &m_focusBottom : &m_hoverBottom;
    CPen* oldPen = dc->SelectObject(left);
    const CPoint oldPos = dc->MoveTo(rect.left, rect.bottom - 1);
    dc->LineTo(rect.left, rect.top + 1);
    dc->SelectObject(right);
    dc->MoveTo(rect.right - 1, rect.bottom - 1);
    dc->LineTo(rect.right - 1, rect.top);
    dc->SelectObject(top);
    dc->MoveTo(rect.left - 1, rect.top);
    dc->LineTo(rect.right - 1, rect.top);
    dc->SelectObject(bottom);
    dc->MoveTo(rect.left, rect.bottom);
    dc->LineTo(rect.right - 1, rect.bottom);
    dc->SelectObject(oldPen);
    dc->MoveTo(oldPos.x, oldPos.y);
    // Comes last, as it inverts the pixels the face and the frame have left.
    if (focusLook)
        DrawFocusRect(dc, rect);
}

void CXpButton::OnMouseMove()
{
    // One request at a time; if it fails, m_tracking stays 0 and the next move tries again.
    if (!m_tracking)
        m_tracking = TrackHoverAndLeave(m_hWnd);
}

LRESULT CXpButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        OnMouseMove();
        return Default();
    case WM_MOUSEHOVER:
        // Set by the hover message, so the look changes once the mouse has rested, not at the
        // first move.
        m_hovered = 1;
        m_state = 1;
        Invalidate(FALSE);
        return 0;
    case WM_MOUSELEAVE:
        m_hovered = 0;
        // The leave message ends the request, so the next move has to make a new one.
        m_tracking = 0;
        m_state = 0;
        Invalidate(FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        m_state = 2;
        Invalidate(FALSE);
        return Default();
    case WM_LBUTTONUP:
        m_state = 1;
        Invalidate(TRUE);
        return Default();
    case WM_ENABLE: {
        LRESULT result = Default();
        // wParam is nonzero when the window is being enabled; this also ends the 3 that DrawItem
        // may have set.
        m_state = wParam ? 0 : 3;
        Invalidate(TRUE);
        return result;
    }
    case WM_ERASEBKGND:
        return NoEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    default:
        return CButton::WindowProc(message, wParam, lParam);
    }
}
