// The one focus record, its messages, and the UI-thread check of UI-only calls.
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/Dialog.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/Rect.h"

#include <QLineEdit>
#include <QTimer>
#include <thread>

// The QLineEdit has no window record of its own, so focus entering it is credited to holder, the
// window whose widget contains it.
TEST_F(WinTest, QtFocusMovingIntoAnEmbeddedWidgetMovesTheRecordWithMessages)
{
    CRecorderWnd top, plain, holder;
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 200, 100), WS_VISIBLE));
    ASSERT_TRUE(plain.CreateChild(&top, 1, CRect(0, 0, 50, 20)));
    ASSERT_TRUE(holder.CreateChild(&top, 2, CRect(0, 30, 150, 50)));
    auto* line = new QLineEdit(holder.GetWidget());
    line->show();
    // Qt hands keyboard focus only to widgets in the active window, so the setFocus calls below
    // need the activation to have finished.
    top.GetWidget()->activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return top.GetWidget()->isActiveWindow(); }));
    plain.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &plain);
    // Drops the WM_SETFOCUS that plain has just received; otherwise the count of one at the end
    // would come out as two.
    plain.log.clear();
    holder.log.clear();
    // As a click into the line edit does: Qt moves its focus by itself.
    line->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(CWnd::GetFocus(), &holder);
    ASSERT_EQ(plain.Count(WM_KILLFOCUS), 1u);
    // Each message names the other side in wParam: the loser is told who gains the focus, the
    // gainer who lost it.
    EXPECT_EQ(plain.Only({WM_KILLFOCUS})[0].wParam, reinterpret_cast<WPARAM>(holder.m_hWnd));
    ASSERT_EQ(holder.Count(WM_SETFOCUS), 1u);
    EXPECT_EQ(holder.Only({WM_SETFOCUS})[0].wParam, reinterpret_cast<WPARAM>(plain.m_hWnd));
    // SetFocus back: one pair of messages, not two.
    plain.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &plain);
    EXPECT_EQ(holder.Count(WM_KILLFOCUS), 1u);
    EXPECT_EQ(plain.Count(WM_SETFOCUS), 1u);
}

TEST_F(WinTest, KillFocusComesBeforeSetFocusAndMayMoveItOn)
{
    CRecorderWnd top, a, b, c;
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 200, 100), WS_VISIBLE));
    ASSERT_TRUE(a.CreateChild(&top, 1, CRect(0, 0, 10, 10)));
    ASSERT_TRUE(b.CreateChild(&top, 2, CRect(20, 0, 30, 10)));
    ASSERT_TRUE(c.CreateChild(&top, 3, CRect(40, 0, 50, 10)));
    std::vector<std::pair<HWND, UINT>> order;
    // The pointer w is captured by value because it changes on each pass, while order is shared by
    // reference so that one list shows the sequence across all three windows.
    for (CRecorderWnd* w : {&a, &b, &c})
        w->handler = [&order, w](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_SETFOCUS || m == WM_KILLFOCUS)
                order.emplace_back(w->m_hWnd, m);
            return std::nullopt;
        };
    a.SetFocus();
    order.clear();
    b.SetFocus();
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{a.m_hWnd, WM_KILLFOCUS}, {b.m_hWnd, WM_SETFOCUS}}));
    // A window that sends the focus elsewhere while losing it: the newer request wins.
    b.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KILLFOCUS)
            c.SetFocus();
        return std::nullopt;
    };
    // b holds the focus here, so this call first sends it WM_KILLFOCUS, and its handler calls
    // c.SetFocus() before a has been told anything. The outer request must then give way: a's
    // count stays at the one from its first SetFocus.
    a.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &c);
    EXPECT_EQ(a.Count(WM_SETFOCUS), 1u);  // only the first time
}

TEST_F(WinTest, FocusInAWindowOfQtsOwnLeavesNoneOfOursFocused)
{
    CRecorderWnd top;
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 100, 100), WS_VISIBLE));
    top.GetWidget()->activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return top.GetWidget()->isActiveWindow(); }));
    top.SetFocus();
    top.log.clear();
    // As a message box or a menu takes the focus.
    QWidget foreign;
    foreign.setFocusPolicy(Qt::StrongFocus);
    foreign.show();
    foreign.activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return foreign.isActiveWindow(); }));
    foreign.setFocus();
    // The record must become null, not keep pointing at top. Activation and setFocus are two
    // steps, yet top may hear of the loss only once.
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
    EXPECT_EQ(top.Count(WM_KILLFOCUS), 1u);
}

TEST_F(WinTest, AfterAModalDialogTheFocusIsBackOnTheControlThatHadIt)
{
    CRecorderWnd owner;
    ASSERT_TRUE(owner.CreateTop(CRect(0, 0, 300, 200), WS_VISIBLE));
    CEdit first, second;
    ASSERT_TRUE(first.Create(WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 110, 30), &owner, 1));
    ASSERT_TRUE(second.Create(WS_VISIBLE | WS_TABSTOP, CRect(10, 40, 110, 60), &owner, 2));
    owner.GetWidget()->activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return owner.GetWidget()->isActiveWindow(); }));
    second.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &second);
    RegisterDialogTemplate(930, DialogTemplate{200, 100, WS_POPUP, "modal"});
    CDialog dialog(930, &owner);
    CEdit inside;
    bool focusMovedIn = false;
    // Queued beforehand because DoModal blocks; the timer fires inside the dialog's own event
    // loop, and EndDialog lets DoModal return. The locals captured by reference are still alive
    // then.
    QTimer::singleShot(10, [&] {
        inside.Create(WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 110, 30), &dialog, 3);
        inside.SetFocus();
        // Proves that the focus really left second; without this the final check could pass with
        // the focus never having moved.
        focusMovedIn = CWnd::GetFocus() == &inside;
        dialog.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(focusMovedIn);
    PumpFor(50);  // whatever Qt does on its own once the dialog is gone
    EXPECT_EQ(CWnd::GetFocus(), &second);
}

TEST_F(WinTest, DestroyingTheFocusedWindowTakesTheFocusAwayFirst)
{
    CRecorderWnd top, holder, child;
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 200, 100), WS_VISIBLE));
    ASSERT_TRUE(holder.CreateChild(&top, 1, CRect(0, 0, 100, 50)));
    ASSERT_TRUE(child.CreateChild(&holder, 2, CRect(0, 0, 50, 20)));
    // Two passes over the same destruction of holder: first with the focus on its child, then on
    // holder itself.
    for (CRecorderWnd* focused : {&child, &holder}) {
        SCOPED_TRACE(focused == &child ? "a window inside" : "the window itself");
        focused->SetFocus();
        focused->log.clear();
        top.log.clear();
        // Kept from before the destruction, so that IsWindow can be asked about the old handle
        // afterwards.
        const HWND gone = focused->m_hWnd;
        holder.DestroyWindow();
        // WM_KILLFOCUS, naming the parent that takes the focus, before WM_DESTROY.
        auto seen = focused->Only({WM_KILLFOCUS, WM_DESTROY});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].message, WM_KILLFOCUS);
        // In the first pass the child's direct parent is holder, which is going too, so the focus
        // must skip it and land on top.
        EXPECT_EQ(seen[0].wParam, reinterpret_cast<WPARAM>(top.m_hWnd));
        EXPECT_EQ(CWnd::GetFocus(), &top);
        EXPECT_EQ(top.Count(WM_SETFOCUS), 1u);
        EXPECT_FALSE(IsWindow(gone));
        if (focused == &child) {
            // Only the first pass needs the windows rebuilt for the next one, holder before child
            // because it is the child's parent.
            ASSERT_TRUE(holder.CreateChild(&top, 1, CRect(0, 0, 100, 50)));
            ASSERT_TRUE(child.CreateChild(&holder, 2, CRect(0, 0, 50, 20)));
        }
    }
}

using WinThreadDeathTest = WinTest;

TEST_F(WinThreadDeathTest, UiOnlyCallFromAnotherThreadStopsTheProgramNamingTheCall)
{
    // This style runs the test binary afresh for the death check instead of continuing in a bare
    // fork, which is risky once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    // The statement runs in a child process, so this one survives. The pattern is matched against
    // the child's error output, and a call that merely returned would fail the check.
    EXPECT_DEATH(
        {
            std::thread worker([&] { wnd.ShowWindow(SW_SHOW); });
            worker.join();
        },
        "CWnd::ShowWindow.*UI-only call");
    // Sends and posts stay safe from any thread.
    std::thread sender([&] { wnd.PostMessage(WM_USER + 1); });
    // The UI thread is blocked here and handles no messages, so a post that waited for it would
    // hang; delivery comes only with the pumping below.
    sender.join();
    EXPECT_TRUE(PumpUntil([&] { return wnd.Count(WM_USER + 1) == 1; }));
}
