// A window's standard scroll bars: range, page, position, visibility and state.
#include "Wnd.h"

#include "Messaging.h"
#include "StandardScrollBar.h"
#include "WindowHost.h"

#include <QScrollBar>

namespace {
// Reads and changes a window's standard scroll bars. The functions that take a handle hold the
// logic, and the CWnd members pass m_hWnd on to them. A handle leads to its CWindowHost, and the
// host to the CStandardScrollBar that holds range, page, position and arrow state; whether the bar
// is shown is a style bit of the host instead. Setters ask the host for the bar with true, while
// getters accept that there is none yet and answer for it themselves. Without a host the results
// are 0 or FALSE.
CWindowHost* HostOf(HWND hwnd, const char* call)
{
    AssertUiThread(call);
    return CWindowHost::FromHwnd(hwnd);
}

// Whatever is not SB_VERT gives the horizontal bit, so ShowScrollBar splits SB_BOTH into two calls
// before it gets here.
DWORD StyleOf(int bar)
{
    return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

// Shows or hides a bar by its style bit; the client area changes with it.
void SetBarShown(CWindowHost* host, int bar, bool show)
{
    const DWORD flag = StyleOf(bar);
    // No change, no FrameChanged: setting the same range again does not lay the frame out anew.
    if (((host->m_style & flag) != 0) == show)
        return;
    host->m_style = show ? (host->m_style | flag) : (host->m_style & ~flag);
    host->FrameChanged();
}
}  // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL)
{
    CWindowHost* host = HostOf(hwnd, "SetScrollInfo");
    CStandardScrollBar* scroll = host && info ? host->Bar(bar, true) : nullptr;
    if (!scroll)
        return 0;
    const int pos = scroll->SetInfo(*info);
    // Only a new range or page can show or hide the bar. A call with SIF_POS alone, as
    // SetScrollPos makes, leaves a bar hidden by ShowScrollBar hidden.
    if (info->fMask & (SIF_RANGE | SIF_PAGE))
        SetBarShown(host, bar, scroll->Scrollable() || (info->fMask & SIF_DISABLENOSCROLL));
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    CWindowHost* host = HostOf(hwnd, "GetScrollInfo");
    if (!host || !info || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    // A window that never set a range has the empty one, 0 to 0.
    if (CStandardScrollBar* scroll = host->Bar(bar))
        scroll->GetInfo(info);
    else
        CStandardScrollBar(host, bar == SB_VERT).GetInfo(info);
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    // Read before the set below, which overwrites it.
    const int old = GetScrollPos(hwnd, bar);
    info.nPos = pos;
    SetScrollInfo(hwnd, bar, &info, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    // Checked here because SetScrollInfo returns 0 both for a missing window and for position 0.
    if (!CWindowHost::FromHwnd(hwnd))
        return FALSE;
    SetScrollInfo(hwnd, bar, &info, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
    // The zeros are what the caller gets in minPos and maxPos when GetScrollInfo fails, since it
    // then returns before filling the structure.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    const BOOL ok = GetScrollInfo(hwnd, bar, &info);
    if (minPos)
        *minPos = info.nMin;
    if (maxPos)
        *maxPos = info.nMax;
    return ok;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    CWindowHost* host = HostOf(hwnd, "ShowScrollBar");
    if (!host || bar < SB_HORZ || bar > SB_BOTH || bar == SB_CTL)
        return FALSE;
    if (bar == SB_VERT || bar == SB_BOTH)
        SetBarShown(host, SB_VERT, show != FALSE);
    if (bar == SB_HORZ || bar == SB_BOTH)
        SetBarShown(host, SB_HORZ, show != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    CWindowHost* host = HostOf(hwnd, "EnableScrollBar");
    // bar is unsigned here: a negative value from the CWnd member wraps to a huge one and is
    // refused by the first comparison.
    if (!host || bar > SB_BOTH || bar == SB_CTL)
        return FALSE;
    // Arrow state can be set before any range is; the style bit stays as it is, so this does not
    // show the bar.
    if (bar == SB_VERT || bar == SB_BOTH)
        host->Bar(SB_VERT, true)->SetArrows(arrows);
    if (bar == SB_HORZ || bar == SB_BOTH)
        host->Bar(SB_HORZ, true)->SetArrows(arrows);
    return TRUE;
}

BOOL GetScrollBarInfo(HWND hwnd, LONG object, PSCROLLBARINFO info)
{
    CWindowHost* host = HostOf(hwnd, "GetScrollBarInfo");
    if (!host || !info || (object != OBJID_VSCROLL && object != OBJID_HSCROLL))
        return FALSE;
    const int bar = object == OBJID_VSCROLL ? SB_VERT : SB_HORZ;
    *info = SCROLLBARINFO{sizeof(SCROLLBARINFO), {0, 0, 0, 0}, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}};
    CStandardScrollBar* scroll = host->Bar(bar);
    // A bar that is missing or hidden is still a successful answer: the invisible state with an
    // empty rectangle.
    if (!scroll || !scroll->Visible()) {
        info->rgstate[0] = STATE_SYSTEM_INVISIBLE;
        return TRUE;
    }
    const QRect place = scroll->Rect();
    const QPoint origin = host->mapToGlobal(place.topLeft());
    // Right and bottom lie one past the last pixel, as in a RECT: a bar at x 100 and 17 wide ends
    // at 117, where QRect::right() would give 116.
    info->rcScrollBar = RECT{origin.x(), origin.y(), origin.x() + place.width(), origin.y() + place.height()};
    scroll->ThumbSpan(&info->xyThumbTop, &info->xyThumbBottom, &info->dxyLineButton);
    if (!scroll->Widget()->isEnabled())
        info->rgstate[0] = STATE_SYSTEM_UNAVAILABLE;
    // Entry 0 describes the whole bar, entry 1 the left or up arrow and entry 5 the right or down
    // arrow.
    if (scroll->Arrows() & ESB_DISABLE_LTUP)
        info->rgstate[1] = STATE_SYSTEM_UNAVAILABLE;
    if (scroll->Arrows() & ESB_DISABLE_RTDN)
        info->rgstate[5] = STATE_SYSTEM_UNAVAILABLE;
    return TRUE;
}

int CWnd::SetScrollInfo(int bar, LPCSCROLLINFO info, BOOL redraw)
{
    return ::SetScrollInfo(m_hWnd, bar, info, redraw);
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const
{
    if (!info)
        return FALSE;
    // The function by handle takes its mask from the structure, so the caller's cbSize and fMask
    // are overwritten.
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw)
{
    return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}

int CWnd::GetScrollPos(int bar) const
{
    return ::GetScrollPos(m_hWnd, bar);
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw)
{
    ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}

void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const
{
    ::GetScrollRange(m_hWnd, bar, minPos, maxPos);
}

int CWnd::GetScrollLimit(int bar) const
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(m_hWnd, bar, &info))
        return 0;
    // At the last position the page ends on nMax: range 0 to 100 with page 10 gives 100 - 9 = 91.
    // Page 0 counts as no reduction and gives 100. A page larger than the range, 0 to 5 with page
    // 10, would give -4 and is held at nMin, 0.
    return std::max(info.nMin, info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0));
}

void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show);
}

BOOL CWnd::EnableScrollBar(int bar, UINT arrows)
{
    return ::EnableScrollBar(m_hWnd, static_cast<UINT>(bar), arrows);
}

BOOL CWnd::GetScrollBarInfo(LONG object, PSCROLLBARINFO info) const
{
    return ::GetScrollBarInfo(m_hWnd, object, info);
}
