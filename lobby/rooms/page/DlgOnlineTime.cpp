// The online-time display of the main window: how long the player has been online.
#include "DlgOnlineTime.h"

#include <cstdio>

#include "platform/win/DialogTemplate.h"
#include "platform/win/PaintDC.h"

// Counts seconds on a timer and draws the total as text. Each tick of the clock timer raises
// m_seconds, rebuilds m_text and invalidates the window; the paint then only draws the stored
// text. Nothing counts until StartTimer is called, and until the first tick the text is empty.
CDlgOnlineTime::CDlgOnlineTime() : CDialog(IDD, nullptr)
{
    DialogTemplate clock;
    clock.width = 135;
    clock.height = 20;
    clock.style = WS_CHILD | WS_VISIBLE;
    RegisterDialogTemplate(IDD, clock);
}

BOOL CDlgOnlineTime::OnInitDialog()
{
    CDialog::OnInitDialog();
    constexpr BYTE kModernFamily = 0x30;
    m_font.CreateFont(12, 0, 0, 0, 100, FALSE, FALSE, 0, DEFAULT_CHARSET, 0, 0, 0, kModernFamily, "宋体");
    GetClientRect(&m_rect);
    return TRUE;
}

LRESULT CDlgOnlineTime::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kClockTimer)
            OnTick();
        return 0;
    case WM_ERASEBKGND:
        // The ground is filled here, as the paint draws only transparent text over it; without the
        // fill the old digits would show through.
        if (auto* dc = reinterpret_cast<CDC*>(wParam))
            dc->FillSolidRect(&m_rect, RGB(85, 179, 253));
        return 1;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE:
        GetClientRect(&m_rect);
        return CDialog::WindowProc(message, wParam, lParam);
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

// On the windows' shared second beat: the room's stand-up count-down ticks in the same wake-up.
void CDlgOnlineTime::StartTimer()
{
    SetSecondTimer(kClockTimer);
}

void CDlgOnlineTime::OnTick()
{
    // Counts ticks, not clock time. 3725 gives 1, 2 and 5 (3725 / 3600, 125 / 60, 3725 % 60); 59
    // gives 0 and 59.
    const int s = ++m_seconds;
    char text[64];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "在线时间:%d时%d分%d秒", s / 3600, s % 3600 / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "在线时间:%d分%d秒", s / 60, s % 60);
    m_text = text;
    Invalidate(TRUE);
}

void CDlgOnlineTime::OnPaint()
{
    CPaintDC dc(this);
    dc.SetBkMode(TRANSPARENT);
    CFont* old = dc.SelectObject(&m_font);
    dc.DrawText(m_text, &m_rect, 0);
    dc.SelectObject(old);
}
