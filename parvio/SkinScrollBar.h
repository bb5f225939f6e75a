// A scroll bar drawn from the skin's scroll bitmap: arrows, thumb and track as tiles, with press repeat and thumb drag.
#pragma once

// UI thread only. The bar keeps its own scroll state (SBM_SETSCROLLINFO / SBM_GETSCROLLINFO) and
// sends WM_VSCROLL (vertical) or WM_HSCROLL to its parent with its own window as lParam; the
// parent scrolls the window it mirrors and hands the new state back. The bitmap is a grid of
// square tiles (side = width / 9): columns 0-3 up, down, thumb, track of a vertical bar, 4-7 the
// same for a horizontal bar, 8 the corner; rows 0 normal, 1 hover, 2 pressed.

#include "platform/win/Wnd.h"

constexpr UINT SBM_SETSCROLLINFO = 0x00E9, SBM_GETSCROLLINFO = 0x00EA;
constexpr DWORD SBS_VERT = 0x0001;

// The parts of a bar along its length, by their scroll codes; -1 is none.
enum SkinBarPart {
    kPartNone = -1,
    kPartLineUp = 0,
    kPartLineDown = 1,
    kPartPageUp = 2,
    kPartPageDown = 3,
    kPartThumb = 5
};

// Where the parts of a bar of length L with tiles of side w lie for a scroll state.
struct SkinBarGeometry {
    int track = 0;  // T = L - 2w, at least 0
    int range = 0;  // R = nMax - nMin - nPage + 1
    int arrow = 0;  // A = w, or L / 2 without a track
    int thumb = 0;  // t, 0 for no thumb
    int start = 0;  // s, where the thumb starts
};

// forHit: the thumb length as the hit test and the drag use it (also when R is 0).
SkinBarGeometry ComputeSkinBarGeometry(int length, int tile, const SCROLLINFO& info, bool forHit = false);
// The part under the coordinate p along the bar.
int SkinBarHitTest(int length, int tile, const SCROLLINFO& info, int p);

class CSkinScrollBar : public CWnd {
public:
    CSkinScrollBar();

    // The bitmap is the caller's; the bar takes the tile's side as its thickness.
    void SetBitmap(HBITMAP bitmap);
    int Tile() const { return m_tile; }
    bool Vertical() const { return (GetStyle() & SBS_VERT) != 0; }
    bool Dragging() const { return m_dragging; }
    const SCROLLINFO& Info() const { return m_info; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void OnLButtonDown(CPoint point);
    void OnMouseMove(CPoint point);
    void OnMouseLeave();
    void OnLButtonUp(CPoint point);
    void OnTimer(uintptr_t id);
    void OnRepeat();
    void Notify(int code, int position = 0);
    // Shows a part (an arrow or the thumb) in a row of its tile column.
    void ShowPart(int part, int row);
    CRect PartRect(int part, bool forHit) const;
    int Along(CPoint point) const { return Vertical() ? point.y : point.x; }
    int HitTest(CPoint point) const;

    HBITMAP m_bitmap = nullptr;
    int m_tile = 0;
    int m_length = 0;
    SCROLLINFO m_info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, -1};
    bool m_dragging = false;
    CPoint m_dragStart;
    int m_dragStartPos = 0;
    int m_pressed = kPartNone;
    bool m_repeating = false;
    int m_hovered = kPartNone;
    bool m_outside = false;
    bool m_leaveTracked = false;
    CPoint m_pointer;  // the last pointer position the bar saw
    int m_rows[6] = {0, 0, 0, 0, 0, 0};  // the row each part shows, by part code
};
