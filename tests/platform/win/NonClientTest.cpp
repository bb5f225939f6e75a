// The non-client area: borders, standard scroll bars, their messages and their state.
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/Rect.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace {
// Drives windows with synthetic Qt mouse and wheel events and checks how the frame, the client
// area and the standard scroll bars answer. A recorder window logs the messages it gets, and the
// helpers read the bar's geometry, turn it into click points and reduce logged scroll messages to
// pairs of code and position. Where a test sets a range, it does so before reading the geometry,
// because the range and page decide where the thumb lies and whether the bar shows at all.
// Handlers are installed where a test needs the window to react, or to look at state in the middle
// of a message.
SCROLLBARINFO BarInfo(CWnd& wnd, LONG object)
{
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(wnd.GetScrollBarInfo(object, &info));
    return info;
}

// Presses and releases the left button on the vertical bar at an offset from its top edge.
void ClickVerticalBar(CWnd& wnd, int offset)
{
    SCROLLBARINFO info = BarInfo(wnd, OBJID_VSCROLL);
    // The bar's rectangle is in screen coordinates, so the point is taken at half the bar's width
    // there and only then mapped into the host widget.
    POINT at{(info.rcScrollBar.left + info.rcScrollBar.right) / 2, info.rcScrollBar.top + offset};
    QWidget* host = wnd.GetWidget();
    QPoint local = host->mapFromGlobal(QPoint(at.x, at.y));
    auto* bar = qobject_cast<QScrollBar*>(host->childAt(local));
    // A fatal assertion in a helper returns from the helper only: the calling test goes on,
    // without a click having been sent.
    ASSERT_NE(bar, nullptr) << "no scroll bar under " << local.x() << "," << local.y();
    QPoint inBar = bar->mapFrom(host, local);
    SendMouse(bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, inBar);
    SendMouse(bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, inBar);
}

// Splits each logged wParam into its scroll code (low word) and position (high word), in the order
// of arrival. The high word has 16 bits, so positions above 65535 would not come through whole.
std::vector<std::pair<int, int>> ScrollCodes(const CRecorderWnd& wnd, UINT message = WM_VSCROLL)
{
    std::vector<std::pair<int, int>> codes;
    for (const auto& e : wnd.Only({message}))
        codes.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
    return codes;
}

// Sets range, page and position in one call. The maximum is inclusive and the page takes up its
// end, so the largest reachable position is maxPos - page + 1: 0 to 99 with a page of 10 ends at
// 90.
void SetRange(CWnd& wnd, int bar, int minPos, int maxPos, UINT page, int pos)
{
    SCROLLINFO info{sizeof info, SIF_ALL, minPos, maxPos, page, pos, 0};
    wnd.SetScrollInfo(bar, &info);
}
}  // namespace

TEST_F(WinTest, ClientAreaLeavesOutBordersAndScrollBars)
{
    struct Case {
        DWORD style;
        DWORD exStyle;
        CRect client;  // in window coordinates
    };
    // A bar takes 17 pixels (200 - 17 = 183, 100 - 17 = 83), WS_BORDER 1 on each side and
    // WS_EX_CLIENTEDGE 2 more. The last case adds them up: the left edge is at 3, the right at 200
    // - 3 - 17 = 180.
    const Case cases[] = {
        {0, 0, CRect(0, 0, 200, 100)},         {WS_VSCROLL, 0, CRect(0, 0, 183, 100)},
        {WS_HSCROLL, 0, CRect(0, 0, 200, 83)}, {WS_VSCROLL | WS_HSCROLL, 0, CRect(0, 0, 183, 83)},
        {WS_BORDER, 0, CRect(1, 1, 199, 99)},  {WS_BORDER | WS_VSCROLL, WS_EX_CLIENTEDGE, CRect(3, 3, 180, 97)},
    };
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 400, 300), WS_VISIBLE));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.exStyle);
        CRecorderWnd wnd;
        ASSERT_TRUE(
            wnd.CreateEx(c.exStyle, nullptr, "", WS_CHILD | WS_VISIBLE | c.style, CRect(10, 20, 210, 120), &parent, 5));
        CRect window, client;
        wnd.GetWindowRect(&window);
        wnd.GetClientRect(&client);
        EXPECT_EQ(window.Width(), 200);
        EXPECT_EQ(window.Height(), 100);
        // The client rectangle starts at 0,0 whatever the frame, so this checks its size only; the
        // offset inside the window is checked through ClientToScreen.
        EXPECT_EQ(client, CRect(0, 0, c.client.Width(), c.client.Height()));
        // Client coordinates start inside the border.
        CPoint origin(0, 0);
        wnd.ClientToScreen(&origin);
        EXPECT_EQ(origin, CPoint(window.left + c.client.left, window.top + c.client.top));
        // WM_SIZE carries the client size; WM_NCCALCSIZE came before WM_CREATE.
        ASSERT_FALSE(wnd.Only({WM_SIZE}).empty());
        EXPECT_EQ(wnd.Only({WM_SIZE}).back().lParam, MAKELPARAM(c.client.Width(), c.client.Height()));
        EXPECT_EQ(wnd.log.front().message, WM_NCCALCSIZE);
    }
}

TEST_F(WinTest, ChildrenAndMouseUseTheParentsClientCoordinates)
{
    CRecorderWnd parent, child;
    // Border and client edge together make a frame of 1 + 2 = 3 pixels, the offset between widget
    // and client coordinates in this test.
    ASSERT_TRUE(parent.CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_POPUP | WS_VISIBLE | WS_BORDER, CRect(0, 0, 200, 200),
                                nullptr, 0));
    ASSERT_TRUE(child.CreateChild(&parent, 1, CRect(10, 10, 50, 50)));
    // The child's widget sits after the parent's 3-pixel frame; its WM_MOVE says 10,10.
    EXPECT_EQ(child.GetWidget()->geometry().topLeft(), QPoint(13, 13));
    EXPECT_EQ(child.Only({WM_MOVE}).back().lParam, MAKELPARAM(10, 10));
    SendMouse(parent.GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(103, 53));
    auto downs = parent.Only({WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 1u);
    // The event was sent at 103,53 of the widget; less the 3-pixel frame this is 100,50.
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(100, 50));
    // A press on the frame is a non-client one.
    SendMouse(parent.GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(1, 100));
    // The count is still 1 from the press before, so the press on the frame added no client
    // message.
    EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 1u);
    ASSERT_EQ(parent.Count(WM_NCLBUTTONDOWN), 1u);
    EXPECT_EQ(parent.Only({WM_NCLBUTTONDOWN})[0].wParam, static_cast<WPARAM>(HTBORDER));
}

TEST_F(WinTest, ScrollInfoKeepsThePositionInsideTheRangeAndShowsTheBarByRange)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 200, 100), WS_VISIBLE));
    CRect client;
    SetRange(wnd, SB_VERT, 0, 99, 10, 95);
    // 95 was asked for, but the range allows no more than 99 - 10 + 1 = 90.
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 90);  // the last page shows whole
    EXPECT_EQ(wnd.GetScrollLimit(SB_VERT), 90);
    EXPECT_TRUE(wnd.GetStyle() & WS_VSCROLL);
    wnd.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 183);
    // The return value is the position before the call; the new one, -4, is raised to the minimum,
    // 0.
    EXPECT_EQ(wnd.SetScrollPos(SB_VERT, -4), 90);
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 0);
    SCROLLINFO info{};
    ASSERT_TRUE(wnd.GetScrollInfo(SB_VERT, &info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 99);
    EXPECT_EQ(info.nPage, 10u);
    EXPECT_EQ(info.nTrackPos, 0);
    int lo = -1, hi = -1;
    wnd.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0, 99));

    // Nothing to scroll: the bar goes, and the client area grows back (WM_SIZE says so).
    SetRange(wnd, SB_VERT, 0, 9, 10, 0);
    // 0 to 9 are ten units and the page is 10, so position 0 is the only one left.
    EXPECT_FALSE(wnd.GetStyle() & WS_VSCROLL);
    EXPECT_EQ(wnd.Only({WM_SIZE}).back().lParam, MAKELPARAM(200, 100));
    EXPECT_EQ(BarInfo(wnd, OBJID_VSCROLL).rgstate[0], STATE_SYSTEM_INVISIBLE);
    // ... unless the window asks to keep it, disabled.
    SCROLLINFO keep{sizeof keep, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 9, 10, 0, 0};
    wnd.SetScrollInfo(SB_VERT, &keep);
    EXPECT_TRUE(wnd.GetStyle() & WS_VSCROLL);
    // Unavailable, not invisible: the bar still takes its place on screen but cannot be used.
    EXPECT_EQ(BarInfo(wnd, OBJID_VSCROLL).rgstate[0], STATE_SYSTEM_UNAVAILABLE);

    // A window drawing its own bar hides the standard one and keeps the numbers.
    SetRange(wnd, SB_VERT, 0, 99, 10, 30);
    wnd.ShowScrollBar(SB_VERT, FALSE);
    wnd.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 200);
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 30);
    wnd.ShowScrollBar(SB_BOTH, TRUE);
    wnd.GetClientRect(&client);
    // SB_BOTH brings up the horizontal bar as well, though no range was set for it, so the client
    // area loses 17 pixels both ways.
    EXPECT_EQ(client, CRect(0, 0, 183, 83));
}

TEST_F(WinTest, ScrollBarInfoDescribesTheBarOnScreen)
{
    CRecorderWnd wnd;
    // The window is placed away from 0,0 so that a mix-up of screen and window coordinates would
    // show.
    ASSERT_TRUE(wnd.CreateTop(CRect(50, 60, 250, 260), WS_VISIBLE | WS_VSCROLL));
    SetRange(wnd, SB_VERT, 0, 99, 50, 0);
    SCROLLBARINFO info = BarInfo(wnd, OBJID_VSCROLL);
    CRect window;
    wnd.GetWindowRect(&window);
    EXPECT_EQ(CRect(info.rcScrollBar), CRect(window.right - 17, window.top, window.right, window.bottom));
    EXPECT_GT(info.dxyLineButton, 0);
    EXPECT_EQ(info.rgstate[0], 0u);
    const int top = info.xyThumbTop;
    const int length = info.xyThumbBottom - info.xyThumbTop;
    // The thumb's offsets count from the bar's own top edge, so the thumb cannot start before the
    // end of the arrow button.
    EXPECT_GE(top, info.dxyLineButton);
    // Half of the range is one page: the thumb fills about half the track.
    const int track = window.Height() - 2 * info.dxyLineButton;
    EXPECT_NEAR(length, track / 2, 3);
    wnd.SetScrollPos(SB_VERT, 50);
    // 50 is the last position here (99 - 50 + 1), which puts the thumb at the far end of its
    // track.
    EXPECT_GT(BarInfo(wnd, OBJID_VSCROLL).xyThumbTop, top);
    wnd.EnableScrollBar(SB_VERT, ESB_DISABLE_UP);
    // Element 0 of rgstate describes the whole bar, element 1 the up arrow, the only part disabled
    // here.
    EXPECT_EQ(BarInfo(wnd, OBJID_VSCROLL).rgstate[1], STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(BarInfo(wnd, OBJID_HSCROLL).rgstate[0], STATE_SYSTEM_INVISIBLE);
}

TEST_F(WinTest, ClicksOnTheBarSendScrollCodesAndTheThumbWaitsForTheWindow)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 200, 300), WS_VISIBLE | WS_VSCROLL));
    SetRange(wnd, SB_VERT, 0, 99, 20, 40);
    // Taken once and used for all clicks below; this holds because no click in the loop moves the
    // thumb.
    const SCROLLBARINFO info = BarInfo(wnd, OBJID_VSCROLL);
    const int barLength = info.rcScrollBar.bottom - info.rcScrollBar.top;
    struct Case {
        const char* where;
        int offset;
        int code;
    };
    // Arrow clicks aim at the middle of a button, page clicks at the middle of the free track
    // between a button and the thumb.
    const Case cases[] = {
        {"up arrow", info.dxyLineButton / 2, SB_LINEUP},
        {"down arrow", barLength - info.dxyLineButton / 2, SB_LINEDOWN},
        {"above the thumb", (info.dxyLineButton + info.xyThumbTop) / 2, SB_PAGEUP},
        {"below the thumb", (info.xyThumbBottom + barLength - info.dxyLineButton) / 2, SB_PAGEDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        wnd.log.clear();
        ClickVerticalBar(wnd, c.offset);
        // The press gives the code and the release SB_ENDSCROLL; both carry position 0, as only
        // thumb codes have a position.
        EXPECT_EQ(ScrollCodes(wnd), (std::vector<std::pair<int, int>>{{c.code, 0}, {SB_ENDSCROLL, 0}}));
        // The recorder does not move the position: neither does the thumb.
        EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 40);
        EXPECT_EQ(BarInfo(wnd, OBJID_VSCROLL).xyThumbTop, info.xyThumbTop);
    }
    // A window that follows the codes moves the thumb.
    wnd.handler = [&](UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_VSCROLL && LOWORD(w) == SB_LINEDOWN)
            wnd.SetScrollPos(SB_VERT, wnd.GetScrollPos(SB_VERT) + 1);
        return std::nullopt;
    };
    ClickVerticalBar(wnd, barLength - info.dxyLineButton / 2);
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 41);
}

TEST_F(WinTest, DraggingTheThumbTracksThenSetsThePosition)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 200, 300), WS_VISIBLE | WS_VSCROLL));
    SetRange(wnd, SB_VERT, 0, 99, 20, 0);
    const SCROLLBARINFO info = BarInfo(wnd, OBJID_VSCROLL);
    QWidget* host = wnd.GetWidget();
    const QPoint barOrigin = host->mapFromGlobal(QPoint(info.rcScrollBar.left, info.rcScrollBar.top));
    auto* bar = qobject_cast<QScrollBar*>(host->childAt(barOrigin + QPoint(2, 2)));
    ASSERT_NE(bar, nullptr);
    const int x = (info.rcScrollBar.right - info.rcScrollBar.left) / 2;
    // Relative to the bar, as the thumb offsets are: the mouse events go straight to the bar
    // widget.
    const QPoint grab(x, (info.xyThumbTop + info.xyThumbBottom) / 2);
    SCROLLINFO during{};
    wnd.handler = [&](UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        // The tracking position has to be read while the message is handled, since it differs from
        // the set position only during the drag.
        if (m == WM_VSCROLL && LOWORD(w) == SB_THUMBTRACK)
            wnd.GetScrollInfo(SB_VERT, &during);
        return std::nullopt;
    };
    SendMouse(bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grab);
    SendMouse(bar, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grab + QPoint(0, 60));
    SendMouse(bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, grab + QPoint(0, 60));
    auto codes = ScrollCodes(wnd);
    // One track code for the single move, then the final position and the end on release; the
    // press on the thumb sends none.
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].first, SB_THUMBTRACK);
    EXPECT_GT(codes[0].second, 0);
    EXPECT_EQ(during.nTrackPos, codes[0].second);
    // Dragging changes nTrackPos alone; nPos stays until the window sets it.
    EXPECT_EQ(during.nPos, 0);
    EXPECT_EQ(codes[1], std::make_pair(static_cast<int>(SB_THUMBPOSITION), codes[0].second));
    EXPECT_EQ(codes[2].first, SB_ENDSCROLL);
    // Nobody set the position: the thumb goes back.
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 0);
    EXPECT_EQ(BarInfo(wnd, OBJID_VSCROLL).xyThumbTop, info.xyThumbTop);
}

TEST_F(WinTest, WheelScrollsThreeLinesANotchWhereThereIsAVerticalBar)
{
    CRecorderWnd parent, wnd;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 300), WS_VISIBLE));
    ASSERT_TRUE(wnd.CreateChild(&parent, 1, CRect(0, 0, 200, 200), WS_VISIBLE | WS_VSCROLL));
    SetRange(wnd, SB_VERT, 0, 99, 20, 10);
    auto wheel = [&](QWidget* target, int delta) {
        // The angle delta counts 120 to a notch, negative towards the user, which scrolls down.
        QWheelEvent event(QPointF(5, 5), QPointF(target->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent returns after delivery, so the log can be checked right after each call.
        QApplication::sendEvent(target, &event);
    };
    wheel(wnd.GetWidget(), -120);
    EXPECT_EQ(ScrollCodes(wnd), (std::vector<std::pair<int, int>>(3, {SB_LINEDOWN, 0})));
    wnd.log.clear();
    wheel(wnd.GetWidget(), 60);  // half a notch waits for the other half
    EXPECT_TRUE(ScrollCodes(wnd).empty());
    wheel(wnd.GetWidget(), 60);
    EXPECT_EQ(ScrollCodes(wnd), (std::vector<std::pair<int, int>>(3, {SB_LINEUP, 0})));
    // Over the bar itself the wheel does the same.
    wnd.log.clear();
    // x = 190 lies in the bar, which covers 183 to 200 of the 200-pixel width.
    QWidget* bar = wnd.GetWidget()->childAt(QPoint(190, 100));
    ASSERT_NE(bar, nullptr);
    wheel(bar, -120);
    EXPECT_EQ(ScrollCodes(wnd).size(), 3u);
    EXPECT_EQ(parent.Count(WM_MOUSEWHEEL), 0u);
    // Without anything to scroll, the wheel goes on to the parent.
    SetRange(wnd, SB_VERT, 0, 0, 0, 0);
    wheel(wnd.GetWidget(), -120);
    // The count was 0 while the child could scroll, so this one message is the wheel turn the
    // child had no use for.
    EXPECT_EQ(parent.Count(WM_MOUSEWHEEL), 1u);
}
