// A skinned progress bar of three pictures (track, cap, bar) that slides to each new position.
#pragma once

// UI thread only. The off-screen picture starts as what the parent shows under the bar, and
// each paint draws over what the last one left. SetPos starts timer 1000 (the window layer ticks it at its 10 ms
// minimum), which walks the shown value towards the target one step a tick.

#include "OffscreenDC.h"

#include "platform/win/Image.h"
#include "platform/win/Wnd.h"

#include <memory>

class CAnimProgressCtrl : public CWnd {
public:
    static constexpr UINT kId = 1235;

    CAnimProgressCtrl();
    ~CAnimProgressCtrl() override;

    bool SetBackImage(const char* path);
    bool SetFillImage(const char* path);  // the cap
    void SetFillOffset(int x, int y);
    void SetThumbImage(const char* path);  // the bar; load it before SetThumbOffset
    void SetThumbOffset(int x, int y);
    int SetStep(int step);
    // Each end cut to 16 bits; the smaller becomes the minimum.
    void SetRange(int a, int b);
    // The shown value before the call.
    int SetPos(int pos);
    int GetPos() const { return m_value; }
    int GetTarget() const { return m_target; }
    int GetStep() const { return m_step; }

    // A visible child at (0, 0) of the track's size, id 1235; FALSE without a track picture.
    BOOL Create(CWnd* parent);
    void MoveTo(int x, int y);
    // Pixels of the bar shown for the current value, never more than the bar picture.
    int GetBarWidth() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr uintptr_t kTimer = 1000;

    void OnTimer();
    void OnPaint();
    void OnSize(int width, int height);
    bool TakeParentGround(CDC* dc);

    std::unique_ptr<CImage> m_back = std::make_unique<CImage>();
    std::unique_ptr<CImage> m_cap = std::make_unique<CImage>();
    std::unique_ptr<CImage> m_bar = std::make_unique<CImage>();
    int m_min = 0;
    int m_max = 100;
    int m_step = 1;
    int m_value = 0;
    int m_target = 0;
    CPoint m_backPos;
    CPoint m_capPos;
    CPoint m_barPos;
    CRect m_barRect;
    std::unique_ptr<COffscreenDC> m_offscreen = std::make_unique<COffscreenDC>();
    bool m_offscreenMade = false;
    bool m_groundTaken = false;  // the parent's pixels under the bar are in the off-screen picture
};
