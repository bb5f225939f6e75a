// The online-time display of the main window: how long the player has been online.
#pragma once

// UI thread only.

#include <string>

#include "platform/win/Dialog.h"
#include "platform/win/Font.h"
#include "platform/win/Rect.h"

class CDlgOnlineTime : public CDialog {
public:
    enum { IDD = 118 };
    static constexpr uintptr_t kClockTimer = 1000;

    CDlgOnlineTime();

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Starts the one-second clock.
    void StartTimer();
    const std::string& GetText() const { return m_text; }

private:
    void OnTick();
    void OnPaint();

    std::string m_text;
    int m_seconds = 0;
    CFont m_font;
    CRect m_rect;
};
