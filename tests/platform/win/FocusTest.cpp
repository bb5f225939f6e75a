// The one focus record, its messages, and the UI-thread check of UI-only calls.
#include "tests/support/WinTestApp.h"

#include "platform/win/Rect.h"

#include <QLineEdit>
#include <thread>

TEST_F(WinTest, QtFocusMovingIntoAnEmbeddedWidgetMovesTheRecordWithMessages)
{
    CRecorderWnd top, plain, holder;
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 200, 100), WS_VISIBLE));
    ASSERT_TRUE(plain.CreateChild(&top, 1, CRect(0, 0, 50, 20)));
    ASSERT_TRUE(holder.CreateChild(&top, 2, CRect(0, 30, 150, 50)));
    auto* line = new QLineEdit(holder.GetWidget());
    line->show();
    top.GetWidget()->activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return top.GetWidget()->isActiveWindow(); }));
    plain.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &plain);
    plain.log.clear();
    holder.log.clear();
    // As a click into the line edit does: Qt moves its focus by itself.
    line->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(CWnd::GetFocus(), &holder);
    ASSERT_EQ(plain.Count(WM_KILLFOCUS), 1u);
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
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
    EXPECT_EQ(top.Count(WM_KILLFOCUS), 1u);
}

using WinThreadDeathTest = WinTest;

TEST_F(WinThreadDeathTest, UiOnlyCallFromAnotherThreadStopsTheProgramNamingTheCall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    EXPECT_DEATH(
        {
            std::thread worker([&] { wnd.ShowWindow(SW_SHOW); });
            worker.join();
        },
        "CWnd::ShowWindow.*UI-only call");
    // Sends and posts stay safe from any thread.
    std::thread sender([&] { wnd.PostMessage(WM_USER + 1); });
    sender.join();
    EXPECT_TRUE(PumpUntil([&] { return wnd.Count(WM_USER + 1) == 1; }));
}
