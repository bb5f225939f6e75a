// Once shut-down has begun, sends from other threads return 0 without waiting.
#include "tests/support/WinTestApp.h"

#include <atomic>
#include <thread>

TEST_F(WinTest, SendAfterShutdownReturnsZeroWithoutWaiting)
{
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 50, 50)));
    std::atomic<bool> sending{false};
    std::atomic<LRESULT> pending{-1};
    wnd.handler = [](UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 9; };
    std::thread waiting([&] {
        sending = true;
        pending = SendMessage(wnd.m_hWnd, WM_USER, 0, 0);
    });
    while (!sending)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WinLayerShutdown();
    waiting.join();
    // The UI thread served nothing: the waiting send is answered 0 by the shut-down.
    EXPECT_EQ(pending.load(), 0);
    std::atomic<LRESULT> late{-1};
    std::thread([&] { late = SendMessage(wnd.m_hWnd, WM_USER, 0, 0); }).join();
    EXPECT_EQ(late.load(), 0);
}
