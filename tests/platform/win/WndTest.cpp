// Windows: creation, geometry messages, painting, input translation, timers, tracking, regions.
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/ClientDC.h"
#include "platform/win/Cursor.h"
#include "platform/win/DC.h"
#include "platform/win/GbkText.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Rgn.h"
#include "platform/win/Screen.h"
#include "platform/win/WindowHost.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>

// CreateTop sends its messages before it returns, so the log is already full here with no event
// loop run. The position and size come from the rectangle's edges: the origin is (10, 20), and the
// size is 110 - 10 = 100 by 70 - 20 = 50.
TEST_F(WinTest, CreateSendsCreateThenMoveAndSize)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(10, 20, 110, 70)));
    auto entries = wnd.Only({WM_CREATE, WM_MOVE, WM_SIZE});
    // An ASSERT on the count, not an EXPECT: it leaves the test before the indexing below could
    // read past the end of a short list.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, WM_CREATE);
    EXPECT_EQ(entries[1].message, WM_MOVE);
    EXPECT_EQ(entries[1].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(entries[2].message, WM_SIZE);
    EXPECT_EQ(entries[2].lParam, MAKELPARAM(100, 50));
}

TEST_F(WinTest, CreateFailsWhenCreateAnswersMinusOne)
{
    CRecorderWnd wnd;
    // Set before CreateTop, since WM_CREATE is sent inside that call. An empty optional leaves a
    // message to the usual handling; -1 for WM_CREATE refuses the window.
    wnd.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return m == WM_CREATE ? std::optional<LRESULT>(-1) : std::nullopt;
    };
    EXPECT_FALSE(wnd.CreateTop(CRect(0, 0, 10, 10)));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    // The refused window is still torn down through WM_DESTROY, once, so cleanup done in that
    // message also runs for a window whose creation failed.
    EXPECT_EQ(wnd.Count(WM_DESTROY), 1u);
}

TEST_F(WinTest, MoveWindowOfHiddenWindowSendsSizeAtOnce)
{
    CRecorderWnd parent, child;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 200)));
    // The style 0 leaves WS_VISIBLE out, so the child is hidden by its own state and not just
    // because its parent is not shown yet.
    ASSERT_TRUE(child.CreateChild(&parent, 5, CRect(0, 0, 10, 10), 0));
    ASSERT_FALSE(child.IsWindowVisible());
    // Drops the WM_MOVE and WM_SIZE of the creation, so the two entries counted below can come
    // from MoveWindow alone.
    child.log.clear();
    // MoveWindow takes x, y, width and height, where CRect takes four edges: 40 and 30 are the new
    // size, not the right and bottom edges.
    child.MoveWindow(7, 8, 40, 30);
    auto entries = child.Only({WM_MOVE, WM_SIZE});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].lParam, MAKELPARAM(7, 8));
    EXPECT_EQ(entries[1].lParam, MAKELPARAM(40, 30));
    child.log.clear();
    child.MoveWindow(7, 8, 40, 30);  // nothing changed: no message
    EXPECT_TRUE(child.Only({WM_MOVE, WM_SIZE}).empty());
    CRect client;
    child.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 40, 30));
    // A hidden child stays hidden when its parent shows.
    parent.ShowWindow(SW_SHOW);
    EXPECT_FALSE(child.IsWindowVisible());
    // IsWindowVisible needs the parents shown as well as the window itself. The parent is already
    // visible here, so the child's own show is enough to turn the answer.
    child.ShowWindow(SW_SHOW);
    EXPECT_TRUE(child.IsWindowVisible());
}

TEST_F(WinTest, GeometryMapsBetweenClientAndScreen)
{
    CRecorderWnd parent, child;
    ASSERT_TRUE(parent.CreateTop(CRect(100, 50, 400, 250)));
    ASSERT_TRUE(child.CreateChild(&parent, 5, CRect(20, 30, 60, 50)));
    CRect window;
    child.GetWindowRect(&window);
    // The child's rectangle is relative to the parent's client area at (100, 50): left 100 + 20 =
    // 120, top 50 + 30 = 80, and the 40 by 20 size gives 160 and 100.
    EXPECT_EQ(window, CRect(120, 80, 160, 100));
    CPoint p(1, 2);
    child.ClientToScreen(&p);
    // The same point goes through both conversions: (1, 2) plus the child's origin (120, 80) is
    // (121, 82) on the screen, and less the parent's origin (100, 50) it is (21, 32).
    EXPECT_EQ(p, CPoint(121, 82));
    parent.ScreenToClient(&p);
    EXPECT_EQ(p, CPoint(21, 32));
    EXPECT_EQ(parent.GetDlgItem(5), &child);
    EXPECT_EQ(child.GetParent(), &parent);
}

TEST_F(WinTest, TextIsKeptInGbkAndShownAsTitle)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 10, 10)));
    // The plain literals of this test are GBK bytes, two for each character, as the size of 4
    // below shows. The title is compared with a u8 literal because Qt is given UTF-8 there.
    wnd.SetWindowText("大厅");
    std::string text;
    wnd.GetWindowText(text);
    EXPECT_EQ(text, std::string("大厅"));
    EXPECT_EQ(text.size(), 4u);  // two GBK characters
    EXPECT_EQ(wnd.GetWidget()->windowTitle(), QString::fromUtf8(u8"大厅"));
    char small[3];
    // A buffer of 3 bytes has room for two bytes of text and the closing null. The count returned
    // leaves the null out, and two bytes are exactly the first character, so it is not cut in
    // half.
    EXPECT_EQ(wnd.GetWindowText(small, 3), 2);
}

TEST_F(WinTest, PaintErasesBeforePaintingIntoTheBackBuffer)
{
    CRecorderWnd wnd;
    wnd.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        CPaintDC dc(&wnd);
        dc.FillSolidRect(0, 0, 5, 5, RGB(255, 0, 0));
        return 0;
    };
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 20, 20), WS_VISIBLE));
    wnd.log.clear();
    wnd.Invalidate(TRUE);
    // grab renders the widget at once, so the pending erase and paint are carried out here without
    // running the event loop.
    QImage shot = wnd.GetWidget()->grab().toImage();
    auto entries = wnd.Only({WM_ERASEBKGND, WM_PAINT});
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, WM_ERASEBKGND);
    EXPECT_EQ(entries[1].message, WM_PAINT);
    // The mask drops the alpha byte of Qt's pixel, which reads as 0xRRGGBB. A COLORREF has red in
    // its lowest byte, so RGB(255, 0, 0) must be swapped on the way to become 0xFF0000. Point (2,
    // 2) lies in the 5 by 5 square, (10, 10) outside it.
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(10, 10) & 0xFFFFFF, 0xECE9D8u);  // erased with the dialog face
}

// BeginPaint's rectangle: what was invalidated, or the whole client area when the buffer is
// erased; what the paint leaves alone keeps what earlier paints drew.
TEST_F(WinTest, APaintReportsItsUpdateRectangleAndTheBufferKeepsTheRest)
{
    CRecorderWnd wnd;
    std::vector<RECT> painted;
    COLORREF colour = RGB(255, 0, 0);
    wnd.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        CPaintDC dc(&wnd);
        // Records the rectangle and then fills exactly that, so the buffer's colours show
        // afterwards which area each paint was given. The colour is captured by reference and can
        // be changed between paints.
        painted.push_back(dc.m_ps.rcPaint);
        dc.FillSolidRect(&dc.m_ps.rcPaint, colour);
        return 0;
    };
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 40, 30), WS_VISIBLE));
    // The first paint must be over before the list is cleared. Otherwise it could arrive later and
    // be taken for the answer to the partial invalidation.
    ASSERT_TRUE(PumpUntil([&] { return !painted.empty(); }));
    EXPECT_EQ(CRect(painted.back()), CRect(0, 0, 40, 30));

    painted.clear();
    colour = RGB(0, 0, 255);
    const RECT part{5, 6, 15, 12};
    // FALSE asks for no erase, so the update stays at the 10 by 6 part. Point (6, 7) is inside it
    // and turns blue; (20, 20) is outside and must keep its red.
    wnd.InvalidateRect(&part, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return !painted.empty(); }));
    EXPECT_EQ(CRect(painted.back()), CRect(part));
    // Reads the host's buffer directly, because a grab would render the widget and could paint
    // again before the pixels are checked.
    const QImage& buffer = CWindowHost::FromHwnd(wnd.m_hWnd)->Buffer();
    EXPECT_EQ(buffer.pixel(6, 7) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(buffer.pixel(20, 20) & 0xFFFFFF, 0xFF0000u) << "kept from the first paint";

    painted.clear();
    // The same part, now with an erase. Erasing wipes the red outside the part too, so the handler
    // must be told to redraw all 40 by 30 pixels or the rest would stay blank.
    wnd.InvalidateRect(&part, TRUE);
    ASSERT_TRUE(PumpUntil([&] { return !painted.empty(); }));
    EXPECT_EQ(CRect(painted.back()), CRect(0, 0, 40, 30)) << "an erased buffer is painted whole";
}

TEST_F(WinTest, AWindowShownAgainIsErasedBeforeItsNewPaint)
{
    // A reused window (a message box) paints its new content where its old content was.
    CRecorderWnd wnd;
    // Captured by reference, so the next paint draws at the new place. The handler fills just its
    // 5 pixel stripe and clears nothing, so an old stripe can go away through the erase alone.
    int stripe = 0;
    wnd.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        CPaintDC dc(&wnd);
        dc.FillSolidRect(stripe, 0, 5, 20, RGB(255, 0, 0));
        return 0;
    };
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 40, 20), WS_VISIBLE));
    EXPECT_EQ(wnd.GetWidget()->grab().toImage().pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    // The stripe moves from x 0 to 20 while the window is hidden. After the show, x 22 lies in the
    // new stripe (20 to 24) and x 2 in the old one (0 to 4).
    wnd.ShowWindow(SW_HIDE);
    stripe = 20;
    wnd.ShowWindow(SW_SHOW);
    const QImage shot = wnd.GetWidget()->grab().toImage();
    EXPECT_EQ(shot.pixel(22, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, 0xECE9D8u);  // the old stripe is gone
}

TEST_F(WinTest, MouseClickArrivesAsButtonMessagesWithFlags)
{
    CRecorderWnd parent, wnd;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 200, 200), WS_VISIBLE));
    ASSERT_TRUE(wnd.CreateChild(&parent, 3, CRect(10, 10, 110, 110)));
    QWidget* widget = wnd.GetWidget();
    // After the event type come the button that changed and then the buttons held once it has. A
    // release therefore passes NoButton, which is why WM_LBUTTONUP below carries MK_SHIFT without
    // MK_LBUTTON.
    SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(12, 7), Qt::ShiftModifier);
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(12, 7), Qt::ShiftModifier);
    SendMouse(widget, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(3, 4));
    auto entries = wnd.Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN});
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(entries[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(entries[0].lParam, MAKELPARAM(12, 7));
    EXPECT_EQ(entries[1].message, WM_LBUTTONUP);
    EXPECT_EQ(entries[1].wParam, MK_SHIFT);
    EXPECT_EQ(entries[2].message, WM_RBUTTONDOWN);
    EXPECT_EQ(entries[2].wParam, MK_RBUTTON);
    EXPECT_EQ(entries[2].lParam, MAKELPARAM(3, 4));
    // The hit test comes first, with screen coordinates.
    auto hits = wnd.Only({WM_NCHITTEST});
    ASSERT_FALSE(hits.empty());
    // The parent starts at the screen's origin and the child at (10, 10), so the click at (12, 7)
    // is hit-tested at (22, 17), while the button messages keep client coordinates.
    EXPECT_EQ(hits[0].lParam, MAKELPARAM(22, 17));
}

TEST_F(WinTest, ACaptionOrEdgeMovesOrSizesTheWindowWhileTheButtonIsHeld)
{
    // Static so that the handler, which captures nothing, can read it, while drag below changes
    // the part of the window that the hit test reports.
    static LRESULT answer = HTCAPTION;
    CRecorderWnd wnd;
    wnd.handler = [](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // Fills in the minimum and still returns an empty optional, so the usual handling of the
        // message goes on with the structure as changed.
        if (m == WM_GETMINMAXINFO)
            reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{80, 60};
        return m == WM_NCHITTEST ? std::optional<LRESULT>(answer) : std::nullopt;
    };
    ASSERT_TRUE(wnd.CreateTop(CRect(100, 100, 300, 250), WS_VISIBLE));
    QWidget* widget = wnd.GetWidget();
    const auto place = [&] {
        CRect rect;
        wnd.GetWindowRect(&rect);
        return rect;
    };
    // One whole drag: the hit test's answer is set first because the press asks for it, then the
    // mouse moves with the left button held, and the release ends the drag. Both points are in the
    // widget's coordinates.
    const auto drag = [&](LRESULT hit, QPoint from, QPoint by) {
        answer = hit;
        SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        SendMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from + by);
        SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, from + by);
    };
    // A click, a double click and a move without the button move nothing.
    SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(5, 5));
    SendMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(40, 30));
    SendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(5, 5));
    SendMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(50, 50));
    EXPECT_EQ(place(), CRect(100, 100, 300, 250));
    // A double click on the caption arrives as the non-client message, and none of the presses
    // reaches the window as a client click.
    EXPECT_EQ(wnd.Count(WM_NCLBUTTONDBLCLK), 1u);
    EXPECT_EQ(wnd.Count(WM_LBUTTONDOWN), 0u);

    drag(HTCAPTION, QPoint(5, 5), QPoint(30, 20));
    // A caption drag moves all four edges by (30, 20), so the size stays 200 by 150.
    EXPECT_EQ(place(), CRect(130, 120, 330, 270));
    // Starts at the last pixel of the 200 by 150 window. The right edge goes from 330 to 350 and
    // the bottom from 270 to 260; left and top stay.
    drag(HTBOTTOMRIGHT, QPoint(199, 149), QPoint(20, -10));
    EXPECT_EQ(place(), CRect(130, 120, 350, 260));
    // A left or top edge stops at the minimum size with the other edge in place.
    drag(HTTOPLEFT, QPoint(0, 0), QPoint(500, 500));
    // Unbounded, the left edge would go to 130 + 500 = 630, past the right one. It stops at 350 -
    // 80 = 270, and the top at 260 - 60 = 200.
    EXPECT_EQ(place(), CRect(270, 200, 350, 260));
}

TEST_F(WinTest, ATopLevelWindowIsNeverSmallerThanItsMinimumTrackSize)
{
    CRecorderWnd wnd;
    wnd.handler = [](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_GETMINMAXINFO)
            return std::nullopt;
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{120, 90};
        return 0;
    };
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 200, 200), WS_VISIBLE));
    wnd.MoveWindow(10, 20, 60, 300);
    CRect rect;
    wnd.GetWindowRect(&rect);
    // Each side is bounded by itself: the width of 60 is raised to 120, giving a right edge of
    // 130, while the height of 300 is above 90 and is kept, giving a bottom of 320.
    EXPECT_EQ(rect, CRect(10, 20, 130, 320));
    EXPECT_EQ(wnd.GetWidget()->minimumSize(), QSize(120, 90));  // the window manager's limit too
}

TEST_F(WinTest, TransparentHitTestPassesTheClickToTheParent)
{
    CRecorderWnd parent, child;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 100, 100), WS_VISIBLE));
    ASSERT_TRUE(child.CreateChild(&parent, 1, CRect(10, 10, 50, 50)));
    child.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return m == WM_NCHITTEST ? std::optional<LRESULT>(HTTRANSPARENT) : std::nullopt;
    };
    SendMouse(child.GetWidget(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 0u);
    ASSERT_EQ(parent.Count(WM_LBUTTONDOWN), 1u);
    // The parent gets the point in its own coordinates: (5, 5) in the child plus the child's place
    // (10, 10).
    EXPECT_EQ(parent.Only({WM_LBUTTONDOWN})[0].lParam, MAKELPARAM(15, 15));
}

TEST_F(WinTest, CaptureRoutesTheMouseToTheCapturingWindow)
{
    CRecorderWnd parent, a, b;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 200, 100), WS_VISIBLE));
    ASSERT_TRUE(a.CreateChild(&parent, 1, CRect(0, 0, 50, 50)));
    ASSERT_TRUE(b.CreateChild(&parent, 2, CRect(100, 0, 150, 50)));
    a.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &a);
    SendMouse(b.GetWidget(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(5, 6));
    EXPECT_EQ(b.Count(WM_MOUSEMOVE), 0u);
    ASSERT_EQ(a.Count(WM_MOUSEMOVE), 1u);
    // The point is converted from the window under the mouse to the capturing one: 100 + 5 = 105.
    // It lies outside the 50 pixel width of that window and is passed on unclamped.
    EXPECT_EQ(a.Only({WM_MOUSEMOVE})[0].lParam, MAKELPARAM(105, 6));
    ReleaseCapture();
    EXPECT_EQ(a.Count(WM_CAPTURECHANGED), 1u);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(WinTest, TimersFireByIdNoFasterThanTenMilliseconds)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 10, 10)));
    QElapsedTimer clock;
    clock.start();
    // Asks for 1 ms and is held to 10. Five ticks then take about 50 ms, and the bound of 40 below
    // leaves some slack, yet a real 1 ms timer would be done far sooner.
    ASSERT_EQ(wnd.SetTimer(1000, 1), 1000u);
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_TIMER) >= 5; }));
    EXPECT_GE(clock.elapsed(), 40);
    EXPECT_EQ(wnd.Only({WM_TIMER})[0].wParam, 1000u);
    EXPECT_TRUE(wnd.KillTimer(1000));
    size_t ticks = wnd.Count(WM_TIMER);
    // Long enough for about five more ticks, so an unchanged count shows that the timer has really
    // stopped.
    PumpFor(50);
    EXPECT_EQ(wnd.Count(WM_TIMER), ticks);
    EXPECT_FALSE(wnd.KillTimer(1000));
}

// Second timers of two windows, started apart, tick in the same turn of the event loop from the
// later one's first tick on (the program wakes once for both); KillTimer stops one alone.
TEST_F(WinTest, SecondTimersOfTwoWindowsTickTogether)
{
    // The beat is set for the host class, not for one window. 40 ms keeps the test short; the last
    // line puts 1000 back so that later tests do not run on the short beat.
    CWindowHost::SetSecondBeatMs(40);
    CRecorderWnd first, second;
    ASSERT_TRUE(first.CreateTop(CRect(0, 0, 10, 10)));
    ASSERT_TRUE(second.CreateTop(CRect(0, 0, 10, 10)));
    ASSERT_EQ(first.SetSecondTimer(7), 7u);
    ASSERT_TRUE(PumpUntil([&] { return first.Count(WM_TIMER) >= 1; }));
    // With a beat of 40 ms, starting 15 ms late would make two independent timers tick in
    // different turns of the loop. That is the case the count of lone ticks would catch.
    PumpFor(15);  // out of step with the first window's beat
    ASSERT_EQ(second.SetSecondTimer(8), 8u);
    size_t alone = 0;  // turns in which the second window ticked without the first
    EventDeadline deadline;
    while (second.Count(WM_TIMER) < 5 && !deadline.Passed()) {
        // Both counts are taken before a single turn of the loop and compared after it, so a tick
        // of the second window counts as alone if the first did not tick in that same turn.
        const size_t before = first.Count(WM_TIMER), secondBefore = second.Count(WM_TIMER);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // the timers wake it
        if (second.Count(WM_TIMER) > secondBefore && first.Count(WM_TIMER) == before)
            ++alone;
    }
    EXPECT_GE(second.Count(WM_TIMER), 5u);
    EXPECT_EQ(alone, 0u);
    EXPECT_EQ(second.Only({WM_TIMER})[0].wParam, 8u);
    EXPECT_TRUE(first.KillTimer(7));
    const size_t firstTicks = first.Count(WM_TIMER), secondTicks = second.Count(WM_TIMER);
    // Two further ticks of the second window give the first one's beat time to pass, so its
    // unchanged count means it was stopped, not merely late.
    ASSERT_TRUE(PumpUntil([&] { return second.Count(WM_TIMER) >= secondTicks + 2; }));
    EXPECT_EQ(first.Count(WM_TIMER), firstTicks);
    EXPECT_TRUE(second.KillTimer(8));
    EXPECT_FALSE(second.KillTimer(8));
    CWindowHost::SetSecondBeatMs(1000);
}

TEST_F(WinTest, HoverAndLeaveArriveOncePerVisit)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50), WS_VISIBLE));
    QWidget* widget = wnd.GetWidget();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(widget->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(widget, &enter);
    QApplication::sendEvent(widget, &enter);  // the platform may report the entry twice
    SendMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(6, 7));
    // Asks for both notices in one call, with a hover time of 1 ms so that the hover comes almost
    // at once.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, wnd.m_hWnd, 1};
    ASSERT_TRUE(TrackMouseEvent(&track));
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_MOUSEHOVER) == 1; }));
    // The hover reports where the mouse last moved (the platform may add moves of its own).
    EXPECT_EQ(wnd.Only({WM_MOUSEHOVER})[0].lParam, wnd.Only({WM_MOUSEMOVE}).back().lParam);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    QApplication::sendEvent(widget, &leave);
    ASSERT_TRUE(PumpUntil([&] { return wnd.Count(WM_MOUSELEAVE) == 1; }));
    // The waits above end at the first hover and the first leave. This extra time lets a second
    // one arrive, if the doubled enter or leave event caused it, before the final counts.
    PumpFor(30);
    EXPECT_EQ(wnd.Count(WM_MOUSEHOVER), 1u);
    EXPECT_EQ(wnd.Count(WM_MOUSELEAVE), 1u);
}

TEST_F(WinTest, DestroySendsDestroyToParentBeforeChildrenAndNcDestroyLast)
{
    CRecorderWnd parent, child;
    std::vector<std::string> order;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 50, 50)));
    ASSERT_TRUE(child.CreateChild(&parent, 1, CRect(0, 0, 10, 10)));
    // Kept in a copy, since child.m_hWnd is null once the window is destroyed and the old handle
    // is still to be checked with IsWindow.
    HWND childHwnd = child.m_hWnd;
    parent.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY)
            order.push_back("parent destroy");
        if (m == WM_NCDESTROY)
            order.push_back("parent ncdestroy");
        return std::nullopt;
    };
    child.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY)
            order.push_back("child destroy");
        if (m == WM_NCDESTROY)
            order.push_back("child ncdestroy");
        return std::nullopt;
    };
    parent.DestroyWindow();
    // WM_DESTROY goes down from parent to child, and WM_NCDESTROY comes back up. A parent can thus
    // still reach its children in WM_DESTROY, and has none left in WM_NCDESTROY.
    EXPECT_EQ(order,
              (std::vector<std::string>{"parent destroy", "child destroy", "child ncdestroy", "parent ncdestroy"}));
    EXPECT_EQ(parent.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(childHwnd));
    EXPECT_EQ(parent.postNcDestroyCalls, 1);
    EXPECT_EQ(child.postNcDestroyCalls, 1);
}

TEST_F(WinTest, ChildNotificationsAreReflectedToTheChild)
{
    struct ChildWnd : CRecorderWnd {
        BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) override
        {
            reflected.push_back(message);
            *result = 77;
            // The high word of WM_COMMAND's wParam is the notification code. Both messages sent
            // below have 0 there, so both count as handled, and the 77 stored in result becomes
            // the answer of the parent's SendMessage.
            return HIWORD(wParam) == 0 ? TRUE : FALSE;
        }
        std::vector<UINT> reflected;
    };
    CRecorderWnd parent;
    ChildWnd child;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 50, 50)));
    ASSERT_TRUE(child.CreateChild(&parent, 7, CRect(0, 0, 10, 10)));
    EXPECT_EQ(parent.SendMessage(WM_COMMAND, MAKEWPARAM(7, 0), reinterpret_cast<LPARAM>(child.m_hWnd)), 77);
    // WM_NOTIFY names its sender inside the header, by handle, then id and code; WM_COMMAND above
    // passes the child's handle as lParam instead.
    NMHDR header{child.m_hWnd, 7, 5};
    parent.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(child.reflected, (std::vector<UINT>{WM_COMMAND, WM_NOTIFY}));
}

TEST_F(WinTest, AReflectedNotificationPassesThroughASubclassToTheControl)
{
    struct ChildWnd : CRecorderWnd {
        BOOL OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT*) override
        {
            reflected.push_back(message);
            return TRUE;
        }
        std::vector<UINT> reflected;
    };
    CRecorderWnd parent;
    ChildWnd child;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 50, 50)));
    ASSERT_TRUE(child.CreateChild(&parent, 7, CRect(0, 0, 10, 10)));
    CRecorderWnd hook;
    // From here the handle belongs to hook, not to child, so a notification looked up by handle
    // meets hook first and has to be passed on to reach child's OnChildNotify.
    ASSERT_TRUE(hook.SubclassWindow(child.m_hWnd));
    NMHDR header{child.m_hWnd, 7, 5};
    parent.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(child.reflected, (std::vector<UINT>{WM_NOTIFY}));
    // Gives the handle back to child while both objects exist; hook is declared last and so is
    // destroyed first.
    hook.Detach();
}

TEST_F(WinTest, SubclassingRoutesMessagesAndDefaultsToThePreviousProcedure)
{
    CRecorderWnd original;
    ASSERT_TRUE(original.CreateTop(CRect(0, 0, 10, 10)));
    original.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return m == WM_USER ? std::optional<LRESULT>(3) : std::nullopt;
    };
    CRecorderWnd sub;
    ASSERT_TRUE(sub.SubclassWindow(original.m_hWnd));
    // The subclass has no handler for WM_USER, so it logs the message and passes it on. The 3
    // comes from the original window's handler.
    EXPECT_EQ(::SendMessage(original.m_hWnd, WM_USER, 0, 0), 3);
    EXPECT_EQ(sub.Count(WM_USER), 1u);
    EXPECT_EQ(CWnd::FromHandlePermanent(original.m_hWnd), &sub);
    sub.Detach();
    EXPECT_EQ(CWnd::FromHandlePermanent(original.m_hWnd), &original);
}

TEST_F(WinTest, ShowAndEnableSendTheirMessagesOnlyOnChange)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 10, 10)));
    // ShowWindow returns whether the window was visible before, not whether the call worked. The
    // second show finds it visible and changes nothing, so three calls give two messages.
    EXPECT_FALSE(wnd.ShowWindow(SW_SHOW));
    EXPECT_TRUE(wnd.ShowWindow(SW_SHOW));
    EXPECT_TRUE(wnd.ShowWindow(SW_HIDE));
    auto shows = wnd.Only({WM_SHOWWINDOW});
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(shows[1].wParam, static_cast<WPARAM>(FALSE));
    // EnableWindow returns whether the window was disabled before: FALSE at first, then TRUE
    // twice. The repeated disable sends no WM_ENABLE.
    EXPECT_FALSE(wnd.EnableWindow(FALSE));
    EXPECT_TRUE(wnd.EnableWindow(FALSE));
    EXPECT_TRUE(wnd.EnableWindow(TRUE));
    EXPECT_EQ(wnd.Count(WM_ENABLE), 2u);
    EXPECT_TRUE(wnd.GetStyle() & WS_POPUP);
}

TEST_F(WinTest, WindowRegionIsKeptByTheLayer)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 30, 30)));
    CRgn region;
    region.CreateRectRgn(0, 0, 30, 30);
    CRgn corner;
    corner.CreateRectRgn(0, 0, 5, 5);
    // Cuts the 5 by 5 corner out of the square. The L shape left is more than one rectangle, which
    // is why COMPLEXREGION is expected below.
    region.CombineRgn(&region, &corner, RGN_DIFF);
    // SetWindowRgn takes over the region's handle, so it is detached first; otherwise the CRgn
    // would delete a region the window still uses.
    wnd.SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
    CRgn copy;
    // GetWindowRgn fills a region that already exists, so an empty one has to be made for it.
    copy.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(wnd.GetWindowRgn(copy), COMPLEXREGION);
    EXPECT_FALSE(copy.PtInRegion(2, 2));
    EXPECT_TRUE(copy.PtInRegion(10, 2));
}

TEST_F(WinTest, KeysArriveAsKeyDownAndGbkCharacters)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 30, 30), WS_VISIBLE));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(wnd.GetWidget(), &press);
    // Text without a key code, as an input method gives it. It yields characters but no
    // WM_KEYDOWN, so the press of A remains the single key message.
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(u8"中"));
    QApplication::sendEvent(wnd.GetWidget(), &chinese);
    auto keys = wnd.Only({WM_KEYDOWN});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>('A'));
    auto chars = wnd.Only({WM_CHAR});
    // One byte for the letter and two for the Chinese character: each GBK byte comes as a WM_CHAR
    // of its own, lead byte first.
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
    std::string gbk = "中";
    // GBK lead bytes are above 0x7F. Without the cast a signed char would be sign-extended and
    // would not match the byte in wParam.
    EXPECT_EQ(chars[1].wParam, static_cast<unsigned char>(gbk[0]));
    EXPECT_EQ(chars[2].wParam, static_cast<unsigned char>(gbk[1]));
}

TEST_F(WinTest, FocusMovesWithKillAndSetFocusMessages)
{
    CRecorderWnd parent, a, b;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 100, 100), WS_VISIBLE));
    ASSERT_TRUE(a.CreateChild(&parent, 1, CRect(0, 0, 10, 10)));
    ASSERT_TRUE(b.CreateChild(&parent, 2, CRect(20, 0, 30, 10)));
    a.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &a);
    // SetFocus returns the window that had the focus before. Each message names the other side:
    // WM_KILLFOCUS the window gaining the focus, WM_SETFOCUS the one losing it.
    EXPECT_EQ(b.SetFocus(), &a);
    EXPECT_EQ(CWnd::GetFocus(), &b);
    ASSERT_EQ(a.Count(WM_KILLFOCUS), 1u);
    EXPECT_EQ(a.Only({WM_KILLFOCUS})[0].wParam, reinterpret_cast<WPARAM>(b.m_hWnd));
    ASSERT_EQ(b.Count(WM_SETFOCUS), 1u);
    EXPECT_EQ(b.Only({WM_SETFOCUS})[0].wParam, reinterpret_cast<WPARAM>(a.m_hWnd));
    b.DestroyWindow();
    EXPECT_EQ(CWnd::GetFocus(), &parent);  // the focus goes back to the parent
}

TEST_F(WinTest, CursorSetDuringSetCursorShowsOverTheWindow)
{
    CRecorderWnd wnd;
    wnd.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_SETCURSOR)
            return std::nullopt;
        // The cursor is set while WM_SETCURSOR is being handled, and TRUE ends the handling there,
        // so the default does not replace it with another cursor.
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    };
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 40, 40), WS_VISIBLE));
    SendMouse(wnd.GetWidget(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(3, 3));
    EXPECT_EQ(wnd.GetWidget()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(LoadCursor(nullptr, reinterpret_cast<const char*>(1)), nullptr);
}

TEST_F(WinTest, ScreenFactsComeFromThePrimaryScreen)
{
    EXPECT_GT(GetScreenWidth(), 0);
    EXPECT_GT(GetScreenHeight(), 0);
    EXPECT_GT(GetScreenLogicalDpi(), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), GetScreenWidth());
    RECT area{1, 2, 3, 4};
    SetWorkAreaOverride(&area);
    RECT got{};
    EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &got, 0));
    EXPECT_EQ(CRect(got), CRect(area));
    // Null removes the override, which would otherwise stay in force for later tests; the work
    // area then comes from the screen again.
    SetWorkAreaOverride(nullptr);
    EXPECT_FALSE(GetWorkArea().IsRectEmpty());
}

TEST_F(WinTest, SetParentAndWindowLongsKeepTheirValues)
{
    CRecorderWnd first, second, child;
    ASSERT_TRUE(first.CreateTop(CRect(0, 0, 100, 100)));
    ASSERT_TRUE(second.CreateTop(CRect(200, 0, 300, 100)));
    ASSERT_TRUE(child.CreateChild(&first, 4, CRect(5, 6, 25, 26)));
    EXPECT_EQ(child.SetParent(&second), &first);
    EXPECT_EQ(child.GetParent(), &second);
    EXPECT_EQ(second.GetDlgItem(4), &child);
    EXPECT_EQ(first.GetDlgItem(4), nullptr);
    CRect window;
    child.GetWindowRect(&window);
    // The child keeps its place relative to the parent, (5, 6), so under the second window at x
    // 200 it starts at 205 on the screen.
    EXPECT_EQ(window, CRect(205, 6, 225, 26));
    // Returns the value held before, which is 0 because none had been stored yet.
    EXPECT_EQ(child.SetWindowLongPtr(GWL_USERDATA, 1234), 0);
    EXPECT_EQ(child.GetWindowLongPtr(GWL_USERDATA), 1234);
    EXPECT_EQ(child.GetWindowLongPtr(GWL_ID), 4);
    EXPECT_TRUE(child.GetWindowLongPtr(GWL_STYLE) & WS_CHILD);
}

TEST_F(WinTest, WindowPosChangingCanKeepAWindowHiddenOrChangeItsSize)
{
    CRecorderWnd wnd;
    bool mayShow = false;
    wnd.handler = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_WINDOWPOSCHANGING)
            return std::nullopt;
        // The message comes before the change is made and points to the request itself, so what
        // the handler writes here is what the window then does.
        auto* pos = reinterpret_cast<WINDOWPOS*>(l);
        if (!mayShow)
            pos->flags &= ~SWP_SHOWWINDOW;
        // cx has a meaning just when the request changes the size, so it is left alone under
        // SWP_NOSIZE.
        if (!(pos->flags & SWP_NOSIZE))
            pos->cx = std::min(pos->cx, 50);
        return 0;
    };
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 80, 40)));
    wnd.ShowWindow(SW_SHOW);
    EXPECT_FALSE(wnd.IsWindowVisible());
    mayShow = true;
    wnd.ShowWindow(SW_SHOW);
    EXPECT_TRUE(wnd.IsWindowVisible());
    CRect client;
    wnd.GetClientRect(&client);
    // The creation asked for a width of 80 and was already cut to 50. The later move asks for 200
    // by 30 and becomes 50 by 30, which WM_SIZE reports as well.
    EXPECT_EQ(client.Width(), 50);
    wnd.MoveWindow(0, 0, 200, 30);
    wnd.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 50, 30));
    EXPECT_EQ(wnd.Only({WM_SIZE}).back().lParam, MAKELPARAM(50, 30));
}

TEST_F(WinTest, ScrollWindowMovesThePixelsAndChildrenAndUncoversTheRest)
{
    CRecorderWnd wnd;
    wnd.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND)
            return TRUE;  // the picture stays as it was drawn
        if (m == WM_PAINT) {
            // Draws nothing, yet has to be made: beginning and ending the paint marks the update
            // region as dealt with.
            CPaintDC dc(&wnd);
            return 0;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 60, 20), WS_VISIBLE));
    CRecorderWnd child;
    ASSERT_TRUE(child.CreateChild(&wnd, 1, CRect(5, 5, 10, 10)));
    {
        // The inner block ends the device context before the scroll. It leaves a red stripe at x 0
        // to 4 and white beside it.
        CClientDC dc(&wnd);
        dc.FillSolidRect(0, 0, 60, 20, RGB(255, 255, 255));
        dc.FillSolidRect(0, 0, 5, 20, RGB(255, 0, 0));
    }
    CRgn update;
    CRect uncovered;
    // Scrolling right by 20 uncovers x 0 to 19; the right edge of 20 is not part of the region,
    // hence the checks at 19 and 20. SW_SCROLLCHILDREN takes the child along, from x 5 to 25.
    EXPECT_EQ(wnd.ScrollWindowEx(20, 0, nullptr, nullptr, &update, &uncovered, SW_SCROLLCHILDREN | SW_INVALIDATE),
              SIMPLEREGION);
    EXPECT_EQ(uncovered, CRect(0, 0, 20, 20));
    EXPECT_TRUE(update.PtInRegion(19, 10));
    EXPECT_FALSE(update.PtInRegion(20, 10));
    CRect place;
    child.GetWindowRect(&place);
    wnd.ScreenToClient(&place);
    EXPECT_EQ(place, CRect(25, 5, 30, 10));
    const QImage shot = wnd.GetWidget()->grab().toImage();
    // The stripe now lies at x 20 to 24. Both points checked are at y 2, above the child, so its
    // own painting cannot be mistaken for the scrolled pixels.
    EXPECT_EQ(shot.pixel(22, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(40, 2) & 0xFFFFFF, 0xFFFFFFu);
    // ScrollWindow of a rectangle leaves the children where they are.
    const CRect strip(0, 0, 60, 20);
    EXPECT_TRUE(wnd.ScrollWindow(-10, 0, &strip));
    child.GetWindowRect(&place);
    wnd.ScreenToClient(&place);
    // A child moved along with the scroll of -10 would be at 15.
    EXPECT_EQ(place.left, 25);
}
