// A scroll bar drawn from the skin's scroll bitmap: arrows, thumb and track as tiles, with press repeat and thumb drag.
#include "SkinScrollBar.h"

#include "platform/draw/DrawingHelpers.h"
#include "platform/win/PaintDC.h"

#include <algorithm>

namespace {

// Implements a scroll bar that keeps its own range, page and position and paints itself from
// tiles. One geometry function serves both painting and hit testing, so what is seen and what is
// pressed agree. Presses, timer repeats and thumb drags send scroll messages to the parent; the
// position itself changes only when SBM_SETSCROLLINFO comes back. A tracking position of -1 means
// that no drag is going on, and any other value overrides the position while the thumb is dragged.
constexpr uintptr_t kFirstRepeatTimer = 200;  // 500 ms after a press
constexpr uintptr_t kRepeatTimer = 100;  // then every 100 ms
constexpr int kCap = 3;  // the thumb's end caps along the bar

// The tile column of a part: 0-3 vertical, 4-7 horizontal.
int Column(int part, bool vertical)
{
    int column = 0;
    switch (part) {
    case kPartLineUp:
        column = 0;
        break;
    case kPartLineDown:
        column = 1;
        break;
    case kPartThumb:
        column = 2;
        break;
    // Both page areas share the track tile.
    default:
        column = 3;
        break;
    }
    return vertical ? column : column + 4;
}

bool IsArrow(int part)
{
    return part == kPartLineUp || part == kPartLineDown;
}

// Copies whole tiles left to right and top to bottom over the rectangle, the last ones cut.
void TileOver(CDC* dc, CDC* source, int srcX, int srcY, int srcW, int srcH, const CRect& rect)
{
    // An empty tile would keep the loops below from advancing; the thumb's middle is empty when a
    // tile is no wider than its two caps.
    if (srcW <= 0 || srcH <= 0)
        return;
    for (int y = rect.top; y < rect.bottom; y += srcH)
        for (int x = rect.left; x < rect.right; x += srcW)
            dc->BitBlt(x, y, std::min(srcW, static_cast<int>(rect.right) - x),
                       std::min(srcH, static_cast<int>(rect.bottom) - y), source, srcX, srcY, SRCCOPY);
}

}  // namespace

SkinBarGeometry ComputeSkinBarGeometry(int length, int tile, const SCROLLINFO& info, bool forHit)
{
    SkinBarGeometry g;
    // Worked example: length 200, tile 16, nMin 0, nMax 99 and nPage 10 give a track of 168 and a
    // range of 90.
    g.track = std::max(0, length - 2 * tile);
    g.range = info.nMax - info.nMin - static_cast<int>(info.nPage) + 1;
    // A bar too short for a track splits its length between the two arrows.
    g.arrow = g.track == 0 ? length / 2 : tile;
    // A range of no positions (nMax below nMin) has no thumb rather than a division by zero.
    const long long span = static_cast<long long>(info.nMax) - info.nMin + 1;
    // In the example the thumb is 10 * 168 / 100 = 16 long. The minimum of 6 is just room for the
    // two caps. With a range of 0 there is no painted thumb, but the hit test still gets one that
    // fills the track, so a press there does not page.
    if (g.track > 5 && (forHit || g.range != 0) && span > 0)
        g.thumb = static_cast<int>(std::max<long long>(6, static_cast<long long>(info.nPage) * g.track / span));
    const int position = info.nTrackPos != -1 ? info.nTrackPos : info.nPos;
    // A range of 0 must not reach the division. Without a thumb the start is the middle of the
    // track, where the two painted track halves meet. In the example, position 45 gives 16 + 45 *
    // 152 / 90 = 92, and position 90 gives 168, so the thumb ends at 184, where the arrow begins.
    if (g.range == 0)
        g.start = g.arrow + (g.track - g.thumb) / 2;
    else
        g.start = g.arrow + static_cast<int>(static_cast<long long>(position) * (g.track - g.thumb) / g.range);
    return g;
}

int SkinBarHitTest(int length, int tile, const SCROLLINFO& info, int p)
{
    if (p < 0)
        return kPartNone;
    const SkinBarGeometry g = ComputeSkinBarGeometry(length, tile, info, true);
    // The limits are tested in rising order, so each test relies on the ones before it. In the
    // example with the thumb at 92 to 108, 50 is page up, 100 the thumb, 150 page down and 190
    // line down.
    if (p < g.arrow)
        return kPartLineUp;
    if (p < g.start)
        return kPartPageUp;
    if (p < g.start + g.thumb)
        return kPartThumb;
    if (p < length - g.arrow)
        return kPartPageDown;
    if (p < length)
        return kPartLineDown;
    return kPartNone;
}

CSkinScrollBar::CSkinScrollBar() = default;

void CSkinScrollBar::SetBitmap(HBITMAP bitmap)
{
    m_bitmap = bitmap;
    // The strip is nine tiles wide, and one tile is also the thickness of the bar.
    m_tile = GetBitmapSize(bitmap).cx / 9;
    if (!m_hWnd)
        return;
    CRect rect;
    GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates, while MoveWindow on a child expects those of the
    // parent.
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&rect);
    if (Vertical())
        MoveWindow(rect.left, rect.top, m_tile, rect.Height(), TRUE);
    else
        MoveWindow(rect.left, rect.top, rect.Width(), m_tile, TRUE);
}

LRESULT CSkinScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The signed macros matter: during capture the pointer can be left of or above the bar, with
    // negative coordinates.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_SIZE:
        m_length = Vertical() ? HIWORD(lParam) : LOWORD(lParam);
        break;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case SBM_SETSCROLLINFO: {
        const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!info)
            return 0;
        // Only the masked fields change, and values are stored as given, without limiting. The
        // tracking position cannot be set from outside, so an update during a drag leaves the
        // thumb under the pointer.
        if (info->fMask & SIF_PAGE)
            m_info.nPage = info->nPage;
        if (info->fMask & SIF_POS)
            m_info.nPos = info->nPos;
        if (info->fMask & SIF_RANGE) {
            m_info.nMin = info->nMin;
            m_info.nMax = info->nMax;
        }
        if (wParam)
            Invalidate(FALSE);
        return 1;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info)
            return 0;
        if (info->fMask & SIF_PAGE)
            info->nPage = m_info.nPage;
        if (info->fMask & SIF_POS)
            info->nPos = m_info.nPos;
        if (info->fMask & SIF_TRACKPOS)
            info->nTrackPos = m_info.nTrackPos;
        if (info->fMask & SIF_RANGE) {
            info->nMin = m_info.nMin;
            info->nMax = m_info.nMax;
        }
        return 1;
    }
    case WM_LBUTTONDBLCLK:
        return 1;
    case WM_LBUTTONDOWN:
        OnLButtonDown(point);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(point);
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(point);
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CRect CSkinScrollBar::PartRect(int part, bool forHit) const
{
    const SkinBarGeometry g = ComputeSkinBarGeometry(m_length, m_tile, m_info, forHit);
    int from = 0, to = 0;
    switch (part) {
    case kPartLineUp:
        from = 0, to = g.arrow;
        break;
    case kPartPageUp:
        from = g.arrow, to = g.start;
        break;
    case kPartThumb:
        from = g.start, to = g.start + g.thumb;
        break;
    case kPartPageDown:
        from = g.start + g.thumb, to = m_length - g.arrow;
        break;
    case kPartLineDown:
        from = m_length - g.arrow, to = m_length;
        break;
    default:
        return CRect();
    }
    // Keeps a part whose end falls before its start empty instead of turning it inside out.
    to = std::max(from, to);
    return Vertical() ? CRect(0, from, m_tile, to) : CRect(from, 0, to, m_tile);
}

int CSkinScrollBar::HitTest(CPoint point) const
{
    return SkinBarHitTest(m_length, m_tile, m_info, Along(point));
}

void CSkinScrollBar::OnPaint()
{
    // Made before the early return, so the window is validated even when there is nothing to draw.
    CPaintDC dc(this);
    if (!m_bitmap || m_tile <= 0)
        return;
    CDC tiles;
    tiles.CreateCompatibleDC(&dc);
    HGDIOBJ old = tiles.SelectObject(m_bitmap);
    const bool vertical = Vertical();
    const int w = m_tile;
    for (int arrow : {kPartLineUp, kPartLineDown}) {
        const CRect rect = PartRect(arrow, false);
        // The row is the part's state: 0 normal, 1 hover, 2 pressed.
        const int sx = Column(arrow, vertical) * w, sy = m_rows[arrow] * w;
        // The arrows are copied unscaled unless the bar is too short: length 20 with tile 16
        // leaves arrows of 10, which are shrunk to fit.
        if (rect.Width() == w && rect.Height() == w)
            dc.BitBlt(rect.left, rect.top, w, w, &tiles, sx, sy, SRCCOPY);
        else if (!rect.IsRectEmpty())
            dc.StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), &tiles, sx, sy, w, w, SRCCOPY);
    }
    const int trackX = Column(kPartPageUp, vertical) * w;
    TileOver(&dc, &tiles, trackX, 0, w, w, PartRect(kPartPageUp, false));
    TileOver(&dc, &tiles, trackX, 0, w, w, PartRect(kPartPageDown, false));
    const CRect thumb = PartRect(kPartThumb, false);
    if (!thumb.IsRectEmpty()) {
        const int sx = Column(kPartThumb, vertical) * w, sy = m_rows[kPartThumb] * w;
        // With a tile of 16 the caps take 3 at each end and the 10 between them are repeated, so
        // the ends keep their shape at any thumb length.
        const int middle = w - 2 * kCap;
        if (vertical) {
            dc.BitBlt(0, thumb.top, w, kCap, &tiles, sx, sy, SRCCOPY);
            TileOver(&dc, &tiles, sx, sy + kCap, w, middle, CRect(0, thumb.top + kCap, w, thumb.bottom - kCap));
            dc.BitBlt(0, thumb.bottom - kCap, w, kCap, &tiles, sx, sy + w - kCap, SRCCOPY);
        } else {
            dc.BitBlt(thumb.left, 0, kCap, w, &tiles, sx, sy, SRCCOPY);
            TileOver(&dc, &tiles, sx + kCap, sy, middle, w, CRect(thumb.left + kCap, 0, thumb.right - kCap, w));
            dc.BitBlt(thumb.right - kCap, 0, kCap, w, &tiles, sx + w - kCap, sy, SRCCOPY);
        }
    }
    // The bitmap is deselected before the DC goes, since it belongs to the caller and may be
    // selected elsewhere.
    tiles.SelectObject(old);
    tiles.DeleteDC();
}

void CSkinScrollBar::ShowPart(int part, int row)
{
    // The negative test comes first because the part is used as an index. Page areas have no
    // states, and an unchanged row causes no repaint.
    if (part < 0 || (!IsArrow(part) && part != kPartThumb) || m_rows[part] == row)
        return;
    m_rows[part] = row;
    Invalidate(FALSE);
}

void CSkinScrollBar::Notify(int code, int position)
{
    // The call is synchronous, so a parent that answers with SBM_SETSCROLLINFO has updated the bar
    // by the time it returns.
    if (CWnd* parent = GetParent())
        parent->SendMessage(Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

void CSkinScrollBar::OnLButtonDown(CPoint point)
{
    m_pointer = point;
    // Capture keeps the moves and the release coming when the pointer leaves the bar.
    SetCapture();
    const int part = HitTest(point);
    if (part == kPartThumb) {
        m_dragging = true;
        m_dragStart = point;
        // Starting from the current position keeps the thumb still until the pointer moves; the
        // drag is then measured from this saved point and position.
        m_info.nTrackPos = m_info.nPos;
        m_dragStartPos = m_info.nPos;
    } else if (part != kPartNone) {
        m_pressed = part;
        // The part number is sent as the scroll code, so the part values have to match the SB_
        // codes.
        Notify(part);
        SetTimer(kFirstRepeatTimer, 500);
        m_outside = false;
        if (IsArrow(part))
            ShowPart(part, 2);
    }
}

void CSkinScrollBar::OnTimer(uintptr_t id)
{
    if (id == kFirstRepeatTimer) {
        // Tells OnLButtonUp which of the two timers is running.
        m_repeating = true;
        KillTimer(kFirstRepeatTimer);
        SetTimer(kRepeatTimer, 100);
        OnRepeat();
    } else if (id == kRepeatTimer) {
        OnRepeat();
    }
}

void CSkinScrollBar::OnRepeat()
{
    // Leaving the pressed part only pauses the repeat: the timer runs on, and coming back resumes
    // it.
    if (m_outside)
        return;
    switch (m_pressed) {
    case kPartLineUp:
        if (m_info.nPos == m_info.nMin)
            KillTimer(kRepeatTimer);
        else
            Notify(SB_LINEUP);
        break;
    case kPartLineDown:
        if (m_info.nPos == m_info.nMax)
            KillTimer(kRepeatTimer);
        else
            Notify(SB_LINEDOWN);
        break;
    case kPartPageUp:
    case kPartPageDown:
        // Paging stops once the thumb has reached the pointer. A timer message carries no
        // position, so the one kept by the mouse handlers is used.
        if (HitTest(m_pointer) == kPartThumb)
            KillTimer(kRepeatTimer);
        else
            Notify(m_pressed);
        break;
    default:
        break;
    }
}

void CSkinScrollBar::OnMouseMove(CPoint point)
{
    m_pointer = point;
    if (!m_leaveTracked) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        m_leaveTracked = TrackMouseEvent(&track) != FALSE;
    }
    if (m_dragging) {
        const SkinBarGeometry g = ComputeSkinBarGeometry(m_length, m_tile, m_info, true);
        const int delta = Along(point) - Along(m_dragStart);
        int position = m_dragStartPos;
        // The inverse of the start formula: with range 90 and 152 free pixels, a move of 76 adds
        // 45. A thumb as long as the track has no free pixels, and the division is skipped.
        if (g.track != g.thumb)
            position += static_cast<int>(static_cast<long long>(g.range) * delta / (g.track - g.thumb));
        position = std::min(std::max(position, m_info.nMin), g.range);
        if (position != m_info.nTrackPos) {
            const int old = m_info.nTrackPos;
            m_info.nTrackPos = position;
            // Set directly, because the thumb has to be repainted at its new place even when its
            // row is already 2.
            m_rows[kPartThumb] = 2;
            Invalidate(FALSE);
            Notify(position > old ? SB_LINEDOWN : SB_LINEUP);
        }
        return;
    }
    if (m_pressed != kPartNone) {
        // OnRepeat reads this flag, and a pressed arrow looks normal while the pointer is off it.
        m_outside = HitTest(point) != m_pressed;
        if (IsArrow(m_pressed))
            ShowPart(m_pressed, m_outside ? 0 : 2);
        return;
    }
    const int part = HitTest(point);
    if (part == m_hovered)
        return;
    ShowPart(m_hovered, 0);
    ShowPart(part, 1);
    m_hovered = part;
}

void CSkinScrollBar::OnMouseLeave()
{
    m_leaveTracked = false;
    // The point -1, -1 hits no part, so the normal move code clears the hover look or pauses a
    // press. That code also asks for leave tracking again, so the flag is cleared once more
    // afterwards and the next real move renews the request.
    if (!m_dragging)
        OnMouseMove(CPoint(-1, -1));
    m_leaveTracked = false;
}

void CSkinScrollBar::OnLButtonUp(CPoint point)
{
    m_pointer = point;
    ReleaseCapture();
    if (m_dragging) {
        m_dragging = false;
        // The parent is told while the tracking position still holds the result. After the reset
        // to -1 the thumb follows nPos again, so it stays put only if the parent has stored the
        // new position.
        Notify(SB_THUMBPOSITION, m_info.nTrackPos);
        m_info.nTrackPos = -1;
        m_rows[kPartThumb] = HitTest(point) == kPartThumb ? 1 : 0;
        Invalidate(FALSE);
    } else if (m_pressed != kPartNone) {
        if (m_repeating) {
            KillTimer(kRepeatTimer);
            m_repeating = false;
        } else {
            KillTimer(kFirstRepeatTimer);
        }
        ShowPart(m_pressed, 0);
        m_pressed = kPartNone;
    }
}
