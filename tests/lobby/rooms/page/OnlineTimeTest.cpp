// The online-time display: its text after so many ticks of its clock, and its ground colour.
#include "lobby/rooms/page/DlgOnlineTime.h"

#include "tests/controls/SkinFixture.h"

namespace {

// The ticks are sent as timer messages, so an hour of display time passes without waiting.
TEST_F(WinTest, TheOnlineTimeCountsMinutesThenHours)
{
    CRecorderWnd parent;
    ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 60)));
    CDlgOnlineTime clock;
    ASSERT_TRUE(clock.Create(CDlgOnlineTime::IDD, &parent));
    EXPECT_EQ(clock.GetText(), "") << "before the first tick";
    const struct {
        int ticks;
        const char* text;
    } cases[] = {{1, "在线时间:0分1秒"},      {59, "在线时间:0分59秒"},     {60, "在线时间:1分0秒"},
                 {3599, "在线时间:59分59秒"}, {3600, "在线时间:1时0分0秒"}, {3661, "在线时间:1时1分1秒"}};
    // Carried from case to case: after 59 ticks the case of 60 sends just one more. The cases must
    // therefore stay in rising order.
    int ticked = 0;
    for (const auto& c : cases) {
        for (; ticked < c.ticks; ++ticked)
            clock.SendMessage(WM_TIMER, CDlgOnlineTime::kClockTimer);
        EXPECT_EQ(clock.GetText(), c.text);
    }
    // A message with another timer's number must leave the text at 3661 seconds.
    clock.SendMessage(WM_TIMER, CDlgOnlineTime::kClockTimer + 1);
    EXPECT_EQ(clock.GetText(), "在线时间:1时1分1秒") << "other timers are not the clock";
    clock.ShowWindow(SW_SHOW);
    EXPECT_EQ(PixelAt(Snapshot(clock), 130, 17), RGB(85, 179, 253));
    // The child window goes before its parent.
    clock.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
