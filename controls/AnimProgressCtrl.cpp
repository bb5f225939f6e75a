// A skinned progress bar of three pictures (track, cap, bar) that slides to each new position.
#include "AnimProgressCtrl.h"

#include "NoEraseBkgnd.h"

#include "platform/draw/DrawingHelpers.h"
#include "platform/win/ClientDC.h"
#include "platform/win/PaintDC.h"
#include "platform/win/WindowHost.h"

#include <algorithm>
#include <cstdint>

// Shows a value as three pictures blended in turn into an off-screen picture, which is then copied
// to the window. SetPos picks a target and starts the timer; a tick moves the shown value one
// signed step and invalidates the bar's rectangle, and the next paint turns the value into a
// visible width. The off-screen picture outlives single paints and is made anew on a size change,
// when the parent's pixels must be copied in again. The track picture has to be loaded before
// Create, which takes the window's size from it.
CAnimProgressCtrl::CAnimProgressCtrl() = default;

// The window goes while the object is still whole, so messages sent during its destruction still
// reach this class's WindowProc and find the pictures alive.
CAnimProgressCtrl::~CAnimProgressCtrl()
{
    DestroyWindow();
}

bool CAnimProgressCtrl::SetBackImage(const char* path)
{
    return LoadImageFile(m_back.get(), path, true);
}

bool CAnimProgressCtrl::SetFillImage(const char* path)
{
    return LoadImageFile(m_cap.get(), path, true);
}

void CAnimProgressCtrl::SetFillOffset(int x, int y)
{
    m_capPos = CPoint(x, y);
}

void CAnimProgressCtrl::SetThumbImage(const char* path)
{
    const bool loaded = LoadImageFile(m_bar.get(), path, true);
    // Left and top stay as SetThumbOffset put them. After a failed load the rectangle is empty.
    m_barRect.right = m_barRect.left + (loaded ? m_bar->GetWidth() : 0);
    m_barRect.bottom = m_barRect.top + (loaded ? m_bar->GetHeight() : 0);
}

void CAnimProgressCtrl::SetThumbOffset(int x, int y)
{
    m_barPos = CPoint(x, y);
    const int width = m_bar->IsNull() ? 0 : m_bar->GetWidth();
    const int height = m_bar->IsNull() ? 0 : m_bar->GetHeight();
    m_barRect = CRect(x, y, x + width, y + height);
}

int CAnimProgressCtrl::SetStep(int step)
{
    const int previous = m_step;
    m_step = step;
    return previous;
}

void CAnimProgressCtrl::SetRange(int a, int b)
{
    // The cut comes before the sorting: SetRange(0, 40000) turns 40000 into -25536 and yields the
    // range -25536 to 0. Sorted ends also meet the demand of std::clamp in SetPos that the lower
    // bound is not above the upper.
    const int low = static_cast<int16_t>(a), high = static_cast<int16_t>(b);
    m_min = std::min(low, high);
    m_max = std::max(low, high);
}

// A step of 0 could never reach a target: the value jumps there and no timer runs.
int CAnimProgressCtrl::SetPos(int pos)
{
    const int previous = m_value;
    if (pos == m_value)
        return previous;
    m_target = std::clamp(pos, m_min, m_max);
    if (m_step == 0) {
        m_value = m_target;
        if (m_hWnd)
            InvalidateRect(&m_barRect, TRUE);
        return previous;
    }
    // The size of the step is kept and its sign follows the direction: at value 50 with step 5 and
    // target 20 it becomes -5, which GetStep then returns.
    const int size = m_step < 0 ? -m_step : m_step;
    m_step = m_target < m_value ? -size : size;
    if (m_hWnd)
        SetTimer(kTimer, 1);
    return previous;
}

BOOL CAnimProgressCtrl::Create(CWnd* parent)
{
    if (m_back->IsNull())
        return FALSE;
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, m_back->GetWidth(), m_back->GetHeight()),
                        parent, kId);
}

void CAnimProgressCtrl::MoveTo(int x, int y)
{
    CRect rect;
    GetWindowRect(&rect);
    MoveWindow(x, y, rect.Width(), rect.Height(), TRUE);
}

// A maximum of 0 or less shows the cap width only; the width never passes the bar picture.
int CAnimProgressCtrl::GetBarWidth() const
{
    if (m_cap->IsNull())
        return 0;
    const int capWidth = m_cap->GetWidth();
    const int barWidth = m_bar->IsNull() ? 0 : m_bar->GetWidth();
    if (m_value == 0 || m_max <= 0)
        return std::min(capWidth, barWidth);
    if (m_value == m_max)
        return barWidth;
    // The width is counted from 0, not from m_min. With a maximum of 100, a cap of 10 and a bar of
    // 200 pixels, value 50 gives 100 + 10 = 110, and value 98 gives 206, cut to 200. A negative
    // result is cut to 0. The product is taken in 64 bits, as a large value and a wide picture
    // could overflow 32.
    const int64_t width = static_cast<int64_t>(m_value) * barWidth / m_max + capWidth;
    return static_cast<int>(std::clamp<int64_t>(width, 0, barWidth));
}

void CAnimProgressCtrl::OnTimer()
{
    m_value += m_step;
    InvalidateRect(&m_barRect, TRUE);
    // The last step may overshoot: from 8 with step 5 and target 10 the value reaches 13 and is
    // set back to 10 before the timer stops.
    if ((m_step > 0 && m_value >= m_target) || (m_step <= 0 && m_value <= m_target)) {
        m_value = m_target;
        KillTimer(kTimer);
    }
}

void CAnimProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (!m_offscreenMade) {
        m_offscreen->Create(&dc, std::max<int>(client.Width(), 1), std::max<int>(client.Height(), 1));
        m_offscreenMade = true;
    }
    CDC* off = m_offscreen.get();
    // This must come before the pictures are blended, or the parent's pixels would cover them. A
    // false result leaves the flag down, and the next paint tries again.
    if (!m_groundTaken)
        m_groundTaken = TakeParentGround(off);
    if (!m_back->IsNull())
        m_back->AlphaBlend(off, m_backPos.x, m_backPos.y);
    if (!m_cap->IsNull())
        m_cap->AlphaBlend(off, m_capPos.x, m_capPos.y);
    if (!m_bar->IsNull()) {
        // The source starts at bw - w, so the right end of the bar is the part that shows: with
        // 200 pixels and a width of 110, columns 90 to 199 land at m_barPos.
        const int w = GetBarWidth();
        const int bw = m_bar->GetWidth(), bh = m_bar->GetHeight();
        if (w > 0)
            m_bar->AlphaBlend(off, m_barPos.x, m_barPos.y, w, bh, bw - w, 0, w, bh);
    }
    dc.BitBlt(0, 0, client.Width(), client.Height(), off, 0, 0, SRCCOPY);
}

// The window has a surface of its own here: the pictures' translucent edges would otherwise
// blend over the new surface's black. What the parent painted under the bar is copied in once.
bool CAnimProgressCtrl::TakeParentGround(CDC* dc)
{
    CWnd* parent = GetParent();
    auto* host = parent ? dynamic_cast<CWindowHost*>(parent->GetWidget()) : nullptr;
    QImage* target = dc->GetImage();
    if (!host || !target || host->m_buffer.isNull())
        return false;
    CRect rect;
    GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    const QImage under = host->m_buffer.copy(rect.left, rect.top, rect.Width(), rect.Height());
    // Both sizes limit the copy, since the off-screen picture and the piece of the parent's buffer
    // may differ in size.
    for (int y = 0; y < under.height() && y < target->height(); ++y)
        for (int x = 0; x < under.width() && x < target->width(); ++x)
            target->setPixel(x, y, under.pixel(x, y));
    return true;
}

void CAnimProgressCtrl::OnSize(int width, int height)
{
    CClientDC dc(this);
    m_offscreen->Create(&dc, std::max(width, 1), std::max(height, 1));
    m_offscreenMade = true;
    // The new surface holds none of the parent's pixels, so the next paint has to fetch them
    // again.
    m_groundTaken = false;
    Invalidate(TRUE);
}

LRESULT CAnimProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimer)
            OnTimer();
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE:
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ERASEBKGND:
        return NoEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
