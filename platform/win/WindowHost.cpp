// The Qt widget behind one window: turns Qt's events into window messages.
#include "WindowHost.h"

#include "Cursor.h"
#include "DC.h"
#include "GbkText.h"
#include "GdiHandles.h"
#include "HeldKeys.h"
#include "Menu.h"
#include "Messaging.h"
#include "Screen.h"
#include "StandardScrollBar.h"
#include "SystemMenu.h"
#include "WindowIcon.h"
#include "Wnd.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

namespace {

// The beat of the windows' second timers (UI thread). It runs while one of them does; each beat
// sends WM_TIMER to every one due, in the order they were started.
class CSecondBeat {
public:
    static CSecondBeat& Instance()
    {
        static CSecondBeat* beat = new CSecondBeat;  // kept to the end: no timer outlives Qt
        return *beat;
    }
    unsigned int m_periodMs = 1000;

    void Add(CWindowHost* host, uintptr_t id)
    {
        const qint64 now = m_clock.isValid() ? m_clock.elapsed() : 0;
        if (m_entries.empty()) {
            m_clock.start();
            m_timer.start(static_cast<int>(m_periodMs));
            m_entries.push_back({host, id, ++m_serial, m_periodMs});
            return;
        }
        m_entries.push_back({host, id, ++m_serial, now + m_periodMs});
    }
    bool Remove(CWindowHost* host, uintptr_t id)
    {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const Entry& entry) { return entry.host == host && entry.id == id; });
        if (found == m_entries.end())
            return false;
        m_entries.erase(found);
        StopIfIdle();
        return true;
    }
    void RemoveAll(CWindowHost* host)
    {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [&](const Entry& entry) { return entry.host == host || !entry.host; }),
                        m_entries.end());
        StopIfIdle();
    }

private:
    struct Entry {
        QPointer<CWindowHost> host;
        uintptr_t id;
        uint64_t serial;
        qint64 firstDueMs;  // on m_clock
    };

    CSecondBeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { OnBeat(); });
    }
    void StopIfIdle()
    {
        if (m_entries.empty())
            m_timer.stop();
    }
    // A handler may start or stop second timers: those started during the beat wait for the next
    // one, those stopped get no tick.
    void OnBeat()
    {
        const qint64 now = m_clock.elapsed();
        const uint64_t last = m_serial;
        const std::vector<Entry> due = m_entries;
        for (const Entry& entry : due) {
            if (entry.serial > last || entry.firstDueMs - now > static_cast<qint64>(m_periodMs / 2))
                continue;
            const bool running = std::any_of(m_entries.begin(), m_entries.end(),
                                             [&](const Entry& live) { return live.serial == entry.serial; });
            if (running && entry.host)
                entry.host->SendTimerTick(entry.id);
        }
        RemoveAll(nullptr);
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<Entry> m_entries;
    uint64_t m_serial = 0;
};

HWND g_capture = nullptr;
HWND g_focus = nullptr;
CWindowHost* g_cursorHost = nullptr;
thread_local MSG t_current{};

// A press on a top-level window's caption or edge moves or sizes the window with the mouse until
// the button goes up, as the system's move loop does. The window moves itself: no window-manager
// grab outlives the button, so a quick click leaves nothing following the mouse.
struct FrameDrag {
    HWND hwnd = nullptr;
    LRESULT hit = HTNOWHERE;
    QPoint start;  // the mouse on the screen at the press
    QRect place;  // the window's place at the press
};
FrameDrag g_frameDrag;

Qt::CursorShape EdgeCursor(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool IsEdge(LRESULT hit)
{
    return hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
}

// The place the drag gives the window with the mouse moved by delta; a left or top edge that the
// minimum size stops keeps the opposite edge where it was.
QRect DraggedPlace(const FrameDrag& drag, QPoint delta, QSize minimum)
{
    QRect place = drag.place;
    if (drag.hit == HTCAPTION)
        return place.translated(delta);
    const bool left = drag.hit == HTLEFT || drag.hit == HTTOPLEFT || drag.hit == HTBOTTOMLEFT;
    const bool right = drag.hit == HTRIGHT || drag.hit == HTTOPRIGHT || drag.hit == HTBOTTOMRIGHT;
    const bool top = drag.hit == HTTOP || drag.hit == HTTOPLEFT || drag.hit == HTTOPRIGHT;
    const bool bottom = drag.hit == HTBOTTOM || drag.hit == HTBOTTOMLEFT || drag.hit == HTBOTTOMRIGHT;
    if (left)
        place.setLeft(std::min(place.left() + delta.x(), place.right() + 1 - minimum.width()));
    if (right)
        place.setRight(place.right() + delta.x());
    if (top)
        place.setTop(std::min(place.top() + delta.y(), place.bottom() + 1 - minimum.height()));
    if (bottom)
        place.setBottom(place.bottom() + delta.y());
    return place;
}

// The colour of a dialog's face, which windows are erased with.
constexpr COLORREF kFaceColor = RGB(236, 233, 216);
// Lines a notch of the wheel scrolls a window with a standard vertical bar.
constexpr int kWheelLines = 3;
constexpr int kWheelDelta = 120;

WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

LPARAM PointParam(QPoint p)
{
    return MAKELPARAM(p.x(), p.y());
}

// The DC of WM_ERASEBKGND: the window's back buffer.
class CBufferDC : public CDC {
public:
    explicit CBufferDC(QImage* image) { AttachImage(image); }
};
}  // namespace

UINT VirtualKeyOf(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    // The digit keys with Shift (a US keyboard), as their unshifted keys.
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    // The punctuation keys, with or without Shift.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    default:
        return 0;
    }
}

namespace {
int g_pendingDeletes = 0;  // windows destroyed while in use, waiting to be deleted
}  // namespace

class CWindowHost::CFrame {
public:
    explicit CFrame(CWindowHost* host) : m_host(host) { ++host->m_frames; }
    ~CFrame()
    {
        if (--m_host->m_frames == 0 && g_pendingDeletes > 0)
            m_host->DeleteUnusedAncestry();
    }
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

private:
    CWindowHost* m_host;
};

HWND GetCaptureHwnd()
{
    return g_capture;
}
HWND GetFocusHwnd()
{
    return g_focus;
}

namespace {
Qt::KeyboardModifiers g_modifiers;
uint64_t g_created = 0;
}  // namespace

void NoteKeyModifiers(Qt::KeyboardModifiers modifiers)
{
    g_modifiers = modifiers;
}
Qt::KeyboardModifiers KeyModifiers()
{
    return g_modifiers;
}

void MoveFocusRecord(HWND hwnd)
{
    HWND old = g_focus;
    if (old == hwnd)
        return;
    g_focus = hwnd;
    if (CWindowHost* previous = CWindowHost::FromHwnd(old))
        previous->Dispatch(WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // A WM_KILLFOCUS handler may have moved the focus on already.
    if (g_focus == hwnd)
        if (CWindowHost* now = CWindowHost::FromHwnd(hwnd))
            now->Dispatch(WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void FollowQtFocus()
{
    static bool connected = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (connected || !app)
        return;
    connected = true;
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
        // Losing the focus to no widget (another program was activated) keeps the record,
        // so the window gets it back when the program is active again.
        for (QWidget* widget = now; widget; widget = widget->parentWidget()) {
            if (auto* host = dynamic_cast<CWindowHost*>(widget)) {
                if (host->m_hWnd && !host->m_destroying)
                    MoveFocusRecord(host->m_hWnd);
                return;
            }
            // A window of Qt's own (a message box, a menu) has the focus: none of ours does.
            if (widget->isWindow()) {
                MoveFocusRecord(nullptr);
                return;
            }
        }
    });
}
CWindowHost* CursorHost()
{
    return g_cursorHost;
}

HBRUSH AskControlBrush(CWnd* control, CDC* dc, UINT message)
{
    CWnd* parent = control->GetParent();
    return parent ? reinterpret_cast<HBRUSH>(parent->SendMessage(message, reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(control->m_hWnd)))
                  : nullptr;
}

bool PaintControlBackground(CWnd* control, CDC* dc, UINT message, const RECT& rect)
{
    const HWND self = control->m_hWnd;
    HBRUSH brush = AskControlBrush(control, dc, message);
    CWindowHost* host = CWindowHost::FromHwnd(self);
    if (!host || control->m_hWnd != self)
        return false;
    const bool hollow = brush && brush->hollow;
    host->SetSeeThrough(hollow);
    if (!hollow)
        dc->FillSolidRect(&rect, brush ? brush->color : kFaceColor);
    return true;
}

HWND SetCaptureHwnd(HWND hwnd)
{
    HWND old = g_capture;
    g_capture = hwnd;
    if (old && old != hwnd)
        if (CWindowHost* host = CWindowHost::FromHwnd(old)) {
            host->SetCaptured(false);
            host->Dispatch(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
        }
    if (hwnd)
        if (CWindowHost* host = CWindowHost::FromHwnd(hwnd))
            host->SetCaptured(true);
    return old;
}

CWindowHost::CWindowHost(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    m_order = ++g_created;
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Typed text from an input method arrives as WM_CHAR (inputMethodEvent).
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(isWindow() ? Qt::StrongFocus : Qt::NoFocus);
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { OnHoverTimeout(); });
}

CWindowHost::~CWindowHost()
{
    if (g_cursorHost == this)
        g_cursorHost = nullptr;
    if (m_deletePending)
        --g_pendingDeletes;  // deleted with an ancestor, or by the application's end
}

CWindowHost* CWindowHost::FromHwnd(HWND hwnd)
{
    return hwnd ? CWindowRegistry::Instance().Find(hwnd) : nullptr;
}

CWindowHost* CWindowHost::ParentHost() const
{
    return dynamic_cast<CWindowHost*>(parentWidget());
}

LRESULT CWindowHost::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    CFrame frame(this);
    MSG saved = t_current;
    t_current = MSG{m_hWnd, message, wParam, lParam, {}};
    LRESULT result = m_wnd ? m_wnd->WindowProc(message, wParam, lParam) : DefaultProc(message, wParam, lParam);
    t_current = saved;
    return result;
}

const MSG& CurrentMessage()
{
    return t_current;
}

LRESULT CWindowHost::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<CDC*>(wParam);
        if (dc)
            dc->FillSolidRect(0, 0, width(), height(), kFaceColor);
        return TRUE;
    }
    case WM_SETTEXT:
        m_text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (isWindow())
            setWindowTitle(FromGbk(m_text));
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(m_text.size());
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        size_t n = std::min<size_t>(m_text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), m_text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_NCCALCSIZE: {
        // The window's rectangle becomes the client's: borders and visible bars come off.
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return 0;
        int border = (m_exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
        if (m_style & WS_BORDER)
            border += GetSystemMetrics(SM_CXBORDER);
        rect->left += border;
        rect->top += border;
        rect->right -= border;
        rect->bottom -= border;
        if (m_style & WS_VSCROLL)
            rect->right -= GetSystemMetrics(SM_CXVSCROLL);
        if (m_style & WS_HSCROLL)
            rect->bottom -= GetSystemMetrics(SM_CYHSCROLL);
        rect->right = std::max(rect->right, rect->left);
        rect->bottom = std::max(rect->bottom, rect->top);
        return 0;
    }
    case WM_NCHITTEST: {
        const QPoint at = mapFromGlobal(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (m_client.contains(at))
            return HTCLIENT;
        for (int which : {SB_VERT, SB_HORZ})
            if (m_bars[which] && m_bars[which]->Rect().contains(at))
                return which == SB_VERT ? HTVSCROLL : HTHSCROLL;
        if ((m_style & WS_VSCROLL) && (m_style & WS_HSCROLL) && at.x() > m_client.right() &&
            at.y() > m_client.bottom() && rect().contains(at))
            return HTSIZE;
        return rect().contains(at) ? HTBORDER : HTNOWHERE;
    }
    case WM_SETCURSOR:
        // A child asks its parent first; a parent that answers TRUE has set the cursor.
        if (!isWindow())
            if (CWindowHost* parent = ParentHost())
                if (parent->Dispatch(WM_SETCURSOR, wParam, lParam))
                    return TRUE;
        if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT)
            ::SetCursor(m_classCursor ? m_classCursor : LoadCursor(nullptr, IDC_ARROW));
        else if (isWindow())
            setCursor(EdgeCursor(static_cast<LRESULT>(LOWORD(static_cast<uintptr_t>(lParam)))));
        return FALSE;
    case WM_NCLBUTTONDOWN:
        if (isWindow() && (wParam == static_cast<WPARAM>(HTCAPTION) || IsEdge(static_cast<LRESULT>(wParam))))
            g_frameDrag = {m_hWnd, static_cast<LRESULT>(wParam), QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)),
                           PlaceInParent()};
        return 0;
    case WM_MOUSEWHEEL:
        // A window with a vertical bar scrolls by lines; others hand the wheel to the parent.
        if ((m_style & WS_VSCROLL) && m_bars[SB_VERT] && m_bars[SB_VERT]->Scrollable()) {
            m_wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
            const HWND self = m_hWnd;
            for (; m_wheelRest >= kWheelDelta && m_hWnd == self; m_wheelRest -= kWheelDelta)
                for (int i = 0; i < kWheelLines && m_hWnd == self; ++i)
                    Dispatch(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
            for (; m_wheelRest <= -kWheelDelta && m_hWnd == self; m_wheelRest += kWheelDelta)
                for (int i = 0; i < kWheelLines && m_hWnd == self; ++i)
                    Dispatch(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
            return 0;
        }
        if (!isWindow())
            if (CWindowHost* parent = ParentHost())
                return parent->Dispatch(message, wParam, lParam);
        return 0;
    case WM_CLOSE:
        Destroy();
        return 0;
    case WM_SYSCOMMAND:
        return DefaultSysCommand(wParam, lParam);
    case WM_RBUTTONUP:
        if (RightClickOpensSystemMenu())
            TrackSystemMenu(QCursor::pos());
        return 0;
    case WM_SETICON:
    case WM_GETICON:
        return DefaultIconMessage(message, wParam, lParam);
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT__*>(wParam);
        if (LOWORD(static_cast<uintptr_t>(lParam)))
            update();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    default:
        return 0;
    }
}

bool CWindowHost::PreTranslate(MSG& msg)
{
    CFrame frame(this);  // keeps its ancestors too
    for (CWindowHost* host = this; host; host = host->ParentHost()) {
        if (host->m_wnd && host->m_hWnd && host->m_wnd->PreTranslateMessage(&msg))
            return true;
        if (host->isWindow())
            break;
    }
    return false;
}

QRect CWindowHost::PlaceInParent() const
{
    CWindowHost* parent = isWindow() ? nullptr : ParentHost();
    return parent ? geometry().translated(-parent->ClientOrigin()) : geometry();
}

CStandardScrollBar* CWindowHost::Bar(int which, bool make)
{
    if (which != SB_HORZ && which != SB_VERT)
        return nullptr;
    if (!m_bars[which] && make)
        m_bars[which] = std::make_unique<CStandardScrollBar>(this, which == SB_VERT);
    return m_bars[which].get();
}

QImage& CWindowHost::Buffer()
{
    if (m_buffer.size() != ClientSize()) {
        m_buffer = QImage(ClientSize(), m_seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        m_buffer.fill(m_seeThrough ? Qt::transparent : Qt::white);
    }
    return m_buffer;
}

QRect CWindowHost::UpdateRect() const
{
    return m_updateRect.isNull() ? QRect(QPoint(0, 0), ClientSize()) : m_updateRect;
}

void CWindowHost::SetSeeThrough(bool seeThrough)
{
    if (m_seeThrough == seeThrough)
        return;
    m_seeThrough = seeThrough;
    setAttribute(Qt::WA_OpaquePaintEvent, !seeThrough);
    // The same image object: a DC drawing into the buffer keeps drawing into it.
    m_buffer = QImage();
    Buffer();
    update();
}

void CWindowHost::LayoutNonClient()
{
    const QRect place = PlaceInParent();
    RECT rect{place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
    if (m_hWnd)
        Dispatch(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rect));
    const QRect client(rect.left - place.left(), rect.top - place.top(),
                       std::max(0, static_cast<int>(rect.right - rect.left)),
                       std::max(0, static_cast<int>(rect.bottom - rect.top)));
    m_client = client.intersected(QRect(QPoint(0, 0), size()));
    if (m_client.isEmpty())
        m_client = QRect(m_client.topLeft(), QSize(0, 0));
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    if (CStandardScrollBar* bar = Bar(SB_VERT, (m_style & WS_VSCROLL) != 0))
        bar->Place((m_style & WS_VSCROLL) ? QRect(m_client.right() + 1, m_client.top(), barWidth, m_client.height())
                                          : QRect());
    if (CStandardScrollBar* bar = Bar(SB_HORZ, (m_style & WS_HSCROLL) != 0))
        bar->Place((m_style & WS_HSCROLL) ? QRect(m_client.left(), m_client.bottom() + 1, m_client.width(), barHeight)
                                          : QRect());
    update();
}

void CWindowHost::FrameChanged()
{
    LayoutNonClient();
    ReportGeometry();
}

void CWindowHost::ReportGeometry()
{
    QPoint pos = PlaceInParent().topLeft();
    QSize size = ClientSize();
    if (pos != m_reportedPos) {
        m_reportedPos = pos;
        Dispatch(WM_MOVE, 0, PointParam(pos));
    }
    if (size != m_reportedSize && m_hWnd) {
        m_reportedSize = size;
        Dispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.width(), size.height()));
    }
}

void CWindowHost::MoveTo(int x, int y, int width, int height, UINT flags)
{
    WINDOWPOS pos{m_hWnd, nullptr, x, y, width, height, flags};
    Dispatch(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!m_hWnd)
        return;
    if (isWindow()) {
        // The smallest size holds for this move and for the window manager's resizing.
        MINMAXINFO limits{};
        Dispatch(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        if (!m_hWnd)
            return;
        setMinimumSize(std::max<int>(0, limits.ptMinTrackSize.x), std::max<int>(0, limits.ptMinTrackSize.y));
        pos.cx = std::max<int>(pos.cx, limits.ptMinTrackSize.x);
        pos.cy = std::max<int>(pos.cy, limits.ptMinTrackSize.y);
    }
    // Children sit in their parent's client area, which may start after its border.
    CWindowHost* parent = isWindow() ? nullptr : ParentHost();
    const QPoint offset = parent ? parent->ClientOrigin() : QPoint();
    QRect place = geometry();
    if (!(pos.flags & SWP_NOMOVE))
        place.moveTo(QPoint(pos.x, pos.y) + offset);
    if (!(pos.flags & SWP_NOSIZE))
        place.setSize(QSize(std::max(0, pos.cx), std::max(0, pos.cy)));
    const bool resized = place.size() != geometry().size();
    setGeometry(place);
    if (resized || m_client.isNull())
        LayoutNonClient();
    ReportGeometry();
}

void CWindowHost::ShowHost(bool show)
{
    QRect place = PlaceInParent();
    WINDOWPOS pos{m_hWnd,
                  nullptr,
                  place.x(),
                  place.y(),
                  place.width(),
                  place.height(),
                  SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | static_cast<UINT>(show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW)};
    Dispatch(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (m_hWnd && (pos.flags & (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW))) {
        if (show)
            PrepareLayeredShow();
        setVisible(show);
    }
}

void CWindowHost::resizeEvent(QResizeEvent*)
{
    LayoutNonClient();
    ReportGeometry();
}

void CWindowHost::moveEvent(QMoveEvent*)
{
    ReportGeometry();
}

void CWindowHost::Destroy()
{
    if (m_destroying || !m_hWnd)
        return;
    HWND hwnd = m_hWnd;
    // The focus leaves first, as the system takes it away (WM_KILLFOCUS): to the parent of a
    // child window, to none from a top-level one.
    if (CWindowHost* focus = FromHwnd(g_focus); focus && (focus == this || isAncestorOf(focus))) {
        CWindowHost* parent = isWindow() ? nullptr : ParentHost();
        if (parent && !parent->m_destroying)
            CWnd::FromHandle(parent->m_hWnd)->SetFocus();  // Qt's focus too: it would pick another
        else
            MoveFocusRecord(nullptr);
        if (m_destroying || !m_hWnd)
            return;  // a WM_KILLFOCUS handler destroyed the window already
    }
    m_destroying = true;
    if (g_capture == hwnd)
        SetCaptureHwnd(nullptr);
    // The children go with it: none of them is served to other threads any more.
    RefuseSendsTo(hwnd);
    for (CWindowHost* descendant : HostsInside())
        if (descendant->m_hWnd)
            RefuseSendsTo(descendant->m_hWnd);
    Dispatch(WM_DESTROY, 0, 0);
    // Children and owned windows go before their parent's last message.
    const QObjectList kids = children();
    for (QObject* child : kids)
        if (auto* host = dynamic_cast<CWindowHost*>(child))
            host->Destroy();
    for (auto& [qtId, id] : m_timerIds)
        killTimer(qtId);
    m_timerIds.clear();
    CSecondBeat::Instance().RemoveAll(this);
    m_hoverTimer.stop();
    Dispatch(WM_NCDESTROY, 0, 0);
    CWindowRegistry::Instance().Remove(hwnd);
    AnswerSendsTo(hwnd);
    ForgetRefusedWindow(hwnd);
    if (g_focus == hwnd)
        g_focus = nullptr;
    m_hWnd = nullptr;
    // The objects let go of the handle; the one that got the messages is told last.
    CWnd* routed = m_wnd;
    m_wnd = nullptr;
    std::vector<CWnd*> attached;
    attached.swap(m_attached);
    for (CWnd* wnd : attached)
        StoreHandle(wnd->m_hWnd, nullptr);
    hide();
    DeleteWhenUnused();
    for (CWnd* wnd = routed; wnd;) {
        CWnd* super = wnd->m_super;
        wnd->m_super = nullptr;
        wnd->PostNcDestroy();
        wnd = super;
    }
}

std::vector<CWindowHost*> CWindowHost::HostsInside() const
{
    // Every widget inside, hosts picked out: findChildren<CWindowHost*> would take any widget for
    // a host (the host has no meta-object of its own).
    std::vector<CWindowHost*> hosts;
    for (QWidget* widget : findChildren<QWidget*>())
        if (auto* host = dynamic_cast<CWindowHost*>(widget))
            hosts.push_back(host);
    return hosts;
}

bool CWindowHost::InUse() const
{
    const std::vector<CWindowHost*> inside = HostsInside();
    return m_frames > 0 ||
        std::any_of(inside.begin(), inside.end(), [](const CWindowHost* host) { return host->m_frames > 0; });
}

void CWindowHost::DeleteWhenUnused()
{
    // Deleted later even when unused: the caller may still be the window's own code.
    if (!InUse()) {
        deleteLater();
        return;
    }
    if (!m_deletePending)
        ++g_pendingDeletes;
    m_deletePending = true;
    // The Qt windows it owns (a message box on it) go now, as they would with it: that ends
    // their loops, the one its handler waits in among them.
    for (QObject* child : children())
        if (auto* owned = qobject_cast<QWidget*>(child);
            owned && owned->isWindow() && !dynamic_cast<CWindowHost*>(owned))
            owned->deleteLater();
}

void CWindowHost::DeleteUnusedAncestry()
{
    for (CWindowHost* host = this; host; host = host->ParentHost()) {
        if (!host->m_deletePending)
            continue;
        if (host->InUse())
            return;  // so are the windows above it
        host->m_deletePending = false;
        --g_pendingDeletes;
        host->deleteLater();
    }
}

void CWindowHost::DeliverPosted(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return;
    MSG msg{m_hWnd, message, wParam, lParam, {}};
    if (!PreTranslate(msg))
        Dispatch(message, wParam, lParam);
}

void CWindowHost::paintEvent(QPaintEvent* event)
{
    if (!m_hWnd)
        return;
    const QRect client(QPoint(0, 0), ClientSize());
    const bool wasSeeThrough = m_seeThrough;
    // A new, cleared or erased buffer holds nothing of earlier paints.
    bool afresh = m_seeThrough || m_erasePending;
    if (m_buffer.size() != ClientSize()) {
        Buffer();
        m_erasePending = afresh = true;
    }
    if (m_seeThrough)
        m_buffer.fill(Qt::transparent);
    if (m_erasePending) {
        m_erasePending = false;
        CBufferDC dc(&m_buffer);
        Dispatch(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
    }
    m_updateRect = afresh ? client : event->rect().translated(-m_client.topLeft()).intersected(client);
    if (m_layeredImage.isNull())
        Dispatch(WM_PAINT, 0, 0);
    m_updateRect = QRect();
    if (!m_hWnd)
        return;
    QPainter painter(this);
    if (IsLayered()) {
        PaintLayered(painter);
        return;
    }
    PaintNonClient(painter);
    // A control that turned see-through in this paint (its parent's brush is hollow) was opaque
    // when its parent was painted, so nothing of the parent is under it in this frame: without
    // the parent's picture here, the frame showed black around its text until the next paint.
    if (m_seeThrough && !wasSeeThrough)
        if (CWindowHost* parent = isWindow() ? nullptr : ParentHost())
            painter.drawImage(QPoint(0, 0), parent->m_buffer, geometry().translated(-parent->ClientOrigin()));
    painter.drawImage(m_client.topLeft(), m_buffer);
}

void CWindowHost::PaintNonClient(QPainter& painter)
{
    if (m_client == rect())
        return;
    const QRect whole = rect();
    painter.fillRect(whole, QColor(ColorToRgb(kFaceColor)));
    int inset = 0;
    if (m_style & WS_BORDER) {
        painter.setPen(Qt::black);
        painter.drawRect(whole.adjusted(0, 0, -1, -1));
        inset = 1;
    }
    if (m_exStyle & WS_EX_CLIENTEDGE) {
        // The sunken edge: dark above and left, light below and right.
        const QRect outer = whole.adjusted(inset, inset, -inset - 1, -inset - 1);
        const QRect inner = outer.adjusted(1, 1, -1, -1);
        painter.setPen(QColor(160, 160, 160));
        painter.drawLine(outer.topLeft(), outer.topRight());
        painter.drawLine(outer.topLeft(), outer.bottomLeft());
        painter.setPen(Qt::white);
        painter.drawLine(outer.bottomLeft(), outer.bottomRight());
        painter.drawLine(outer.topRight(), outer.bottomRight());
        painter.setPen(QColor(105, 105, 105));
        painter.drawLine(inner.topLeft(), inner.topRight());
        painter.drawLine(inner.topLeft(), inner.bottomLeft());
        painter.setPen(QColor(227, 227, 227));
        painter.drawLine(inner.bottomLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomRight());
    }
}

bool CWindowHost::DeliverInput(UINT message, WPARAM wParam, LPARAM lParam, QPoint screen)
{
    MSG msg{m_hWnd, message, wParam, lParam, {screen.x(), screen.y()}};
    if (PreTranslate(msg))
        return true;
    if (m_hWnd)
        Dispatch(message, wParam, lParam);
    return false;
}

void CWindowHost::HandleMouse(QMouseEvent* event, MouseKind kind)
{
    if (!m_hWnd)
        return;
    NoteKeyModifiers(event->modifiers());
    QPoint screen = event->globalPosition().toPoint();
    if (g_frameDrag.hwnd == m_hWnd) {
        if (kind == MouseKind::Move && (event->buttons() & Qt::LeftButton)) {
            const QRect place = DraggedPlace(g_frameDrag, screen - g_frameDrag.start, minimumSize());
            MoveTo(place.x(), place.y(), place.width(), place.height(), SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        g_frameDrag = {};  // the button went up (or another press came): the drag is over
    }
    // A captured mouse goes to the capturing window, in its coordinates.
    if (g_capture && g_capture != m_hWnd) {
        if (CWindowHost* captor = FromHwnd(g_capture)) {
            captor->DeliverMouse(event, kind, captor->mapFromGlobal(screen) - captor->ClientOrigin());
            return;
        }
    }
    if (!g_capture) {
        LRESULT hit = Dispatch(WM_NCHITTEST, 0, PointParam(screen));
        if (hit == HTTRANSPARENT) {
            event->ignore();  // the parent gets it
            return;
        }
        if (hit != HTCLIENT) {
            if (kind == MouseKind::Move)
                Dispatch(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(hit, WM_MOUSEMOVE));
            else if (kind == MouseKind::Press && event->button() == Qt::LeftButton)
                Dispatch(WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), PointParam(screen));
            else if (kind == MouseKind::DoubleClick && event->button() == Qt::LeftButton)
                Dispatch(WM_NCLBUTTONDBLCLK, static_cast<WPARAM>(hit), PointParam(screen));
            else if (kind == MouseKind::Release && event->button() == Qt::LeftButton)
                Dispatch(WM_NCLBUTTONUP, static_cast<WPARAM>(hit), PointParam(screen));
            return;
        }
        g_cursorHost = this;
        UINT trigger = kind == MouseKind::Move   ? WM_MOUSEMOVE
            : event->button() == Qt::RightButton ? WM_RBUTTONDOWN
                                                 : WM_LBUTTONDOWN;
        Dispatch(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, trigger));
    }
    if (m_hWnd)
        DeliverMouse(event, kind, event->position().toPoint() - ClientOrigin());
}

void CWindowHost::DeliverMouse(QMouseEvent* event, MouseKind kind, QPoint client)
{
    WPARAM keys = KeyFlags(event->buttons(), event->modifiers());
    LPARAM where = PointParam(client);
    QPoint screen = event->globalPosition().toPoint();
    UINT message = 0;
    Qt::MouseButton button = event->button();
    switch (kind) {
    case MouseKind::Move:
        m_inside = true;
        m_lastMouse = client;
        m_lastKeys = keys;
        if (m_trackFlags & TME_HOVER)
            m_hoverTimer.start();
        message = WM_MOUSEMOVE;
        break;
    case MouseKind::Press:
        message = button == Qt::RightButton ? WM_RBUTTONDOWN
            : button == Qt::MiddleButton    ? WM_MBUTTONDOWN
                                            : WM_LBUTTONDOWN;
        break;
    case MouseKind::Release:
        message = button == Qt::RightButton ? WM_RBUTTONUP : button == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP;
        break;
    case MouseKind::DoubleClick:
        message = button == Qt::RightButton ? WM_RBUTTONDBLCLK
            : button == Qt::MiddleButton    ? WM_MBUTTONDBLCLK
                                            : WM_LBUTTONDBLCLK;
        break;
    }
    DeliverInput(message, keys, where, screen);
}

void CWindowHost::mousePressEvent(QMouseEvent* event)
{
    HandleMouse(event, MouseKind::Press);
}
void CWindowHost::mouseReleaseEvent(QMouseEvent* event)
{
    HandleMouse(event, MouseKind::Release);
}
void CWindowHost::mouseDoubleClickEvent(QMouseEvent* event)
{
    HandleMouse(event, MouseKind::DoubleClick);
}
void CWindowHost::mouseMoveEvent(QMouseEvent* event)
{
    HandleMouse(event, MouseKind::Move);
}

void CWindowHost::wheelEvent(QWheelEvent* event)
{
    if (!m_hWnd)
        return;
    QPoint screen = event->globalPosition().toPoint();
    WPARAM keys = KeyFlags(event->buttons(), event->modifiers());
    DeliverInput(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(keys), event->angleDelta().y()), PointParam(screen),
                 screen);
}

void CWindowHost::keyPressEvent(QKeyEvent* event)
{
    if (!m_hWnd)
        return;
    NoteKeyModifiers(event->modifiers());
    UINT vk = VirtualKeyOf(event->key());
    // With Alt held, keys and characters are the system ones (mnemonics, menus).
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    LPARAM flags = 1 | (IsKeyRepeat(event) ? (1 << 30) : 0) | (alt ? (1 << 29) : 0);
    // A key taken by PreTranslateMessage makes no characters, as on Windows.
    if (vk && (DeliverInput(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, flags, QCursor::pos()) || !m_hWnd))
        return;
    // The characters of the key, one message per GBK byte, as a GBK window receives them.
    DeliverText(ToGbk(event->text()), alt ? WM_SYSCHAR : WM_CHAR, flags);
}

void CWindowHost::DeliverText(const std::string& gbk, UINT message, LPARAM flags)
{
    for (unsigned char byte : gbk) {
        if (!m_hWnd)
            return;
        DeliverInput(message, byte, flags, QCursor::pos());
    }
}

void CWindowHost::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text, once committed, is typed text: WM_CHAR per GBK byte.
    if (m_hWnd && !event->commitString().isEmpty())
        DeliverText(ToGbk(event->commitString()), WM_CHAR, 1);
    event->accept();
}

void CWindowHost::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_hWnd || IsKeyRepeat(event))
        return;
    NoteKeyModifiers(event->modifiers());
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    if (UINT vk = VirtualKeyOf(event->key()))
        DeliverInput(alt ? WM_SYSKEYUP : WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u | (alt ? (1u << 29) : 0u)),
                     QCursor::pos());
}

void CWindowHost::enterEvent(QEnterEvent*)
{
    m_inside = true;
}

void CWindowHost::leaveEvent(QEvent*)
{
    if (!m_inside)
        return;
    m_inside = false;
    m_hoverTimer.stop();
    if (m_trackFlags & TME_LEAVE) {
        m_trackFlags = 0;
        PostMessage(m_hWnd, WM_MOUSELEAVE, 0, 0);
    }
}

void CWindowHost::SetTrackMouse(DWORD flags, DWORD hoverTime)
{
    if (flags & TME_CANCEL) {
        m_trackFlags &= ~(flags & (TME_HOVER | TME_LEAVE));
        if (!(m_trackFlags & TME_HOVER))
            m_hoverTimer.stop();
        return;
    }
    // Leave tracking asked while the mouse is outside reports the leave at once.
    if ((flags & TME_LEAVE) && !m_inside && !underMouse()) {
        PostMessage(m_hWnd, WM_MOUSELEAVE, 0, 0);
        return;
    }
    m_trackFlags |= flags & (TME_HOVER | TME_LEAVE);
    if (flags & TME_HOVER) {
        int ms = hoverTime == HOVER_DEFAULT ? 400 : static_cast<int>(std::max<DWORD>(hoverTime, 10));
        m_hoverTimer.setInterval(ms);
        m_hoverTimer.start();
    }
}

void CWindowHost::OnHoverTimeout()
{
    if (!(m_trackFlags & TME_HOVER) || !m_hWnd)
        return;
    m_trackFlags &= ~TME_HOVER;
    PostMessage(m_hWnd, WM_MOUSEHOVER, m_lastKeys, PointParam(m_lastMouse));
}

bool CWindowHost::focusNextPrevChild(bool)
{
    // Tab and Shift+Tab are keys like any other: the dialog manager moves the focus.
    return false;
}

void CWindowHost::SetSecondBeatMs(unsigned int ms)
{
    CSecondBeat::Instance().m_periodMs = ms;
}

bool CWindowHost::SetSecondTimerId(uintptr_t id)
{
    KillTimerId(id);
    if (!m_hWnd)
        return false;
    CSecondBeat::Instance().Add(this, id);
    return true;
}

void CWindowHost::SendTimerTick(uintptr_t id)
{
    if (m_hWnd)
        Dispatch(WM_TIMER, id, 0);
}

bool CWindowHost::SetTimerId(uintptr_t id, unsigned int elapse)
{
    KillTimerId(id);
    // As on Windows, no timer runs faster than every 10 ms.
    int qtId = startTimer(static_cast<int>(std::max(10u, elapse)), Qt::PreciseTimer);
    if (qtId == 0)
        return false;
    m_timerIds[qtId] = id;
    return true;
}

bool CWindowHost::KillTimerId(uintptr_t id)
{
    if (CSecondBeat::Instance().Remove(this, id))
        return true;
    for (auto it = m_timerIds.begin(); it != m_timerIds.end(); ++it)
        if (it->second == id) {
            killTimer(it->first);
            m_timerIds.erase(it);
            return true;
        }
    return false;
}

void CWindowHost::timerEvent(QTimerEvent* event)
{
    auto it = m_timerIds.find(event->timerId());
    if (it != m_timerIds.end() && m_hWnd)
        Dispatch(WM_TIMER, it->second, 0);
}

void CWindowHost::closeEvent(QCloseEvent* event)
{
    // The system's close request becomes WM_CLOSE; the window decides.
    event->ignore();
    if (m_hWnd && !m_destroying)
        Dispatch(WM_CLOSE, 0, 0);
}

void CWindowHost::SetDisabled(bool disabled)
{
    m_disabled = disabled;
    setEnabled(!disabled);
    for (QObject* child : children())
        if (auto* owned = dynamic_cast<CWindowHost*>(child); owned && owned->isWindow())
            owned->setEnabled(!owned->m_disabled);
}

QWidget* CWindowHost::EnabledPopup() const
{
    const QObjectList kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (!(*it)->isWidgetType())
            continue;
        auto* widget = static_cast<QWidget*>(*it);
        if (!widget->isWindow() || widget->isHidden())
            continue;
        if (auto* owned = dynamic_cast<CWindowHost*>(widget); owned && owned->m_disabled) {
            // A disabled owned window passes on to its own modal window.
            if (QWidget* deeper = owned->EnabledPopup())
                return deeper;
            continue;
        }
        if (widget->isEnabled())
            return widget;
    }
    return nullptr;
}

bool CWindowHost::event(QEvent* event)
{
    // Qt deletes the widget inside this one.
    if (event->type() == QEvent::DeferredDelete)
        return QWidget::event(event);
    CFrame frame(this);
    // A disabled owner asked for input (a click, an activation by the window manager) brings
    // its modal window forward instead, as Windows does.
    const QEvent::Type type = event->type();
    if (m_disabled && isWindow() && QGuiApplication::platformName() != QLatin1String("offscreen") &&
        (type == QEvent::MouseButtonPress || type == QEvent::WindowActivate))
        if (QWidget* popup = EnabledPopup()) {
            popup->raise();
            popup->activateWindow();
            if (type == QEvent::MouseButtonPress)
                return true;
        }
    return QWidget::event(event);
}

void CWindowHost::SetCaptured(bool captured)
{
    // The offscreen platform cannot grab; elsewhere the grab brings moves outside the window.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    if (captured && isVisible())
        grabMouse();
    else if (!captured)
        releaseMouse();
}
