// Tooltips ("tooltips_class32"): a small window that names the tool under the mouse.
#include "ToolTipCtrl.h"

#include "ClientDC.h"
#include "DC.h"
#include "Font.h"
#include "GbkText.h"
#include "PaintDC.h"
#include "Rgn.h"
#include "Screen.h"
#include "SysColors.h"
#include "SystemWindow.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {
// Shows a small window naming the tool the mouse rests on. CToolTipCtrl turns its calls into TTM_
// messages, which CToolTipWindow answers in DefWindowProc. Relayed mouse moves find a tool, make
// it current and start the show timer; the timer leads to ShowTip, which gets the text, measures,
// places and shows, and then starts the pop timer. Hide undoes this, and CToolWatch calls Forget
// when the tool's window goes away. Tracked tools skip the mouse and the timers. The current tool
// is kept as handle and id, because m_tools may move its elements.
constexpr uintptr_t kShowTimer = 1, kPopTimer = 2;
constexpr int kCursorHeight = 20;  // the tip shows this far below the mouse
// A balloon: its stem's height and how far from the balloon's left edge it starts, the corner
// radius, the padding round the title and text, the title icon's size and the gaps.
constexpr int kStem = 14, kStemOffset = 18, kStemWidth = 12, kRadius = 7, kPadding = 8, kIcon = 16, kBalloonGap = 5;

// The tip's own copy of what TTM_ADDTOOLA gave. The pair of hwnd and id names a tool; with
// TTF_IDISHWND the id is a window handle and that whole window is the tool, so rect is not used to
// find it. With callback set, text is empty and the owner is asked at each showing.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    uintptr_t id = 0;
    RECT rect{};
    bool callback = false;
    std::string text;
    LPARAM lParam = 0;
};

// Watches the window of the tool the tip belongs to, whatever window the mouse or the keyboard
// goes to next (another program's included), for the moments its tip must go: the window (or
// one around it) is hidden, closed or destroyed, its top-level window is deactivated, or, for a
// tool that follows the mouse, the mouse leaves it.
class CToolWatch : public QObject {
public:
    // Called from inside the event filter, and may call Stop there, as Forget does.
    explicit CToolWatch(std::function<void()> gone) : m_gone(std::move(gone)) {}
    // The tip's own window, which never takes the activation from its tool's window.
    void SetTip(QWidget* tip) { m_tip = tip; }
    void Watch(HWND hwnd, bool mouseLeaves)
    {
        CWnd* wnd = CWnd::FromHandle(hwnd);
        QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
        // Set before the early return: the next tool can lie in the same window and differ in
        // this.
        m_mouseLeaves = mouseLeaves;
        if (widget == m_watched)
            return;
        Stop();
        m_watched = widget;
        if (widget)
            widget->installEventFilter(this);
    }
    void Stop()
    {
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = nullptr;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Leave:
            if (!m_mouseLeaves)
                break;
            [[fallthrough]];
        case QEvent::Hide:
            m_gone();
            break;
        case QEvent::WindowDeactivate:
            // Where the display gives the activation to every window shown (the offscreen one),
            // the tip's showing is no deactivation of its tool's window.
            if (!m_tip || QApplication::activeWindow() != m_tip)
                m_gone();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> m_gone;
    QPointer<QWidget> m_tip;
    // QPointer turns null when the widget is deleted, so Stop does not call into a dead widget.
    QPointer<QWidget> m_watched;
    bool m_mouseLeaves = false;
};

// The window procedure of every tooltip: owns the tools; ends with its window.
class CToolTipWindow : public CSystemWindow {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Tool* Find(HWND hwnd, uintptr_t id);
    Tool* Find(const TOOLINFOA* info) { return info ? Find(info->hwnd, info->uId) : nullptr; }
    Tool* HitTool(HWND hwnd, POINT client);
    void Relay(const MSG& msg);
    void FillInfo(const Tool& tool, TOOLINFOA* info) const;
    std::string TextOf(Tool& tool);
    void ShowTip(Tool& tool);
    // Where a tip of the size shows: below the mouse, or at the tracking point; always inside
    // the work area, above the tool when there is no room below it.
    POINT Place(const Tool& tool, CSize size);
    void Hide();
    // The tool the mouse is on (or the tracked one) becomes the current one, its window watched.
    void SetCurrent(const Tool& tool);
    // No tool is current: the tip hides and shows again only once the mouse is on a tool.
    void Forget();
    void Paint();
    void PaintBalloon(CDC& dc, const std::string& text);
    CSize Measure(const std::string& text);
    // The text's size as drawn (wrapped at the maximum width), and the title's in bold.
    CSize TextSize(const std::string& text, bool bold);
    bool Balloon() const { return (GetStyle() & TTS_BALLOON) != 0; }
    // The balloon's outline in window coordinates, for its shape and its frame.
    QPainterPath BalloonOutline() const;

    // A Tool pointer or reference is good until a tool is added or removed. Handlers of the tip's
    // notifications can do that, so ShowTip looks the tool up again after sending one.
    std::vector<Tool> m_tools;
    bool m_active = true;
    // Milliseconds: the wait before a first tip, the time a tip stays, and the wait when the mouse
    // comes from a tool whose tip was up.
    int m_initial = 500;
    int m_autoPop = 5000;
    int m_reshow = 100;
    // Above 0 the text wraps at this width; otherwise it stays on one line unless it has line
    // breaks of its own.
    int m_maxWidth = -1;
    COLORREF m_back = GetSysColor(COLOR_INFOBK);
    COLORREF m_textColor = GetSysColor(COLOR_INFOTEXT);
    RECT m_margin{2, 2, 2, 2};
    HWND m_currentHwnd = nullptr;  // the tool the mouse is on (or tracked)
    uintptr_t m_currentId = 0;
    bool m_hasCurrent = false;
    CToolWatch m_watch{[this] { Forget(); }};
    bool m_shown = false;
    bool m_suppressed = false;  // a button went down on the tool: no tip until it is left
    // Taken at each relayed move while the tip is active, also on the same tool, so the tip
    // appears where the mouse last was rather than where it came in.
    POINT m_lastScreen{};
    POINT m_trackPos{};
    std::string m_title;  // GBK, balloons only
    WPARAM m_titleIcon = TTI_NONE;
    bool m_stemBelow = false;  // the balloon is above its point
    int m_stemX = kStemOffset;  // the stem's tip, from the window's left edge
    CFont m_boldFont;
};

Tool* CToolTipWindow::Find(HWND hwnd, uintptr_t id)
{
    for (Tool& tool : m_tools)
        if (tool.hwnd == hwnd && tool.id == id)
            return &tool;
    return nullptr;
}

// The first match in the order of adding wins. A whole-window tool is matched by its id against
// the window under the mouse, other tools by window and rectangle. Tracked tools are passed over,
// as their owner shows them with TTM_TRACKACTIVATE.
Tool* CToolTipWindow::HitTool(HWND hwnd, POINT client)
{
    for (Tool& tool : m_tools) {
        if (tool.flags & TTF_TRACK)
            continue;
        if (tool.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(tool.id) == hwnd)
                return &tool;
        } else if (tool.hwnd == hwnd && CRect(tool.rect).PtInRect(client)) {
            return &tool;
        }
    }
    return nullptr;
}

// For a callback tool the marker goes back in place of a text; the owner is not asked. A null
// lpszText leaves the text of other tools out.
void CToolTipWindow::FillInfo(const Tool& tool, TOOLINFOA* info) const
{
    info->uFlags = tool.flags;
    info->hwnd = tool.hwnd;
    info->uId = tool.id;
    info->rect = tool.rect;
    info->lParam = tool.lParam;
    if (tool.callback)
        info->lpszText = LPSTR_TEXTCALLBACK;
    else if (info->lpszText && info->lpszText != LPSTR_TEXTCALLBACK)
        std::strcpy(info->lpszText, tool.text.c_str());
}

std::string CToolTipWindow::TextOf(Tool& tool)
{
    if (!tool.callback)
        return tool.text;
    NMTTDISPINFOA info{};
    info.hdr = NMHDR{m_hWnd, tool.id, TTN_NEEDTEXT};
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    // The handler may write into szText or point lpszText at its own string. As info starts
    // zeroed, no answer reads as an empty text, and ShowTip then shows nothing.
    info.lpszText = info.szText;
    const HWND self = m_hWnd;
    ::SendMessage(tool.hwnd, WM_NOTIFY, static_cast<WPARAM>(tool.id), reinterpret_cast<LPARAM>(&info));
    if (m_hWnd != self || !info.lpszText || info.lpszText == LPSTR_TEXTCALLBACK)
        return {};
    info.szText[sizeof(info.szText) - 1] = '\0';
    return info.lpszText;
}

CSize CToolTipWindow::TextSize(const std::string& text, bool bold)
{
    CClientDC dc(this);
    CFont* font = bold ? &m_boldFont : GetFont();
    CFont* old = dc.SelectObject(font ? font : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    // DT_CALCRECT paints nothing and sets the rectangle to the text's size, so the height can
    // start at 0. The width is a limit for wrapping when m_maxWidth is set.
    CRect rect(0, 0, m_maxWidth > 0 ? m_maxWidth : 10000, 0);
    dc.DrawText(text, &rect, DT_CALCRECT | DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : 0));
    dc.SelectObject(old);
    return rect.Size();
}

CSize CToolTipWindow::Measure(const std::string& text)
{
    const CSize body = TextSize(text, false);
    // Plain tip: 4 covers the frame line and a pixel of gap at left and right, 2 the frame line at
    // top and bottom. With margins of 2, a text of 50 x 14 needs 58 x 20; Paint takes the same
    // amounts off again.
    if (!Balloon())
        return CSize(body.cx + m_margin.left + m_margin.right + 4, body.cy + m_margin.top + m_margin.bottom + 2);
    int width = body.cx, height = body.cy;
    if (!m_title.empty() || m_titleIcon != TTI_NONE) {
        // Made on first need from the tip's font with the weight set to bold; WM_SETFONT drops it,
        // and the next measuring of a title makes it again.
        if (!m_boldFont.GetSafeHandle()) {
            LOGFONT logFont{};
            CFont* font = GetFont();
            (font ? font : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))))
                ->GetLogFont(&logFont);
            logFont.lfWeight = FW_BOLD;
            m_boldFont.CreateFontIndirect(&logFont);
        }
        const CSize title = TextSize(m_title, true);
        const int titleWidth = (m_titleIcon != TTI_NONE ? kIcon + kBalloonGap : 0) + title.cx;
        width = std::max(width, titleWidth);
        height += std::max(title.cy, m_titleIcon != TTI_NONE ? kIcon : 0) + kBalloonGap;
    }
    // A text of 100 x 14 without title gives 116 x 44: 8 of padding on both sides and 14 for the
    // stem. The lower limit of 18 + 12 + 7 = 37 leaves room for the stem and a round corner.
    return CSize(std::max(width + 2 * kPadding, kStemOffset + kStemWidth + kRadius), height + 2 * kPadding + kStem);
}

// Also sets m_stemBelow and m_stemX for a balloon, so it must run before BalloonOutline gives the
// window its shape.
POINT CToolTipWindow::Place(const Tool& tool, CSize size)
{
    POINT at = (tool.flags & TTF_TRACK) ? m_trackPos : POINT{m_lastScreen.x, m_lastScreen.y + kCursorHeight};
    const CRect area = GetWorkAreaAt(at);
    if (Balloon()) {
        // The stem points at the mouse itself (or the tracking point), from below or above it.
        if (!(tool.flags & TTF_TRACK))
            at.y = m_lastScreen.y;
        const POINT tip = at;
        // With the area ending at 1040, a 44 high balloon pointing at 1020 would reach 1064, so it
        // goes above, from 976 to 1020, with its stem at the bottom.
        m_stemBelow = tip.y + size.cy > area.bottom;
        at.y = m_stemBelow ? tip.y - size.cy : tip.y;
        at.x = std::max(static_cast<LONG>(area.left),
                        std::min(tip.x - kStemOffset, static_cast<LONG>(area.right - size.cx)));
        // Usually 18; a balloon pushed back from an edge moves its stem instead. Pointing at 1900
        // in an area 1920 wide, a 116 wide balloon sits at 1804 and its stem at 96. The limits
        // keep the point off the round corners.
        m_stemX = std::clamp(static_cast<int>(tip.x - at.x), kRadius + 1, static_cast<int>(size.cx) - kRadius - 1);
        at.y = std::max(at.y, static_cast<LONG>(area.top));
        return at;
    }
    at.x = std::max(static_cast<LONG>(area.left), std::min(at.x, static_cast<LONG>(area.right - size.cx)));
    if (at.y + size.cy > area.bottom) {
        CRect toolRect;
        if (CWnd* wnd = CWnd::FromHandle((tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd)) {
            if (tool.flags & TTF_IDISHWND) {
                wnd->GetWindowRect(&toolRect);
            } else {
                toolRect = tool.rect;
                wnd->ClientToScreen(&toolRect);
            }
        }
        // The tip's bottom meets the tool's top, so a tool at 1000 and a tip 20 high give 980; a
        // tool that begins below the area counts from the area's bottom.
        at.y = std::min(static_cast<LONG>(toolRect.top), static_cast<LONG>(area.bottom)) - size.cy;
    }
    at.y = std::max(at.y, static_cast<LONG>(area.top));
    return at;
}

void CToolTipWindow::ShowTip(Tool& tool)
{
    const HWND self = m_hWnd;
    // Copied, because asking for the text and sending TTN_SHOW run the owner's code, which may
    // change m_tools and leave the tool reference dangling.
    const HWND toolHwnd = tool.hwnd;
    const uintptr_t toolId = tool.id;
    const std::string text = TextOf(tool);
    if (m_hWnd != self)
        return;
    Tool* shown = Find(toolHwnd, toolId);
    if (text.empty() || !shown) {
        Hide();
        return;
    }
    // The window text carries the tip's text to Paint and to GetShownText.
    SetWindowText(text.c_str());
    const CSize size = Measure(text);
    const POINT at = Place(*shown, size);
    // Placed before TTN_SHOW, so the owner finds the tip at its size. A nonzero answer means the
    // owner has put it elsewhere; otherwise it is set again to the computed place.
    SetWindowPos(HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
    NMHDR header{m_hWnd, toolId, TTN_SHOW};
    if (!::SendMessage(toolHwnd, WM_NOTIFY, static_cast<WPARAM>(toolId), reinterpret_cast<LPARAM>(&header)) &&
        m_hWnd == self)
        SetWindowPos(HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
    if (m_hWnd != self)
        return;
    m_shown = true;
    if (Balloon()) {
        // The window takes the balloon's shape: rounded, with its stem.
        const QPainterPath outline = BalloonOutline();
        SetWindowRgn(CreateRegionHandle(QRegion(outline.toFillPolygon().toPolygon())), FALSE);
    }
    ShowWindow(SW_SHOWNOACTIVATE);
    Invalidate();
    // A tracked tip gets no pop timer, so it does not end by itself after m_autoPop.
    if (Tool* still = Find(toolHwnd, toolId); still && !(still->flags & TTF_TRACK))
        SetTimer(kPopTimer, static_cast<UINT>(m_autoPop));
}

void CToolTipWindow::Hide()
{
    // Both timers stop even when no tip is up, so a tip still waiting to show is called off too.
    KillTimer(kShowTimer);
    KillTimer(kPopTimer);
    if (!m_shown)
        return;
    // Cleared before TTN_POP goes out, so a handler that comes back here through TTM_POP finds
    // nothing left to do. The message names the current tool, so callers must hide before they
    // change or clear it.
    m_shown = false;
    ShowWindow(SW_HIDE);
    if (m_hasCurrent) {
        NMHDR header{m_hWnd, m_currentId, TTN_POP};
        ::SendMessage(m_currentHwnd, WM_NOTIFY, static_cast<WPARAM>(m_currentId), reinterpret_cast<LPARAM>(&header));
    }
}

void CToolTipWindow::SetCurrent(const Tool& tool)
{
    m_hasCurrent = true;
    m_currentHwnd = tool.hwnd;
    m_currentId = tool.id;
    // A tracked tip goes where and when its owner says; the mouse has no part in it.
    const bool track = (tool.flags & TTF_TRACK) != 0;
    m_watch.Watch((tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd, !track);
}

void CToolTipWindow::Forget()
{
    // First, while the current tool is still known, as TTN_POP goes to it.
    Hide();
    m_hasCurrent = false;
    m_suppressed = false;
    m_watch.Stop();
}

void CToolTipWindow::Relay(const MSG& msg)
{
    if (!m_active)
        return;
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        POINT client{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        Tool* tool = HitTool(msg.hwnd, client);
        POINT screen = client;
        if (CWnd* wnd = CWnd::FromHandle(msg.hwnd))
            wnd->ClientToScreen(&screen);
        m_lastScreen = screen;
        if (!tool) {
            Forget();
            return;
        }
        // Leaving here keeps the show timer running and keeps a suppressed tool quiet.
        if (m_hasCurrent && tool->hwnd == m_currentHwnd && tool->id == m_currentId)
            return;  // still on the same tool
        // Read before Hide clears it: passing from a tool with its tip up waits m_reshow, 100 at
        // first, instead of m_initial, 500.
        const bool wasShown = m_shown;
        Hide();
        SetCurrent(*tool);
        m_suppressed = false;
        SetTimer(kShowTimer, static_cast<UINT>(wasShown ? m_reshow : m_initial));
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        // A press or release ends the tip and the wait for it. The tool stays current, so moving
        // on inside it starts nothing; another tool or leaving lifts the suppression.
        Hide();
        m_suppressed = m_hasCurrent;
        return;
    case WM_MOUSELEAVE:
        Forget();
        return;
    default:
        return;
    }
}

void CToolTipWindow::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    std::string text;
    GetWindowText(text);
    if (Balloon()) {
        PaintBalloon(dc, text);
        return;
    }
    dc.FillSolidRect(&client, m_back);
    dc.FillSolidRect(0, 0, client.Width(), 1, RGB(0, 0, 0));
    dc.FillSolidRect(0, client.Height() - 1, client.Width(), 1, RGB(0, 0, 0));
    dc.FillSolidRect(0, 0, 1, client.Height(), RGB(0, 0, 0));
    dc.FillSolidRect(client.Width() - 1, 0, 1, client.Height(), RGB(0, 0, 0));
    CFont* font = GetFont();
    CFont* old = dc.SelectObject(font ? font : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_textColor);
    // The reverse of Measure: a 58 x 20 window with margins of 2 leaves 4 to 54 across and 3 to 17
    // down, the 50 x 14 that was measured.
    CRect inner(m_margin.left + 2, m_margin.top + 1, client.Width() - m_margin.right - 2,
                client.Height() - m_margin.bottom - 1);
    // The wrapping flags must match those in TextSize, or the lines would break differently from
    // the measured ones.
    dc.DrawText(text, &inner, DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : 0));
    dc.SelectObject(old);
}

QPainterPath CToolTipWindow::BalloonOutline() const
{
    CRect client;
    GetClientRect(&client);
    const int top = m_stemBelow ? 0 : kStem;
    // Shifted by half a pixel so that a one pixel pen covers whole pixels. A 116 x 44 window with
    // its stem on top has the body from 0.5 to 115.5 across and from 14.5 to 43.5 down.
    const QRectF body(0.5, top + 0.5, client.Width() - 1, client.Height() - kStem - 1);
    QPainterPath outline;
    outline.addRoundedRect(body, kRadius, kRadius);
    // The stem: a triangle from the body's edge to the point, leaning right.
    QPolygonF stem;
    // One pixel inside the body, so the two shapes overlap and united leaves no line between them.
    const double edge = m_stemBelow ? body.bottom() - 1 : body.top() + 1;
    const double point = m_stemBelow ? client.Height() - 0.5 : 0.5;
    // Near the right end the stem's foot stops before the round corner: at a width of 116 it
    // starts at 97 at most.
    const double base = std::min<double>(m_stemX, client.Width() - kRadius - kStemWidth);
    stem << QPointF(base, edge) << QPointF(m_stemX, point) << QPointF(base + kStemWidth, edge);
    QPainterPath pointer;
    pointer.addPolygon(stem);
    pointer.closeSubpath();
    return outline.united(pointer);
}

void CToolTipWindow::PaintBalloon(CDC& dc, const std::string& text)
{
    QImage* image = dc.GetImage();
    if (!image)
        return;
    CRect client;
    GetClientRect(&client);
    {
        // In a block of its own, so the painter ends before the dc draws its text: an image takes
        // one active painter at a time.
        QPainter painter(image);
        painter.fillRect(image->rect(), QColor(ColorToRgb(m_back)));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(ColorToRgb(m_textColor)), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(BalloonOutline());
    }
    int x = kPadding, y = (m_stemBelow ? 0 : kStem) + kPadding;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_textColor);
    if (!m_title.empty() || m_titleIcon != TTI_NONE) {
        const CSize title = TextSize(m_title, true);
        const int line = std::max(static_cast<int>(title.cy), m_titleIcon != TTI_NONE ? kIcon : 0);
        if (m_titleIcon != TTI_NONE) {
            // The system's icons, drawn small: information, warning, error.
            QPainter painter(image);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF icon(x, y + (line - kIcon) / 2.0, kIcon, kIcon);
            const QColor fill = m_titleIcon == TTI_INFO ? QColor(49, 106, 197)
                : m_titleIcon == TTI_WARNING            ? QColor(240, 190, 30)
                                                        : QColor(206, 36, 36);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            if (m_titleIcon == TTI_WARNING)
                painter.drawPolygon(
                    QPolygonF{icon.bottomLeft(), QPointF(icon.center().x(), icon.top()), icon.bottomRight()});
            else
                painter.drawEllipse(icon);
            painter.setPen(QPen(m_titleIcon == TTI_WARNING ? Qt::black : Qt::white, 2));
            const QPointF c = icon.center();
            // An error gets a cross. The others get a stroke and a dot, above the stroke for
            // information and below it for a warning.
            if (m_titleIcon == TTI_ERROR) {
                painter.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
                painter.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
            } else {
                painter.drawLine(c + QPointF(0, m_titleIcon == TTI_INFO ? -1 : -3),
                                 c + QPointF(0, m_titleIcon == TTI_INFO ? 4 : 2));
                painter.drawPoint(c + QPointF(0, m_titleIcon == TTI_INFO ? -4 : 4));
            }
            x += kIcon + kBalloonGap;
        }
        CFont* old = dc.SelectObject(&m_boldFont);
        CRect titleRect(x, y + (line - title.cy) / 2, client.Width() - kPadding, y + line);
        dc.DrawText(m_title, &titleRect, DT_NOPREFIX | DT_SINGLELINE);
        dc.SelectObject(old);
        x = kPadding;
        y += line + kBalloonGap;
    }
    CFont* font = GetFont();
    CFont* old = dc.SelectObject(font ? font : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    CRect body(x, y, client.Width() - kPadding, client.Height() - kPadding - (m_stemBelow ? kStem : 0));
    dc.DrawText(text, &body, DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : 0));
    dc.SelectObject(old);
}

// Messages about one tool carry a TOOLINFOA in lParam, of which hwnd and uId pick the tool. Cases
// that break out of the switch, and messages not listed, go on to the base.
LRESULT CToolTipWindow::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // A tip takes no input: clicks go through it to the window under it. Its window stays
        // out of the window manager's hands, whose frame around it would take them instead.
        if (QWidget* widget = GetWidget()) {
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
            widget->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
            widget->setWindowFlag(Qt::WindowTransparentForInput);
            widget->setWindowFlag(Qt::X11BypassWindowManagerHint);
        }
        m_watch.SetTip(GetWidget());
        return 0;
    case TTM_ADDTOOLA: {
        const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
        // A second tool with the same window and id is refused, so Find has one answer.
        if (!info || Find(info->hwnd, info->uId))
            return FALSE;
        Tool tool;
        tool.flags = info->uFlags;
        tool.hwnd = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        // The marker is a special pointer value, not a string, so it must be compared and not
        // read.
        tool.callback = info->lpszText == LPSTR_TEXTCALLBACK;
        if (!tool.callback && info->lpszText)
            tool.text = info->lpszText;
        tool.lParam = info->lParam;
        m_tools.push_back(std::move(tool));
        return TRUE;
    }
    case TTM_DELTOOLA: {
        Tool* tool = Find(reinterpret_cast<const TOOLINFOA*>(lParam));
        if (!tool)
            return 0;
        // Forgotten before the erase, so no timer or watch is left for a tool that is gone.
        if (m_hasCurrent && tool->hwnd == m_currentHwnd && tool->id == m_currentId)
            Forget();
        m_tools.erase(m_tools.begin() + (tool - m_tools.data()));
        return 0;
    }
    case TTM_NEWTOOLRECTA:
        if (const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam))
            if (Tool* tool = Find(info))
                tool->rect = info->rect;
        return 0;
    // Replaces flags, rectangle, data and text but not hwnd and uId, and leaves a shown tip as it
    // is.
    case TTM_SETTOOLINFOA:
        if (const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam))
            if (Tool* tool = Find(info)) {
                tool->flags = info->uFlags;
                tool->rect = info->rect;
                tool->lParam = info->lParam;
                tool->callback = info->lpszText == LPSTR_TEXTCALLBACK;
                tool->text = !tool->callback && info->lpszText ? info->lpszText : "";
            }
        return 0;
    case TTM_GETTOOLINFOA: {
        auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
        Tool* tool = Find(info);
        if (!tool)
            return FALSE;
        FillInfo(*tool, info);
        return TRUE;
    }
    // A callback tool gives an empty string here; its owner is asked when the tip shows.
    case TTM_GETTEXTA: {
        auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
        Tool* tool = Find(info);
        if (!tool || !info->lpszText || info->lpszText == LPSTR_TEXTCALLBACK)
            return 0;
        std::strcpy(info->lpszText, tool->callback ? "" : tool->text.c_str());
        return 0;
    }
    case TTM_UPDATETIPTEXTA:
        if (const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam))
            if (Tool* tool = Find(info)) {
                tool->callback = info->lpszText == LPSTR_TEXTCALLBACK;
                tool->text = !tool->callback && info->lpszText ? info->lpszText : "";
                if (m_shown && m_hasCurrent && tool->hwnd == m_currentHwnd && tool->id == m_currentId)
                    ShowTip(*tool);
            }
        return 0;
    case TTM_HITTESTA: {
        auto* info = reinterpret_cast<TTHITTESTINFOA*>(lParam);
        // The same search as for the mouse, so tracked tools are not found.
        Tool* tool = info ? HitTool(info->hwnd, info->pt) : nullptr;
        if (!tool)
            return FALSE;
        FillInfo(*tool, &info->ti);
        return TRUE;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(m_tools.size());
    case TTM_GETCURRENTTOOLA: {
        // A tool still waiting for its timer does not count as current here.
        Tool* tool = m_shown && m_hasCurrent ? Find(m_currentHwnd, m_currentId) : nullptr;
        if (tool && lParam)
            FillInfo(*tool, reinterpret_cast<TOOLINFOA*>(lParam));
        return tool ? TRUE : FALSE;
    }
    case TTM_RELAYEVENT:
        if (const auto* msg = reinterpret_cast<const MSG*>(lParam))
            Relay(*msg);
        return 0;
    case TTM_ACTIVATE:
        m_active = wParam != 0;
        if (!m_active)
            Hide();
        return 0;
    case TTM_SETDELAYTIME: {
        // The cast to int16_t brings back the sign: -1 arrives as 0xFFFF and is -1 again, which
        // picks the default.
        const int delay = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
        switch (wParam) {
        case TTDT_AUTOMATIC:
            // One value sets the three: 500 gives 5000 for staying and 100 for the next tool.
            m_initial = delay < 0 ? 500 : delay;
            m_autoPop = m_initial * 10;
            m_reshow = m_initial / 5;
            break;
        case TTDT_INITIAL:
            m_initial = delay < 0 ? 500 : delay;
            break;
        case TTDT_AUTOPOP:
            // Taken from m_initial as it is now; changing that later with TTDT_INITIAL does not
            // carry over.
            m_autoPop = delay < 0 ? m_initial * 10 : delay;
            break;
        case TTDT_RESHOW:
            m_reshow = delay < 0 ? m_initial / 5 : delay;
            break;
        default:
            break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        return wParam == TTDT_AUTOPOP ? m_autoPop : wParam == TTDT_RESHOW ? m_reshow : m_initial;
    case TTM_SETMAXTIPWIDTH:
        return std::exchange(m_maxWidth, static_cast<int>(lParam));
    case TTM_GETMAXTIPWIDTH:
        return m_maxWidth;
    case TTM_SETTIPBKCOLOR:
        m_back = static_cast<COLORREF>(wParam);
        Invalidate();
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        m_textColor = static_cast<COLORREF>(wParam);
        Invalidate();
        return 0;
    case TTM_GETTIPBKCOLOR:
        return m_back;
    case TTM_GETTIPTEXTCOLOR:
        return m_textColor;
    case WM_SETFONT:
        m_boldFont.DeleteObject();  // made again from the new font
        break;
    case TTM_SETTITLEA:
    case TTM_SETTITLEW:
        m_titleIcon = wParam <= TTI_ERROR ? wParam : TTI_NONE;
        if (!lParam)
            m_title.clear();
        else if (message == TTM_SETTITLEA)
            m_title = reinterpret_cast<const char*>(lParam);
        else
            m_title = ToGbk(QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam)));
        // The title changes the size, so a tip on screen goes through ShowTip again.
        if (m_shown && m_hasCurrent)
            if (Tool* tool = Find(m_currentHwnd, m_currentId))
                ShowTip(*tool);
        return TRUE;
    case TTM_SETMARGIN:
        if (lParam)
            m_margin = *reinterpret_cast<const RECT*>(lParam);
        return 0;
    case TTM_GETMARGIN:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = m_margin;
        return 0;
    case TTM_POP:
        Hide();
        return 0;
    case TTM_UPDATE:
        if (m_shown && m_hasCurrent)
            if (Tool* tool = Find(m_currentHwnd, m_currentId))
                ShowTip(*tool);
        return 0;
    case TTM_TRACKPOSITION:
        // Signed halves: a screen to the left of or above the primary one has negative
        // coordinates.
        m_trackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (m_shown && m_hasCurrent)
            if (Tool* tool = Find(m_currentHwnd, m_currentId); tool && (tool->flags & TTF_TRACK)) {
                CRect shown;
                GetWindowRect(&shown);
                const POINT at = Place(*tool, shown.Size());
                SetWindowPos(HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
            }
        return 0;
    case TTM_TRACKACTIVATE: {
        Tool* tool = Find(reinterpret_cast<const TOOLINFOA*>(lParam));
        // Turning tracking off and naming an unknown tool both end the current tip.
        if (!wParam || !tool) {
            Forget();
            return 0;
        }
        Hide();
        SetCurrent(*tool);
        if (m_active)
            ShowTip(*tool);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kShowTimer) {
            // Timers repeat until they are killed, and the tip is to show once.
            KillTimer(kShowTimer);
            if (m_hasCurrent && !m_suppressed)
                if (Tool* tool = Find(m_currentHwnd, m_currentId))
                    ShowTip(*tool);
        } else if (wParam == kPopTimer) {
            Hide();
            m_suppressed = true;  // not again until the mouse leaves the tool
        }
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_DESTROY:
        // The filter goes before the window does, so no event calls Forget on it later.
        m_watch.Stop();
        break;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
}  // namespace

// Starts with an empty rectangle as a topmost popup; ShowTip gives it size and place.
HWND CreateToolTipWindow(CWnd* owner, DWORD style)
{
    return CreateOwnWindow<CToolTipWindow>(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | style,
                                           RECT{0, 0, 0, 0}, owner, 0);
}

// The object takes over the window made above: the tools live in CToolTipWindow, and this class
// reaches them by messages alone.
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    return SubclassWindow(CreateToolTipWindow(parent, style));
}

namespace {
TOOLINFOA MakeInfo(CWnd* wnd, uintptr_t id, const char* text, const RECT* rect)
{
    // As the class library fills it: id 0 makes the whole window the tool.
    TOOLINFOA info{};
    info.cbSize = sizeof(info);
    info.hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (id == 0) {
        info.uFlags = TTF_IDISHWND;
        // The handle doubles as the id, which HitTool and Place turn back into a window.
        info.uId = reinterpret_cast<uintptr_t>(info.hwnd);
    } else {
        info.uId = id;
    }
    // Without a rectangle, a tool with an id of its own covers nothing until SetToolRect gives it
    // one.
    if (rect)
        info.rect = *rect;
    info.lpszText = const_cast<char*>(text);
    return info;
}
}  // namespace

// The window and id given here are the key for the later calls; with id 0 the same window must be
// passed again.
BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, const RECT* rect, uintptr_t id)
{
    TOOLINFOA info = MakeInfo(wnd, id, text, rect);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, uintptr_t id)
{
    TOOLINFOA info = MakeInfo(wnd, id, nullptr, nullptr);
    SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* wnd, uintptr_t id)
{
    TOOLINFOA info = MakeInfo(wnd, id, text, nullptr);
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, uintptr_t id, const RECT* rect)
{
    TOOLINFOA info = MakeInfo(wnd, id, nullptr, rect);
    SendMessage(TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO* info, CWnd* wnd, uintptr_t id) const
{
    if (!info)
        return FALSE;
    // Saved because the next line rewrites the structure. The text is copied into this buffer, and
    // null leaves it out.
    char* buffer = info->lpszText;
    *info = MakeInfo(wnd, id, buffer, nullptr);
    return static_cast<BOOL>(SendMessage(TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(info)));
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT));
}

void CToolTipCtrl::RelayEvent(MSG* msg)
{
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void CToolTipCtrl::Activate(BOOL active)
{
    SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(active));
}

void CToolTipCtrl::SetDelayTime(UINT delay)
{
    SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(delay));
}

void CToolTipCtrl::SetDelayTime(DWORD which, int delay)
{
    SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(delay, 0));
}

int CToolTipCtrl::GetDelayTime(DWORD which) const
{
    return static_cast<int>(SendMessage(TTM_GETDELAYTIME, which));
}

int CToolTipCtrl::SetMaxTipWidth(int width)
{
    return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width));
}

void CToolTipCtrl::SetTipBkColor(COLORREF color)
{
    SendMessage(TTM_SETTIPBKCOLOR, color);
}

void CToolTipCtrl::SetTipTextColor(COLORREF color)
{
    SendMessage(TTM_SETTIPTEXTCOLOR, color);
}

BOOL CToolTipCtrl::SetTitle(UINT icon, const char* title)
{
    // The tip keeps its own copy of the title; null removes it.
    return static_cast<BOOL>(SendMessage(TTM_SETTITLEA, icon, reinterpret_cast<LPARAM>(title)));
}

void CToolTipCtrl::Pop()
{
    SendMessage(TTM_POP);
}

void CToolTipCtrl::Update()
{
    SendMessage(TTM_UPDATE);
}

// The window keeps the text of the last tip after it hides, so the visibility check is what makes
// this empty.
std::string CToolTipCtrl::GetShownText() const
{
    std::string text;
    if (IsWindowVisible())
        GetWindowText(text);
    return text;
}
