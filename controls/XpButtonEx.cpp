// An owner-drawn button showing one cell of a four-state strip with per-pixel alpha.
#include "XpButtonEx.h"

#include "HoverTracking.h"
#include "NoEraseBkgnd.h"

#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Image.h"
#include "platform/win/WindowHost.h"

// Keeps a state from 0 to 3 that mouse and enable messages change, and paints the strip's cell of
// that number over a copy of the parent's pixels. A mouse change invalidates the parent's area as
// well as the button, since the cell is translucent and needs a fresh background. SetImage gives
// the cell size used for both the window and the blending, so it belongs after Create, which
// starts with an empty rectangle.
CXpButtonEx::CXpButtonEx() = default;

CXpButtonEx::~CXpButtonEx()
{
    // Runs before the members go, so messages sent during the destruction still find m_image and
    // this class's WindowProc.
    DestroyWindow();
}

BOOL CXpButtonEx::Create(CWnd* parent, int id)
{
    m_id = id;
    return CButton::Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, static_cast<UINT>(id));
}

void CXpButtonEx::PreSubclassWindow()
{
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CXpButtonEx::SetImage(const char* path)
{
    // The old picture goes before the load is tried, so a failure leaves nothing to draw.
    if (m_image)
        m_image->Destroy();
    else
        m_image = std::make_unique<CImage>();
    if (LoadImageFile(m_image.get(), path, true)) {
        m_cellWidth = m_image->GetWidth() / 4;
        m_cellHeight = m_image->GetHeight();
    }
    // Without a window the cell size is kept, but Create does not apply it.
    if (!m_hWnd)
        return;
    CRect rect;
    // GetWindowRect gives screen coordinates, while MoveWindow takes a child's position in its
    // parent's.
    GetWindowRect(&rect);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&rect);
    MoveWindow(rect.left, rect.top, m_cellWidth, m_cellHeight, TRUE);
}

void CXpButtonEx::DrawItem(DRAWITEMSTRUCT* item)
{
    if (item->itemState & ODS_DISABLED)
        m_state = 3;
    // Must come before the blend: it overwrites the previous cell, whose pixels would otherwise
    // show through the new one.
    DrawParentBackground(item->hDC);
    if (m_image && !m_image->IsNull())
        m_image->AlphaBlend(item->hDC, 0, 0, m_cellWidth, m_cellHeight, m_state * m_cellWidth, 0, m_cellWidth,
                            m_cellHeight, 0xFF, AC_SRC_OVER);
}

// A child window here has a surface of its own: what the parent painted under the button is
// copied in first, so the strip's translucent pixels show the parent as they would on a shared
// surface.
void CXpButtonEx::DrawParentBackground(CDC* dc)
{
    CWnd* parent = GetParent();
    auto* parentHost = parent ? dynamic_cast<CWindowHost*>(parent->GetWidget()) : nullptr;
    QImage* target = dc->GetImage();
    // Without a parent surface to copy, the target keeps what it holds and the cell is blended
    // over that.
    if (!parentHost || !target || parentHost->m_buffer.isNull())
        return;
    CRect rect;
    GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    const QImage under = parentHost->m_buffer.copy(rect.left, rect.top, rect.Width(), rect.Height());
    // Bounded by both images, as the button's rectangle and its surface may differ in size.
    for (int y = 0; y < under.height() && y < target->height(); ++y)
        for (int x = 0; x < under.width() && x < target->width(); ++x)
            target->setPixel(x, y, under.pixel(x, y));
}

void CXpButtonEx::InvalidateParentArea()
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect rect;
    GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    parent->InvalidateRect(&rect, TRUE);
    Invalidate(FALSE);  // the new cell shows over the repainted background
}

LRESULT CXpButtonEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParent();
    switch (message) {
    case WM_MOUSEMOVE:
        // Asked for once per visit of the mouse; WM_MOUSELEAVE clears the flag.
        if (!m_tracking)
            m_tracking = TrackHoverAndLeave(m_hWnd);
        return Default();
    case WM_MOUSEHOVER:
        // State 3 withstands the mouse messages; a WM_ENABLE with nonzero wParam ends it.
        if (m_state != 3)
            m_state = 1;
        InvalidateParentArea();
        // Posted, not sent: the parent handles it after this handler has returned.
        if (parent)
            parent->PostMessage(WM_MOUSEHOVER, wParam, lParam);
        return 1;
    case WM_MOUSELEAVE:
        // Cleared in the disabled state too, or later moves would request no tracking.
        m_tracking = 0;
        if (m_state != 3)
            m_state = 0;
        InvalidateParentArea();
        if (parent)
            parent->PostMessage(WM_MOUSELEAVE, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (m_state != 3)
            m_state = 2;
        if (parent)
            parent->PostMessage(WM_XPBUTTON_DOWN, static_cast<WPARAM>(m_id), 0);
        InvalidateParentArea();
        return Default();
    case WM_LBUTTONUP:
        if (m_state != 3)
            m_state = 1;
        InvalidateParentArea();
        return Default();
    case WM_ENABLE:
        m_state = wParam ? 0 : 3;
        Invalidate(TRUE);
        return Default();
    case WM_ERASEBKGND:
        return NoEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    default:
        return CButton::WindowProc(message, wParam, lParam);
    }
}
