// Skinned scroll bars for any window with standard ones: a frame takes the window's place and shows two skin bars.
#pragma once

// UI thread only. SkinScrollWindow puts a frame ("SkinScrollBarFrame", the window's id) where the
// window was, moves the window into an inner clipping window ("LIMIT") just small enough to cut
// its own bars away, and shows skin bars (CSkinScrollBar) that mirror its scroll state and scroll
// it. UnskinScrollWindow puts the window back where the frame was. Owners that re-lay out a
// skinned window unskin it, move it and skin it again. The bitmap stays the caller's; the frame
// deletes itself with its window. The bars follow the window's scroll state after each message
// the window handles (no timer polls it); a window whose state also changes outside its messages
// calls FollowTargetScroll then.

#include "SkinScrollBar.h"
#include "TableMessages.h"

#include <memory>

class CSkinScrollHook;

class CSkinScrollFrame : public CWnd {
public:
    CSkinScrollFrame();
    ~CSkinScrollFrame() override;

    BOOL SkinWindow(CWnd* target, HBITMAP bitmap);
    // Puts the target back in the frame's place and destroys the frame.
    void Unskin();

    CSkinScrollBar& HorzBar() { return m_hbar; }
    CSkinScrollBar& VertBar() { return m_vbar; }
    CWnd& Limit() { return m_limit; }
    int CornerMode() const { return m_corner; }

    // The frame of a skinned window, or null.
    static CSkinScrollFrame* FromTarget(HWND target);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PostNcDestroy() override;

private:
    friend class CSkinScrollHook;
    friend void FollowTargetScroll(HWND target);

    void OnScroll(UINT message, WPARAM wParam, HWND bar);
    void OnLayout(bool vertical, bool leftBar);
    void OnPaint();
    void SyncBars(bool onlyChanged);
    // The hook's work after the target handled a message.
    void AfterTargetErase();
    void AfterTargetCalcSize(RECT* client);
    // Gives the bar the target's state of its direction; returns whether it differed.
    bool SyncBar(CSkinScrollBar& bar, int which, bool always);
    void DetachTarget();

    int m_tile = 16;
    CSkinScrollBar m_hbar;
    CSkinScrollBar m_vbar;
    CWnd m_limit;
    HBITMAP m_bitmap = nullptr;
    bool m_busy = false;
    int m_corner = 0;  // 0 none, 1 bottom left, 2 bottom right
    HWND m_target = nullptr;
    std::unique_ptr<CSkinScrollHook> m_hook;
};

// Attaches skin bars drawn from the bitmap to the window; the frame (owned by its window).
CSkinScrollFrame* SkinScrollWindow(CWnd* target, HBITMAP bitmap);
// Gives a skinned window's bars its scroll state now, when it differs; nothing for another window.
void FollowTargetScroll(HWND target);
// Takes them off again; TRUE also for a window that was not skinned.
BOOL UnskinScrollWindow(CWnd* target);
