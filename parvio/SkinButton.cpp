// The game client's owner-drawn image buttons: a four-frame strip, or a drawn look without one.
#include "SkinButton.h"

#include <algorithm>

#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Brush.h"
#include "platform/win/Screen.h"

namespace {

// Paints push buttons either from a picture strip or with pens and a gradient, and reports clicks
// to a sink. The window procedure turns mouse and enable messages into a frame number and a hover
// flag and redraws at once; the draw call then only reads that state, adding the disabled and
// focus bits it is handed. The strip look shows the caption stored in the object, while the plain
// look shows the window text.
const COLORREF kHoverColours[4] = {RGB(250, 196, 88), RGB(251, 202, 106), RGB(252, 210, 121), RGB(229, 151, 0)};
const COLORREF kFocusColours[4] = {RGB(153, 198, 252), RGB(162, 189, 252), RGB(162, 201, 255), RGB(162, 201, 255)};
const int kFrameWidths[4] = {3, 3, 2, 2};

}  // namespace

CSkinButton::CSkinButton()
{
    m_outerPen.CreatePen(PS_INSIDEFRAME, 1, RGB(0, 0, 0));
    for (int i = 0; i < 4; ++i) {
        m_hoverPens[i].CreatePen(PS_INSIDEFRAME, kFrameWidths[i], kHoverColours[i]);
        m_focusPens[i].CreatePen(PS_INSIDEFRAME, kFrameWidths[i], kFocusColours[i]);
    }
}

BOOL CSkinButton::Create(int id, CWnd* parent)
{
    return CButton::Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, static_cast<UINT>(id));
}

void CSkinButton::PreSubclassWindow()
{
    // The style is added as the window is attached, so the system asks for DrawItem instead of
    // painting the button itself.
    ModifyStyle(0, BS_OWNERDRAW);
}

void CSkinButton::SetImage(HBITMAP image)
{
    m_image = image;
    if (image)
        m_imageMode = 1;
}

void CSkinButton::SetCaptionStyle(const std::string& caption, int left, int top, int right, int bottom, COLORREF colour,
                                  HFONT font)
{
    m_caption = caption;
    m_captionRect = CRect(left, top, right, bottom);
    m_captionColour = colour;
    m_captionFont = font;
}

void CSkinButton::SetCaption(const std::string& caption)
{
    m_caption = caption;
}

LRESULT CSkinButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // One tracking request lasts until the pointer leaves, so it is made on the first move
        // only; WM_MOUSELEAVE clears the flag so that the next entry asks again. If the request
        // fails, the flag stays 0 and the next move retries.
        if (!m_tracking) {
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = TME_HOVER | TME_LEAVE;
            track.hwndTrack = m_hWnd;
            // One millisecond makes WM_MOUSEHOVER, which switches on the hover look, follow almost
            // at once.
            track.dwHoverTime = 1;
            m_tracking = TrackMouseEvent(&track) ? 1 : 0;
        }
        break;
    case WM_MOUSEHOVER:
        m_hover = 1;
        m_imageState = 1;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return 0;
    case WM_MOUSELEAVE:
        m_hover = 0;
        m_tracking = 0;
        m_imageState = 0;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return 0;
    case WM_LBUTTONDOWN:
        m_imageState = 2;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // The message must still reach the base class, which does the press and release handling
        // that produces the click.
        break;
    case WM_LBUTTONUP:
        m_imageState = 1;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        break;
    case WM_ENABLE: {
        const LRESULT result = CButton::WindowProc(message, wParam, lParam);
        // A nonzero wParam means enabled. DrawImage can set frame 3 but not take it back, so the
        // return to frame 0 is made here.
        m_imageState = wParam ? 0 : 3;
        RedrawWindow();
        return result;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids a flash before the button is drawn over
        // it.
        return TRUE;
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

void CSkinButton::DrawItem(DRAWITEMSTRUCT* item)
{
    CDC* dc = reinterpret_cast<CDC*>(item->hDC);
    const CRect rect(item->rcItem);
    if (m_imageMode == 1)
        DrawImage(dc, rect, (item->itemState & ODS_DISABLED) != 0);
    else
        DrawPlain(dc, rect, item->itemState);
}

void CSkinButton::DrawImage(CDC* dc, const CRect& rect, bool disabled)
{
    if (disabled)
        m_imageState = 3;
    // A strip 200 pixels wide has frames of 50, so state 2 is copied from x = 100.
    const int frame = GetBitmapSize(m_image).cx / 4;
    DrawBitmap(dc, rect.left, rect.top, m_image, m_imageState * frame, 0, SRCCOPY);
    if (m_caption.empty())
        return;
    DrawTextTransparent(dc, m_captionRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER, m_caption.c_str(), m_captionColour,
                        m_captionFont ? CFont::FromHandle(m_captionFont) : nullptr);
}

// The look of a button whose strip did not load: a rounded frame and a vertical gradient face.
void CSkinButton::DrawPlain(CDC* dc, CRect rect, UINT state)
{
    std::string text;
    GetWindowText(text);
    if (text.size() > 260)
        text.resize(260);
    CPen* oldPen = dc->SelectObject(&m_outerPen);
    dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, 5, 5);
    m_focus = m_pressedLook = (state & ODS_FOCUS) ? 1 : 0;
    if (state & (ODS_SELECTED | ODS_DEFAULT))
        m_pressedLook = 1;
    CRect face = rect;
    face.DeflateRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    // At least 1, because the gradient divides by it and a very small button has no face height
    // left.
    const int height = std::max(1, face.Height());
    for (int y = face.top; y <= face.bottom; ++y) {
        // With rect.top 0, a height of 24 and edges of 2, the face is 20 high: its first row gives
        // k = 2 * 63 / 20 = 6, row 20 gives 63, and the rows below would exceed 63 without the
        // limit. At k = 63 the three shades c, e and d are 234, 240 and 243.
        const int k = std::min(63, (y - rect.top) * 63 / height);
        const int c = 255 - k / 3, e = 255 - k / 4, d = 255 - k / 5;
        const COLORREF colour = m_hover ? RGB(e, e, m_pressedLook ? c : d) : RGB(c, c, m_pressedLook ? e : d);
        dc->FillSolidRect(face.left, y, face.Width(), 1, colour);
    }
    if (m_hover || m_focus) {
        // Hover wins over focus when both hold. The pens are indexed left, right, top, bottom, the
        // order in which the lines below use them.
        CPen* pens = (m_focus && !m_hover) ? m_focusPens : m_hoverPens;
        dc->SelectObject(&pens[0]);
        dc->MoveTo(face.left, face.bottom);
        dc->LineTo(face.left, face.top);
        dc->SelectObject(&pens[1]);
        dc->MoveTo(face.right - 1, face.bottom);
        dc->LineTo(face.right - 1, face.top);
        dc->SelectObject(&pens[2]);
        dc->MoveTo(face.left, face.top);
        dc->LineTo(face.right, face.top);
        dc->SelectObject(&pens[3]);
        dc->MoveTo(face.left, face.bottom - 1);
        dc->LineTo(face.right, face.bottom - 1);
        if (m_focus && !m_hover) {
            CBrush focus(RGB(128, 128, 128));
            CRect inner = face;
            inner.DeflateRect(3, 3);
            dc->FrameRect(&inner, &focus);
        }
    }
    // Puts back the pen saved at the first SelectObject, so that none of this object's pens stays
    // selected in the DC.
    dc->SelectObject(oldPen);
    // The face is already painted, so the shift by one pixel moves only the text.
    if (state & ODS_SELECTED)
        face.OffsetRect(1, 1);
    DrawTextTransparent(dc, face, DT_SINGLELINE | DT_CENTER | DT_VCENTER, text.c_str(),
                        (state & ODS_DISABLED) ? RGB(160, 160, 160) : RGB(0, 0, 0), GetFont());
}

BOOL CGroupButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // A click ends here with TRUE, even when there is no sink; other notifications go on to the
    // base class.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (m_sink)
            m_sink->OnButtonClick(m_id);
        if (result)
            *result = 0;
        return TRUE;
    }
    return CSkinButton::OnChildNotify(message, wParam, lParam, result);
}
