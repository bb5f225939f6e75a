// A window object: creates, finds and drives a window through its handle.
#include "Wnd.h"

#include "Font.h"
#include "GbkText.h"
#include "Rgn.h"
#include "Screen.h"
#include "WinApp.h"
#include "WindowHost.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

namespace {
// The offscreen platform (tests) can neither shape, raise nor activate windows.
bool RealDisplay()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}
}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // An object that gets the window's messages (through CreateEx or SubclassWindow) takes the
    // window down with it. One that was only attached, or the plain one FromHandle makes, just
    // lets go of the handle.
    if (!m_hWnd)
        return;
    if (m_routed)
        DestroyWindow();
    else
        Detach();
}

// Looks the host up from the handle on each call instead of keeping a pointer, so callers must
// expect null once the window is gone. The call argument only names the caller in the thread
// check.
CWindowHost* CWnd::Host(std::source_location call) const
{
    AssertUiThread(call.function_name());
    return CWindowHost::FromHwnd(m_hWnd);
}

QWidget* CWnd::GetWidget() const
{
    return Host();
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* param)
{
    return CreateEx(0, className, windowName, style, rect, parent, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char*, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, void* param)
{
    // One object stands for one window at a time; it must be detached or its window destroyed
    // before it can create another.
    if (m_hWnd)
        return FALSE;
    WinLayerInit();
    CWindowHost* parentHost = parent ? parent->Host() : nullptr;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !parentHost)
        return FALSE;
    Qt::WindowFlags flags = Qt::Widget;
    if (!child) {
        flags = Qt::Window;
        // WS_CAPTION is made of two bits, one of them WS_BORDER, so the test compares the whole
        // mask. A plain non-zero test would give a title bar to a window that has only a border.
        if ((style & WS_CAPTION) != WS_CAPTION)
            flags |= Qt::FramelessWindowHint;
        if (exStyle & WS_EX_TOOLWINDOW)
            flags |= Qt::Tool;
        else if (parentHost)
            flags |= Qt::Dialog;  // an owned window: the display keeps it above its owner
        if (exStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
    }
    auto* host = new CWindowHost(parentHost, flags);
    // Visibility and the disabled state are not kept here: GetStyle works them out from the widget
    // and from m_disabled, so a stored copy could contradict them.
    host->m_style = style & ~(WS_VISIBLE | WS_DISABLED);
    host->m_exStyle = exStyle;
    // Only a child has a control id; for any other window the argument is dropped and the id is 0.
    host->m_id = child ? static_cast<int>(id) : 0;
    host->m_text = windowName ? windowName : "";
    if (!child)
        host->setWindowTitle(FromGbk(host->m_text));
    host->m_hWnd = CWindowRegistry::Instance().Add(host);
    host->setGeometry(rect.left, rect.top, std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top));
    // A window owned by a disabled one still takes input.
    host->SetDisabled((style & WS_DISABLED) != 0);
    // Hidden for good until shown: Qt would otherwise show a child along with its parent.
    host->setVisible(false);
    // From here on the object is the window's message target. This must come before
    // LayoutNonClient and WM_CREATE, or the object's own handlers would miss the first messages.
    // It goes to the front of m_attached so that FromHandlePermanent still finds it first if m_wnd
    // is ever null.
    StoreHandle(m_hWnd, host->m_hWnd);
    m_routed = true;
    host->m_wnd = this;
    host->m_attached.insert(host->m_attached.begin(), this);
    if (!child)
        WatchSystemMenuKey();
    // As on Windows, WM_NCCALCSIZE comes before WM_CREATE.
    host->LayoutNonClient();

    // The height comes before the width and the top before the left, as the structure lays them
    // out. The style is the one asked for, so a handler sees WS_VISIBLE although the window is
    // still hidden.
    CREATESTRUCT create{param,
                        parent ? parent->m_hWnd : nullptr,
                        rect.bottom - rect.top,
                        rect.right - rect.left,
                        rect.top,
                        rect.left,
                        static_cast<LONG>(style),
                        windowName,
                        exStyle};
    if (host->Dispatch(WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // The WM_CREATE handler can have let go of the handle or destroyed the window without
    // answering -1, so the handle is checked again.
    if (!m_hWnd)
        return FALSE;
    // The move is repeated after WM_CREATE so that the window gets its WM_MOVE and WM_SIZE when
    // its handler has already set up what they arrange. Their handlers may end the window too,
    // hence the checks that follow.
    host->MoveTo(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (m_hWnd && (style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return m_hWnd ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow()
{
    return ::DestroyWindow(m_hWnd);
}

BOOL DestroyWindow(HWND hwnd)
{
    AssertUiThread("DestroyWindow");
    CWindowHost* host = CWindowHost::FromHwnd(hwnd);
    if (!host)
        return FALSE;
    host->Destroy();
    return TRUE;
}

// Gives the object the handle without making it the message target: m_wnd stays as it is and the
// object goes to the back of the list. Use SubclassWindow to receive the messages.
BOOL CWnd::Attach(HWND hwnd)
{
    CWindowHost* host = CWindowHost::FromHwnd(hwnd);
    if (!host || m_hWnd)
        return FALSE;
    StoreHandle(m_hWnd, hwnd);
    host->m_attached.push_back(this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (CWindowHost* host = Host()) {
        auto& list = host->m_attached;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // The object on top of the chain hands the messages back to the one it subclassed. For the
        // object that created the window m_super is null, and the host is left without a target.
        if (m_routed && host->m_wnd == this)
            host->m_wnd = m_super;
    }
    StoreHandle(m_hWnd, nullptr);
    m_routed = false;
    m_super = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    CWindowHost* host = CWindowHost::FromHwnd(hwnd);
    if (!host || m_hWnd)
        return FALSE;
    StoreHandle(m_hWnd, hwnd);
    // The former target is remembered so that DefWindowProc can pass on what this object leaves.
    // If A created the window and B subclasses it, m_wnd is B and B's m_super is A.
    m_super = host->m_wnd;
    m_routed = true;
    host->m_wnd = this;
    host->m_attached.insert(host->m_attached.begin(), this);
    // Called last, when the handle and the routing are in place, so an override can already use
    // the window.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

// Finds an object only if one really belongs to the window, and never makes one. The message
// target comes first, then the first attached object; the plain object from FromHandle is not
// counted.
CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    CWindowHost* host = CWindowHost::FromHwnd(hwnd);
    if (!host)
        return nullptr;
    if (host->m_wnd)
        return host->m_wnd;
    return host->m_attached.empty() ? nullptr : host->m_attached.front();
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (CWnd* wnd = FromHandlePermanent(hwnd))
        return wnd;
    CWindowHost* host = CWindowHost::FromHwnd(hwnd);
    if (!host)
        return nullptr;
    if (!host->m_plain) {
        host->m_plain = std::make_unique<CWnd>();
        // The handle is set directly and not through Attach, which would list the plain object in
        // m_attached and make FromHandlePermanent take it for a real one. The host owns it, so
        // callers must not keep the pointer beyond the window's life.
        host->m_plain->m_hWnd = hwnd;
    }
    return host->m_plain.get();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A message about a control is offered to the control itself first; if it takes it, its result
    // is the answer and the default handling is skipped.
    if (Reflect(message, wParam, lParam, &result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

// Finds the control a parent's message speaks of and lets that control handle it through
// OnChildNotify. Returns true, with the answer in result, only when the control took the message.
bool CWnd::Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    HWND from = nullptr;
    switch (message) {
    case WM_COMMAND:
        from = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        from = lParam ? reinterpret_cast<NMHDR*>(lParam)->hwndFrom : nullptr;
        break;
    case WM_DRAWITEM:
        from = lParam ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
        break;
    case WM_MEASUREITEM: {
        // The record names the control by id only (menus have none).
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        CWnd* control = item && item->CtlType != ODT_MENU ? GetDlgItem(static_cast<int>(item->CtlID)) : nullptr;
        from = control ? control->m_hWnd : nullptr;
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        from = reinterpret_cast<HWND>(lParam);  // null for the window's own bars
        break;
    default:
        // The WM_CTLCOLOR family carries the control in lParam.
        if (message >= 0x0132 && message <= 0x0138)
            from = reinterpret_cast<HWND>(lParam);
        break;
    }
    // There is nobody to reflect to when no control is named, as with a menu's WM_COMMAND, or when
    // the window names itself.
    if (!from || from == m_hWnd)
        return false;
    CWnd* child = FromHandlePermanent(from);
    return child && child->OnChildNotify(message, wParam, lParam, result);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed object gets the message through its full WindowProc, its overrides included.
    // The chain goes down one m_super at a time, and the object without one ends it in the host's
    // default handling.
    if (m_super)
        return m_super->WindowProc(message, wParam, lParam);
    CWindowHost* host = Host();
    return host ? host->DefaultProc(message, wParam, lParam) : 0;
}

// Runs the default handling with the parameters the current message arrived with, not with values
// the handler may have changed since.
LRESULT CWnd::Default()
{
    const MSG& msg = CurrentMessage();
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// An object subclassing a control hands what it does not take on to the object it subclassed.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return m_super ? m_super->OnChildNotify(message, wParam, lParam, result) : FALSE;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // The handle is read directly and not through Host(), whose check would reject the other
    // threads that may call this and PostMessage.
    return ::SendMessage(LoadHandle(m_hWnd), message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(LoadHandle(m_hWnd), message, wParam, lParam);
}

CWnd* CWnd::GetParent() const
{
    CWindowHost* host = Host();
    CWindowHost* parent = host ? host->ParentHost() : nullptr;
    return parent ? FromHandle(parent->m_hWnd) : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    CWindowHost* host = Host();
    if (!host)
        return nullptr;
    // The walk stops at the first real window, so for a control in an owned dialog the answer is
    // the dialog and not its owner.
    while (!host->isWindow() && host->ParentHost())
        host = host->ParentHost();
    return FromHandle(host->m_hWnd);
}

CWnd* CWnd::GetDlgItem(int id) const
{
    CWindowHost* host = Host();
    if (!host)
        return nullptr;
    // Searches direct children only, and the first match wins if an id occurs twice. Qt also lists
    // owned windows and helper objects among the children, hence the cast and the isWindow test.
    for (QObject* object : host->children())
        if (auto* child = dynamic_cast<CWindowHost*>(object))
            if (child->m_hWnd && !child->isWindow() && child->m_id == id)
                return FromHandle(child->m_hWnd);
    return nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    CWindowHost* host = Host();
    return host ? host->m_id : 0;
}

int CWnd::SetDlgCtrlID(int id)
{
    CWindowHost* host = Host();
    return host ? std::exchange(host->m_id, id) : 0;
}

DWORD CWnd::GetStyle() const
{
    CWindowHost* host = Host();
    if (!host)
        return 0;
    DWORD style = host->m_style;
    // isHidden() is the widget's own state, so a shown child of a hidden parent still has
    // WS_VISIBLE. IsWindowVisible differs: it needs the ancestors to be shown as well.
    if (!host->isHidden())
        style |= WS_VISIBLE;
    if (host->m_disabled)
        style |= WS_DISABLED;
    return style;
}

DWORD CWnd::GetExStyle() const
{
    CWindowHost* host = Host();
    return host ? host->m_exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    CWindowHost* host = Host();
    if (!host)
        return FALSE;
    // Taken through GetStyle so that the comparison at the end also notices a change of visibility
    // or of the disabled state.
    DWORD old = GetStyle();
    // Removal comes first, so a bit named in both masks ends up set. The two live bits are masked
    // out again and applied below through ShowWindow and EnableWindow.
    host->m_style = ((host->m_style & ~remove) | add) & ~(WS_VISIBLE | WS_DISABLED);
    if ((remove | add) & (WS_BORDER | WS_VSCROLL | WS_HSCROLL)) {
        host->FrameChanged();
    }
    if ((remove | add) & WS_VISIBLE)
        ShowWindow((add & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    if ((remove | add) & WS_DISABLED)
        EnableWindow((add & WS_DISABLED) ? FALSE : TRUE);
    if (old == GetStyle())
        return FALSE;
    // The new style is read back instead of computed, because a handler may have refused to show
    // or hide the window.
    STYLESTRUCT change{old, GetStyle()};
    SendMessage(WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&change));
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    CWindowHost* host = Host();
    if (!host)
        return FALSE;
    DWORD old = host->m_exStyle;
    host->m_exStyle = (old & ~remove) | add;
    if ((remove | add) & WS_EX_CLIENTEDGE) {
        host->FrameChanged();
    }
    return old != host->m_exStyle ? TRUE : FALSE;
}

void CWnd::SetWindowText(const char* text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int CWnd::GetWindowText(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    // Terminated up front, so the caller has a valid string even if nothing answers the message.
    buffer[0] = '\0';
    return static_cast<int>(SendMessage(WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

void CWnd::GetWindowText(std::string& text) const
{
    int length = GetWindowTextLength();
    // One byte more for the terminator: for a text of 5 bytes the string gets 6, WM_GETTEXT is
    // told 6, and the answer 5 trims it again. Lengths count GBK bytes, not characters.
    text.assign(static_cast<size_t>(length) + 1, '\0');
    int copied = GetWindowText(text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(0, copied)));
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(SendMessage(WM_GETTEXTLENGTH));
}

void CWnd::GetClientRect(RECT* rect) const
{
    CWindowHost* host = Host();
    if (!rect)
        return;
    *rect = host ? RECT{0, 0, host->ClientSize().width(), host->ClientSize().height()} : RECT{0, 0, 0, 0};
}

void CWnd::GetWindowRect(RECT* rect) const
{
    CWindowHost* host = Host();
    if (!rect)
        return;
    if (!host) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // For a top-level window geometry() leaves out the frame the window manager draws. A child's
    // geometry counts from its parent, so its corner has to be mapped to the screen. Right and
    // bottom are exclusive: x 100 and width 50 give a right edge of 150.
    QPoint origin = host->isWindow() ? host->geometry().topLeft() : host->mapToGlobal(QPoint(0, 0));
    *rect = RECT{origin.x(), origin.y(), origin.x() + host->width(), origin.y() + host->height()};
}

void CWnd::ClientToScreen(POINT* point) const
{
    CWindowHost* host = Host();
    if (!host || !point)
        return;
    RECT window;
    GetWindowRect(&window);
    // Client coordinates start inside the borders. With the window at 100 and a client origin of
    // 2, the client point 5 becomes 107 on the screen.
    point->x += window.left + host->ClientOrigin().x();
    point->y += window.top + host->ClientOrigin().y();
}

void CWnd::ClientToScreen(RECT* rect) const
{
    if (!rect)
        return;
    // A RECT is laid out as two points, left and top followed by right and bottom, so each corner
    // converts as a POINT.
    ClientToScreen(reinterpret_cast<POINT*>(&rect->left));
    ClientToScreen(reinterpret_cast<POINT*>(&rect->right));
}

void CWnd::ScreenToClient(POINT* point) const
{
    CWindowHost* host = Host();
    if (!host || !point)
        return;
    RECT window;
    GetWindowRect(&window);
    point->x -= window.left + host->ClientOrigin().x();
    point->y -= window.top + host->ClientOrigin().y();
}

void CWnd::ScreenToClient(RECT* rect) const
{
    if (!rect)
        return;
    ScreenToClient(reinterpret_cast<POINT*>(&rect->left));
    ScreenToClient(reinterpret_cast<POINT*>(&rect->right));
}

void CWnd::MapWindowPoints(CWnd* to, POINT* points, int count) const
{
    // Goes by way of the screen, which makes it work between any two windows; with no target the
    // points stay in screen coordinates.
    for (int i = 0; i < count; ++i) {
        ClientToScreen(&points[i]);
        if (to)
            to->ScreenToClient(&points[i]);
    }
}

void CWnd::MapWindowPoints(CWnd* to, RECT* rect) const
{
    MapWindowPoints(to, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    CWindowHost* host = Host();
    if (!host)
        return;
    host->MoveTo(x, y, width, height);
    // The move sends messages at once, and a handler may have ended the window by now.
    if (repaint && m_hWnd)
        Invalidate(TRUE);
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    CWindowHost* host = Host();
    if (!host)
        return FALSE;
    QRect now = host->PlaceInParent();
    // The caller's values count for nothing under SWP_NOMOVE or SWP_NOSIZE, so the present ones
    // replace them; moving without sizing then hands MoveTo the current size.
    if (flags & SWP_NOMOVE) {
        x = now.x();
        y = now.y();
    }
    if (flags & SWP_NOSIZE) {
        cx = now.width();
        cy = now.height();
    }
    if (flags & SWP_FRAMECHANGED)
        host->FrameChanged();
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE))
        host->MoveTo(x, y, cx, cy, flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) &&
        !(host->m_style & WS_CHILD)) {
        // A top-level window stays above the others, or stops doing so.
        const bool topmost = insertAfter == HWND_TOPMOST;
        // The flag is touched only when the state really changes, since setting it hides the
        // window and it has to be shown again.
        if (((host->m_exStyle & WS_EX_TOPMOST) != 0) != topmost) {
            host->m_exStyle = topmost ? (host->m_exStyle | WS_EX_TOPMOST) : (host->m_exStyle & ~WS_EX_TOPMOST);
            const bool visible = host->isVisible();
            host->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);  // hides a shown window
            if (visible)
                host->show();
        }
    }
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) && RealDisplay())
        host->raise();
    // Showing comes after the move, so the window appears at its new place instead of jumping
    // there.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return TRUE;
}

void CWnd::CenterWindow(CWnd* alternate)
{
    CWindowHost* host = Host();
    if (!host)
        return;
    CRect area;
    CWnd* around = alternate ? alternate : GetParent();
    // A top-level window is centred in screen coordinates, over the other window if that is
    // visible and otherwise in the work area. A child is placed in client coordinates, which start
    // at 0.
    if (host->isWindow()) {
        if (around && around->IsWindowVisible())
            around->GetWindowRect(&area);
        else
            area = GetWorkArea();
    } else if (around) {
        around->GetClientRect(&area);
    }
    CRect mine;
    GetWindowRect(&mine);
    // With an area from 100 that is 800 wide and a window of 300, x is 100 + 500 / 2 = 350. A
    // window larger than the area sticks out on both sides.
    int x = area.left + (area.Width() - mine.Width()) / 2;
    int y = area.top + (area.Height() - mine.Height()) / 2;
    MoveWindow(x, y, mine.Width(), mine.Height(), FALSE);
}

// Returns whether the window was shown before, not whether the command worked. Each message sent
// on the way may end the window, so the handle is checked again after each step.
BOOL CWnd::ShowWindow(int command)
{
    CWindowHost* host = Host();
    if (!host)
        return FALSE;
    const bool was = !host->isHidden();
    const bool show = command != SW_HIDE;
    // Qt reads this attribute when the widget is shown, so it has to be set before ShowHost.
    host->setAttribute(Qt::WA_ShowWithoutActivating, command == SW_SHOWNA || command == SW_SHOWNOACTIVATE);
    if (show != was) {
        host->Dispatch(WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!m_hWnd)
            return was;
        // A window coming into view is invalidated whole, its background erased first: what its
        // buffer held from before it was hidden is not shown again under the new paint.
        if (show)
            host->m_erasePending = true;
        host->ShowHost(show);
        // A handler can refuse the request during WM_WINDOWPOSCHANGING. The widget is then still
        // hidden when it should show, or still shown when it should hide, and raising or
        // activating it would be wrong.
        if (!m_hWnd || host->isHidden() == show)
            return was;
    }
    if (show && host->isWindow()) {
        if (command == SW_SHOWMINIMIZED || command == SW_MINIMIZE)
            host->showMinimized();
        else if (command == SW_RESTORE)
            host->showNormal();
        // Reached for a window that was already visible too, so SW_SHOW also brings it to the
        // front.
        if ((command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE) && RealDisplay()) {
            host->raise();
            host->activateWindow();
        }
    }
    return was ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    CWindowHost* host = Host();
    return host && host->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    CWindowHost* host = Host();
    if (!host)
        return FALSE;
    const bool wasDisabled = host->m_disabled;
    // Nothing changes, so no WM_ENABLE is sent. As on the normal path, the answer is whether the
    // window was disabled before the call.
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    host->SetDisabled(!enable);
    host->Dispatch(WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const
{
    CWindowHost* host = Host();
    return host && !host->m_disabled ? TRUE : FALSE;
}

void CWnd::Invalidate(BOOL erase)
{
    if (CWindowHost* host = Host()) {
        // An erase once asked for stays asked for: Invalidate(TRUE) followed by Invalidate(FALSE)
        // still erases. update() only schedules the paint, while UpdateWindow paints at once.
        host->m_erasePending = host->m_erasePending || erase;
        host->update();
    }
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    CWindowHost* host = Host();
    if (!host)
        return;
    if (!rect) {
        Invalidate(erase);
        return;
    }
    host->m_erasePending = host->m_erasePending || erase;
    // A RECT excludes its right and bottom edge, but a QRect built from two points includes both,
    // hence the - 1: 0 to 10 becomes 0 to 9, still 10 pixels. The shift turns client into widget
    // coordinates.
    host->update(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                     .translated(host->ClientOrigin()));
}

void CWnd::InvalidateRgn(CRgn* region, BOOL erase)
{
    CWindowHost* host = Host();
    if (!host)
        return;
    if (!region) {
        Invalidate(erase);
        return;
    }
    host->m_erasePending = host->m_erasePending || erase;
    host->update(region->Region().translated(host->ClientOrigin()));
}

CWnd* CWnd::SetParent(CWnd* parent)
{
    CWindowHost* host = Host();
    if (!host)
        return nullptr;
    CWnd* old = GetParent();
    CWindowHost* parentHost = parent ? parent->Host() : nullptr;
    if (parent && !parentHost)
        return nullptr;
    const QRect place = host->geometry();
    const bool shown = !host->isHidden();
    // Qt hides a widget and moves it to 0, 0 when its parent changes, so place and visibility are
    // saved before and restored after. The same numbers then count from the new parent.
    host->setParent(parentHost, host->windowFlags());
    host->setGeometry(place);
    host->setVisible(shown);
    return old;
}

intptr_t CWnd::GetWindowLongPtr(int index) const
{
    CWindowHost* host = Host();
    if (!host)
        return 0;
    switch (index) {
    case GWL_USERDATA:
        return host->m_userData;
    case GWL_STYLE:
        return static_cast<intptr_t>(GetStyle());
    case GWL_EXSTYLE:
        return static_cast<intptr_t>(host->m_exStyle);
    case GWL_ID:
        return host->m_id;
    default:
        return 0;
    }
}

intptr_t CWnd::SetWindowLongPtr(int index, intptr_t value)
{
    CWindowHost* host = Host();
    if (!host)
        return 0;
    intptr_t old = GetWindowLongPtr(index);
    switch (index) {
    case GWL_USERDATA:
        host->m_userData = value;
        break;
    case GWL_STYLE:
        // Removing all old bits and adding the new value replaces the style as a whole, while
        // ModifyStyle still updates the frame, shows or enables the window and sends
        // WM_STYLECHANGED.
        ModifyStyle(static_cast<DWORD>(old), static_cast<DWORD>(value));
        break;
    case GWL_EXSTYLE:
        host->m_exStyle = static_cast<DWORD>(value);
        break;
    case GWL_ID:
        host->m_id = static_cast<int>(value);
        break;
    default:
        return 0;
    }
    return old;
}

BOOL CWnd::RedrawWindow(const RECT* rect, CRgn* region, UINT flags)
{
    if (!Host())
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        const BOOL erase = (flags & RDW_ERASE) ? TRUE : FALSE;
        // A region takes precedence over the rectangle; with neither, InvalidateRect gets null and
        // invalidates the whole window.
        if (region)
            InvalidateRgn(region, erase);
        else
            InvalidateRect(rect, erase);
    }
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}

BOOL CWnd::ScrollWindow(int dx, int dy, const RECT* rect, const RECT* clip)
{
    // Children move along only when the whole client area scrolls; with a rectangle given they
    // stay where they are.
    return ScrollWindowEx(dx, dy, rect, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (rect ? 0u : SW_SCROLLCHILDREN)) != ERROR;
}

int CWnd::ScrollWindowEx(int dx, int dy, const RECT* scroll, const RECT* clip, CRgn* update, RECT* bounds, UINT flags)
{
    CWindowHost* host = Host();
    if (!host)
        return ERROR;
    const QRect client(QPoint(0, 0), host->ClientSize());
    auto toQt = [](const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); };
    const QRect area = (scroll ? toQt(*scroll) : client) & client;
    const QRect limit = (clip ? toQt(*clip) : client) & client;
    // The pixels move within the limit; what they leave behind is uncovered.
    QImage& buffer = host->Buffer();
    // Source and target overlap in the same buffer, so the pixels are drawn from a copy. Source
    // mode replaces the pixels with their alpha instead of blending them over the old ones.
    const QImage before = buffer.copy();
    const QRegion reached = QRegion(area.translated(dx, dy) & limit);
    {
        QPainter painter(&buffer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRegion(reached);
        painter.drawImage(area.topLeft() + QPoint(dx, dy), before, area);
    }
    // What was in the scrolled area and got no moved pixels. Scrolling a client area 100 high by
    // dy = -10 fills rows 0 to 89 and uncovers rows 90 to 99.
    const QRegion uncovered = (QRegion(area) & QRegion(limit)) - reached;
    if (flags & SW_SCROLLCHILDREN)
        for (QObject* object : host->children())
            if (auto* child = dynamic_cast<CWindowHost*>(object); child && child->m_hWnd && !child->isWindow()) {
                const QRect place = child->PlaceInParent();
                // With a scroll rectangle, only the children touching it move. The zero sizes are
                // ignored because of SWP_NOSIZE.
                if (!scroll || area.intersects(place))
                    child->MoveTo(place.x() + dx, place.y() + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
    if (update) {
        // The caller's region object gives up its old handle before it takes over the new one.
        update->DeleteObject();
        update->Attach(CreateRegionHandle(uncovered));
    }
    if (bounds) {
        const QRect box = uncovered.boundingRect();
        *bounds = uncovered.isEmpty() ? RECT{0, 0, 0, 0}
                                      : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    }
    if (flags & SW_INVALIDATE) {
        host->m_erasePending = host->m_erasePending || (flags & SW_ERASE);
        host->update(uncovered.translated(host->ClientOrigin()));
    }
    // The moved pixels have changed only in the buffer so far, so their area is updated even
    // without SW_INVALIDATE.
    host->update(reached.translated(host->ClientOrigin()));
    return CRgn::KindOf(uncovered);
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

void CWnd::UpdateWindow()
{
    CWindowHost* host = Host();
    if (host && host->isVisible())
        host->repaint();
}

CWnd* CWnd::SetFocus()
{
    CWindowHost* host = Host();
    if (!host)
        return nullptr;
    HWND old = GetFocusHwnd();
    // Looked up before the focus moves, because the handlers of WM_KILLFOCUS and WM_SETFOCUS may
    // end the old window.
    CWnd* previous = FromHandle(old);
    MoveFocusRecord(m_hWnd);
    // Those handlers may also have ended this window or sent the focus elsewhere. Qt's focus
    // follows only if the record still names this window.
    if (m_hWnd && GetFocusHwnd() == m_hWnd) {
        if (host->focusPolicy() == Qt::NoFocus)
            host->setFocusPolicy(Qt::ClickFocus);
        host->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd* CWnd::GetFocus()
{
    AssertUiThread("CWnd::GetFocus");
    return FromHandle(GetFocusHwnd());
}

CWnd* CWnd::SetCapture()
{
    return m_hWnd ? FromHandle(SetCaptureHwnd(m_hWnd)) : nullptr;
}

CWnd* CWnd::GetCapture()
{
    AssertUiThread("CWnd::GetCapture");
    return FromHandle(GetCaptureHwnd());
}

BOOL ReleaseCapture()
{
    AssertUiThread("ReleaseCapture");
    SetCaptureHwnd(nullptr);
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    CWindowHost* host = track ? CWindowHost::FromHwnd(track->hwndTrack) : nullptr;
    if (!host)
        return FALSE;
    host->SetTrackMouse(track->dwFlags, track->dwHoverTime);
    return TRUE;
}

uintptr_t CWnd::SetTimer(uintptr_t id, UINT elapse, void*)
{
    CWindowHost* host = Host();
    // Success is reported by the id itself, so only a non-zero id lets the caller tell it from
    // failure.
    return host && host->SetTimerId(id, elapse) ? id : 0;
}

uintptr_t CWnd::SetSecondTimer(uintptr_t id)
{
    CWindowHost* host = Host();
    return host && host->SetSecondTimerId(id) ? id : 0;
}

BOOL CWnd::KillTimer(uintptr_t id)
{
    CWindowHost* host = Host();
    return host && host->KillTimerId(id) ? TRUE : FALSE;
}

int CWnd::SetWindowRgn(HRGN region, BOOL redraw)
{
    CWindowHost* host = Host();
    if (!host)
        return 0;
    // Kept apart from the region so that an empty shape differs from no shape. The region is
    // copied before its handle is deleted, and stored even when the display cannot shape windows,
    // so GetWindowRgn can still answer.
    host->m_hasRegion = region != nullptr;
    host->m_region = region ? region->region : QRegion();
    // The window owns the region from now on.
    if (region)
        ::DeleteObject(region);
    if (RealDisplay()) {
        if (host->m_hasRegion)
            host->setMask(host->m_region);
        else
            host->clearMask();
    }
    if (redraw)
        Invalidate(TRUE);
    return 1;
}

int CWnd::GetWindowRgn(HRGN region) const
{
    CWindowHost* host = Host();
    if (!host || !region || !host->m_hasRegion)
        return ERROR;
    region->region = host->m_region;
    return CRgn::KindOf(host->m_region);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(*font) : nullptr),
                MAKELPARAM(redraw ? 1 : 0, 0));
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags)
{
    CWindowHost* host = Host();
    if (!host)
        return FALSE;
    host->SetLayered(key, alpha, flags);
    return TRUE;
}

BOOL CWnd::FlashWindow(BOOL invert)
{
    CWindowHost* host = Host();
    if (!host)
        return FALSE;
    if (invert)
        QApplication::alert(host->window());
    // The answer tells whether the window is active, whatever invert says; with invert FALSE the
    // call only asks.
    return host->isActiveWindow() ? TRUE : FALSE;
}
