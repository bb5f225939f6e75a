// One standard scroll bar of a window: its range, page and position, and the bar on screen.
#pragma once

// Internal to the window layer. UI thread only. The bar sits in the window's non-client area
// (a Qt scroll bar, child of the window's widget). As on Windows the thumb moves only when the
// window sets a new position: a click or drag sends WM_VSCROLL or WM_HSCROLL to the window
// (SB_LINE*, SB_PAGE* repeated while held, SB_THUMBTRACK while dragging, SB_THUMBPOSITION on
// release, then SB_ENDSCROLL) and the thumb shows what the window set.

#include "WinDefs.h"

#include <QObject>
#include <QRect>

class CWindowHost;
class QScrollBar;

class CStandardScrollBar : public QObject {
public:
    CStandardScrollBar(CWindowHost* host, bool vertical);
    ~CStandardScrollBar() override;

    // The fields of the mask (SIF_RANGE, SIF_PAGE, SIF_POS); the position is kept inside the
    // range. Returns the position.
    int SetInfo(const SCROLLINFO& info);
    // Fills the fields the mask asks for (SIF_TRACKPOS: the thumb while dragged, else the
    // position).
    void GetInfo(SCROLLINFO* info) const;
    // The range leaves something to scroll: more than one page.
    bool Scrollable() const;
    void SetArrows(UINT disabled);  // ESB_*
    UINT Arrows() const { return m_disabled; }
    // Places the bar in the window's widget; an empty rectangle hides it.
    void Place(const QRect& rect);
    QRect Rect() const;
    bool Visible() const;
    // Offsets of the thumb from the bar's top (left) edge, and the length of an arrow.
    void ThumbSpan(int* top, int* bottom, int* arrow) const;
    QScrollBar* Widget() const { return m_bar; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAction(int action);
    void OnThumbMoved(int position);
    void Send(int code, int position);
    // Shows the window's range, page and position (the thumb where the window put it).
    void Sync();
    int MaxPos() const;

    CWindowHost* m_host;
    bool m_vertical;
    QScrollBar* m_bar;
    int m_min = 0;
    int m_max = 0;
    UINT m_page = 0;
    int m_pos = 0;
    int m_trackPos = 0;
    bool m_tracking = false;  // the thumb is being dragged
    bool m_syncing = false;  // the layer is moving the thumb, not the user
    UINT m_disabled = ESB_ENABLE_BOTH;
};
