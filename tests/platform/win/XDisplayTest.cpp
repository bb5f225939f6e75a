// The window layer on a real X display with a window manager (run through hall_xtest).
#include "tests/support/XTestDisplay.h"

#include "platform/win/Rect.h"

TEST_F(WinTest, RunsOnAPrivateXDisplayWithAWindowManager)
{
    ASSERT_TRUE(OnXDisplay()) << "hall_xtest runs this program on xcb";
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(100, 100, 300, 250), WS_VISIBLE));
    ASSERT_TRUE(WaitExposed(wnd.GetWidget()));
    // The window manager answers: the root window names it.
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    ASSERT_TRUE(xprop.waitForFinished(10000));
    EXPECT_TRUE(xprop.readAllStandardOutput().contains("window id"));
}
