// Skinned scroll bars for any window with standard ones: a frame takes the window's place and shows two skin bars.
#include "SkinScrollFrame.h"

#include "GameHelpers.h"

#include "platform/draw/DrawingHelpers.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Screen.h"

#include <set>

namespace {

constexpr UINT kLimitId = 223, kHorzId = 100, kVertId = 101;
constexpr DWORD kLeftScrollBar = 0x00004000;  // WS_EX_LEFTSCROLLBAR

// The frames alive, so a window's user data is taken for a frame only when it is one.
std::set<CSkinScrollFrame*>& Frames()
{
    // Addresses are only looked up here; the constructor and destructor of a frame keep the set in
    // step with the live objects.
    static std::set<CSkinScrollFrame*> frames;
    return frames;
}

// nTrackPos and fMask are left out, so a difference there alone does not count as a changed state.
bool SameState(const SCROLLINFO& a, const SCROLLINFO& b)
{
    return a.nMin == b.nMin && a.nMax == b.nMax && a.nPage == b.nPage && a.nPos == b.nPos;
}

}  // namespace

// Takes the target's messages first while it is skinned; everything goes on to the target's own
// procedure, and the frame follows what it did.
class CSkinScrollHook : public CWnd {
public:
    explicit CSkinScrollHook(CSkinScrollFrame* frame) : m_frame(frame) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The target is going away while its frame stays, so it is unskinned first. That deletes
        // this hook, so the handle is copied to a local beforehand and no member is touched
        // afterwards; the window's remaining object then gets the message.
        if (message == WM_DESTROY) {
            const HWND target = m_hWnd;
            UnskinScrollWindow(this);  // deletes this hook
            CWnd* now = CWnd::FromHandlePermanent(target);
            return now ? now->WindowProc(message, wParam, lParam) : 0;
        }
        CSkinScrollFrame* frame = m_frame;
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        // While the frame itself scrolls or lays out the target, the follow-up is skipped:
        // OnScroll syncs the bar on its own, and a size calculation caused by OnLayout does not
        // post another layout.
        if (frame->m_busy)
            return result;
        if (message == WM_ERASEBKGND)
            frame->AfterTargetErase();
        else if (message == WM_NCCALCSIZE && lParam)
            frame->AfterTargetCalcSize(reinterpret_cast<RECT*>(lParam));
        else
            frame->SyncBars(true);  // the message may have moved the target's scroll state
        return result;
    }

private:
    CSkinScrollFrame* m_frame;
};

CSkinScrollFrame::CSkinScrollFrame()
{
    Frames().insert(this);
}

CSkinScrollFrame::~CSkinScrollFrame()
{
    Frames().erase(this);
}

// The user data could be anything the window stored, so the pointer is looked up in Frames()
// before it is dereferenced. The m_target test then rejects a live frame that belongs to another
// window.
CSkinScrollFrame* CSkinScrollFrame::FromTarget(HWND target)
{
    CWnd* wnd = CWnd::FromHandlePermanent(target);
    if (!wnd)
        return nullptr;
    auto* frame = reinterpret_cast<CSkinScrollFrame*>(wnd->GetWindowLongPtr(GWL_USERDATA));
    return Frames().count(frame) && frame->m_target == target ? frame : nullptr;
}

// Builds the frame in the target's place, then moves the target inside and hooks it. The target's
// user data is overwritten with the frame pointer and set to 0 on detaching, so a skinned window
// cannot keep data of its own there.
BOOL CSkinScrollFrame::SkinWindow(CWnd* target, HBITMAP bitmap)
{
    m_bitmap = bitmap;
    m_tile = GetBitmapSize(bitmap).cx / 9;

    CWnd* parent = target->GetParent();
    CRect rect;
    target->GetWindowRect(&rect);
    if (parent)
        parent->ScreenToClient(&rect);
    const UINT id = static_cast<UINT>(target->GetDlgCtrlID());
    const DWORD style = target->GetStyle();
    const DWORD exStyle = target->GetExStyle();

    DWORD frameStyle = WS_CHILD | (style & WS_VISIBLE);
    DWORD frameExStyle = 0;
    CSize size(rect.Width(), rect.Height());
    // The frame takes over the border and client edge, and the target shrinks by what they occupy.
    // With a 1-pixel border and a 2-pixel edge, a 200-pixel-wide target becomes 200 - 2 - 4 = 194
    // wide.
    if (style & WS_BORDER) {
        target->ModifyStyle(WS_BORDER, 0);
        size.cx -= 2 * GetSystemMetrics(SM_CXBORDER);
        size.cy -= 2 * GetSystemMetrics(SM_CXBORDER);
        frameStyle |= WS_BORDER;
    }
    if (exStyle & WS_EX_TOOLWINDOW)
        frameExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    if (exStyle & WS_EX_CLIENTEDGE) {
        target->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
        size.cx -= 2 * GetSystemMetrics(SM_CXEDGE);
        size.cy -= 2 * GetSystemMetrics(SM_CXEDGE);
        frameExStyle |= WS_EX_CLIENTEDGE;
    }
    if (!CreateEx(frameExStyle, nullptr, "SkinScrollBarFrame", frameStyle, rect, parent, id))
        return FALSE;

    m_limit.Create(nullptr, "LIMIT", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), this, kLimitId);
    // Both bars start hidden and empty; AfterTargetCalcSize places and shows them according to the
    // target's scroll styles.
    m_hbar.Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), this, kHorzId);
    m_vbar.Create(nullptr, "", WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), this, kVertId);
    m_hbar.SetBitmap(bitmap);
    m_vbar.SetBitmap(bitmap);

    m_target = target->m_hWnd;
    target->SetParent(&m_limit);
    target->SetWindowLongPtr(GWL_USERDATA, reinterpret_cast<intptr_t>(this));
    m_hook = std::make_unique<CSkinScrollHook>(this);
    // The hook goes in after the reparenting but before the move below, so that the size
    // calculations which follow reach AfterTargetCalcSize.
    m_hook->SubclassWindow(m_target);

    target->MoveWindow(0, 0, std::max<int>(0, size.cx), std::max<int>(0, size.cy), TRUE);
    // The frame is new, so the target's client area is worked out again with the hook in place.
    target->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // Sent rather than posted, so the clipping window has its size before this returns; until then
    // it is 0 x 0 and hides the target.
    SendMessage(WM_SCROLL_FRAME_LAYOUT, (target->GetStyle() & WS_VSCROLL) != 0,
                (target->GetExStyle() & kLeftScrollBar) != 0);
    return TRUE;
}

// Can run twice: the hook is gone after the first call, and a null m_target ends it at once.
// m_target itself is left for the caller to clear.
void CSkinScrollFrame::DetachTarget()
{
    if (!m_target)
        return;
    if (m_hook) {
        m_hook->Detach();
        m_hook.reset();
    }
    if (CWnd* target = CWnd::FromHandlePermanent(m_target))
        target->SetWindowLongPtr(GWL_USERDATA, 0);
}

// Clearing m_target early makes the size, layout and destroy handling triggered from here on skip
// the target. The target must move back to the parent before DestroyWindow, which would otherwise
// destroy it as a descendant. The frame is deleted during that last call, so nothing may follow
// it.
void CSkinScrollFrame::Unskin()
{
    const HWND targetHandle = m_target;
    DetachTarget();
    m_target = nullptr;
    CWnd* target = CWnd::FromHandlePermanent(targetHandle);
    CWnd* parent = GetParent();
    if (target && parent) {
        CRect rect;
        GetWindowRect(&rect);
        parent->ScreenToClient(&rect);
        target->SetParent(parent);
        target->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    }
    DestroyWindow();
}

void CSkinScrollFrame::PostNcDestroy()
{
    delete this;
}

LRESULT CSkinScrollFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL:
        // Only messages from the two skin bars are passed to the target; other scroll messages
        // take the default path.
        if (lParam == reinterpret_cast<LPARAM>(m_vbar.m_hWnd) || lParam == reinterpret_cast<LPARAM>(m_hbar.m_hWnd)) {
            OnScroll(message, wParam, reinterpret_cast<HWND>(lParam));
            return 0;
        }
        break;
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        CWnd* target = m_target ? CWnd::FromHandlePermanent(m_target) : nullptr;
        // A frame collapsed to zero width or height leaves the target at its last size.
        if (target && LOWORD(lParam) && HIWORD(lParam))
            target->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return result;
    }
    case WM_SCROLL_FRAME_LAYOUT:
        OnLayout(wParam != 0, lParam != 0);
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_DESTROY:
        // Destroyed with its parent: the target (inside) goes too, without the hook.
        DetachTarget();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSkinScrollFrame::OnScroll(UINT message, WPARAM wParam, HWND bar)
{
    CWnd* target = m_target ? CWnd::FromHandlePermanent(m_target) : nullptr;
    if (!target)
        return;
    const int code = LOWORD(wParam);
    m_busy = true;
    // A zero lParam makes the message look like one from the window's own standard bar.
    target->SendMessage(message, MAKEWPARAM(code, HIWORD(wParam)), 0);
    m_busy = false;
    // During a thumb drag the bar is not given the target's state, which could pull the thumb away
    // from the pointer; a later code brings them together.
    if (code == SB_THUMBTRACK)
        return;
    CSkinScrollBar& skin = bar == m_vbar.m_hWnd ? m_vbar : m_hbar;
    SyncBar(skin, message == WM_VSCROLL ? SB_VERT : SB_HORZ, true);
}

bool CSkinScrollFrame::SyncBar(CSkinScrollBar& bar, int which, bool always)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_target, which, &info);
    // With always set, the state is sent and true returned without comparing.
    if (!always && SameState(info, bar.Info()))
        return false;
    info.fMask = SIF_ALL;
    bar.SendMessage(SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    return true;
}

void CSkinScrollFrame::SyncBars(bool onlyChanged)
{
    if (!m_target)
        return;
    // A bar being dragged keeps its own state until the drag is over, and a hidden one is skipped.
    if (m_vbar.IsWindowVisible() && !m_vbar.Dragging())
        SyncBar(m_vbar, SB_VERT, !onlyChanged);
    if (m_hbar.IsWindowVisible() && !m_hbar.Dragging())
        SyncBar(m_hbar, SB_HORZ, !onlyChanged);
}

// Sizes the clipping window to the frame less the skin bars. With a 200 x 100 client area,
// 16-pixel tiles and both bars, it becomes 184 x 84. The target keeps its full size, so its own
// bars fall outside; for a left bar it is shifted by -16 to push that strip out.
void CSkinScrollFrame::OnLayout(bool vertical, bool leftBar)
{
    CWnd* target = m_target ? CWnd::FromHandlePermanent(m_target) : nullptr;
    if (!target)
        return;
    m_busy = true;
    CRect area;
    GetClientRect(&area);
    if (m_hbar.IsWindowVisible())
        area.bottom -= m_tile;
    int targetX = 0;
    if (vertical && leftBar) {
        area.left += m_tile;
        targetX = -m_tile;
    } else if (vertical) {
        area.right -= m_tile;
    }
    m_limit.MoveWindow(area.left, area.top, std::max(0, area.Width()), std::max(0, area.Height()), TRUE);
    target->SetWindowPos(nullptr, targetX, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_busy = false;
}

void CSkinScrollFrame::OnPaint()
{
    // Constructed before the early return, because it is what validates the update region; without
    // it WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (!m_bitmap || m_tile <= 0 || m_corner == 0)
        return;
    CRect client;
    GetClientRect(&client);
    const int x = m_corner == 1 ? 0 : client.right - m_tile;
    // The corner tile is in column 8, so 16-pixel tiles put it at x = 128; a left corner takes row
    // 1 and a right corner row 0.
    DrawBitmapPart(&dc, x, client.bottom - m_tile, m_tile, m_tile, m_bitmap, 8 * m_tile, m_corner == 1 ? m_tile : 0,
                   SRCCOPY);
}

void CSkinScrollFrame::AfterTargetErase()
{
    CWnd* target = CWnd::FromHandlePermanent(m_target);
    if (!target)
        return;
    const DWORD style = target->GetStyle();
    for (int which : {SB_VERT, SB_HORZ}) {
        if (!(style & (which == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
            continue;
        CSkinScrollBar& bar = which == SB_VERT ? m_vbar : m_hbar;
        // The bar is disabled when everything fits on one page: nMax 99 with nPage 100 disables
        // it, nMax 100 enables it. This is reconsidered only when the state changed.
        if (SyncBar(bar, which, false))
            bar.EnableWindow(bar.Info().nMax >= static_cast<int>(bar.Info().nPage));
    }
}

void CSkinScrollFrame::AfterTargetCalcSize(RECT* client)
{
    CWnd* target = CWnd::FromHandlePermanent(m_target);
    if (!target)
        return;
    const DWORD style = target->GetStyle();
    const bool vertical = (style & WS_VSCROLL) != 0;
    const bool horizontal = (style & WS_HSCROLL) != 0;
    const bool left = (target->GetExStyle() & kLeftScrollBar) != 0;
    // The target's client area was reduced by the system bar width, but the skin bar is one tile
    // wide, so the difference is given back. A 17-pixel system bar and 16-pixel tiles widen it by
    // 1; wider tiles give a negative value and narrow it.
    const int widen = GetSystemMetrics(SM_CXVSCROLL) - m_tile;
    if (vertical) {
        if (left)
            client->left -= widen;
        else
            client->right += widen;
    }
    if (horizontal)
        client->bottom += widen;
    if (vertical) {
        // The vertical bar stops at the client's bottom edge, which leaves the corner square to
        // OnPaint when both bars show.
        const CRect place = left ? CRect(client->left - m_tile, 0, client->left, client->bottom)
                                 : CRect(client->right, 0, client->right + m_tile, client->bottom);
        m_vbar.MoveWindow(place.left, place.top, place.Width(), std::max(0, place.Height()), TRUE);
    }
    m_vbar.ShowWindow(vertical ? SW_SHOW : SW_HIDE);
    if (horizontal) {
        const CRect place = left ? CRect(client->left, client->bottom, client->right, client->bottom + m_tile)
                                 : CRect(0, client->bottom, client->right, client->bottom + m_tile);
        m_hbar.MoveWindow(place.left, place.top, std::max(0, place.Width()), place.Height(), TRUE);
    }
    m_hbar.ShowWindow(horizontal ? SW_SHOW : SW_HIDE);
    m_corner = vertical && horizontal ? (left ? 1 : 2) : 0;
    // Posted so that the target is not moved in the middle of its own size calculation; by then
    // the bars' visibility, which OnLayout reads, is settled.
    PostMessage(WM_SCROLL_FRAME_LAYOUT, vertical, left);
}

void FollowTargetScroll(HWND target)
{
    // Does nothing while the frame is passing a scroll on, since OnScroll decides afterwards
    // whether to sync.
    if (CSkinScrollFrame* frame = CSkinScrollFrame::FromTarget(target); frame && !frame->m_busy)
        frame->SyncBars(true);
}

// Returns null for a missing window or when the frame cannot be created. The caller must not
// delete the result, which becomes invalid once the frame's window is destroyed.
CSkinScrollFrame* SkinScrollWindow(CWnd* target, HBITMAP bitmap)
{
    if (!target || !target->m_hWnd)
        return nullptr;
    auto* frame = new CSkinScrollFrame;
    if (!frame->SkinWindow(target, bitmap)) {
        delete frame;  // no window was made, so nothing else deletes it
        return nullptr;
    }
    return frame;
}

BOOL UnskinScrollWindow(CWnd* target)
{
    if (!target || !target->m_hWnd)
        return TRUE;
    // Only the handle is used, so the hook can pass itself here in place of the target's own
    // object.
    if (CSkinScrollFrame* frame = CSkinScrollFrame::FromTarget(target->m_hWnd))
        frame->Unskin();
    return TRUE;
}
