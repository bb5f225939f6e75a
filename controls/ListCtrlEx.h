// A scrolling grid of equal owner-drawn cells with one current cell; base of the room view and avatar pickers.
#pragma once

// UI thread only. Derived classes set the cell size in their constructor and draw cells in
// DrawCell. The grid lays out as many columns as fit, spreads the spare width between them,
// scrolls by rows (standard vertical bar, wheel) and tells its sink when a click makes a new
// cell current.

#include "OffscreenDC.h"

#include "platform/win/Brush.h"
#include "platform/win/Rgn.h"
#include "platform/win/Wnd.h"

#include <memory>

class IListCtrlExSink {
public:
    virtual ~IListCtrlExSink() = default;
    virtual void OnCellSelected(int userValue, int index) = 0;
};

class CListCtrlEx : public CWnd {
public:
    CListCtrlEx();
    ~CListCtrlEx() override;

    // A visible child with a vertical bar; the cell size given is only logged (the class's
    // own counts). Null when the window could not be made.
    CWnd* Create(CWnd* parent, const RECT& rect, COLORREF background, int cellWidth, int cellHeight, int userValue,
                 IListCtrlExSink* sink, double ignored);
    void SetItemCount(int count, int ignored = 0);
    int GetItemCount() const { return m_itemCount; }
    // Not beyond the last cell; -1 for none. With redraw the old and new frames are repainted and
    // the new cell scrolled into view.
    void SetCurSel(int index, BOOL redraw);
    int GetCurSel() const { return m_curSel; }
    // (0, 0, 0, 0) for an index not below the count, or without columns.
    CRect GetCellRect(int index) const;
    bool HitTest(POINT point, int* index) const;
    void EnsureVisible(int index);
    // The scroll position before; see the .cpp for the bounds.
    int ScrollToRow(int row);

    int GetColumnCount() const { return m_columns; }
    int GetRowCount() const { return m_rows; }
    int GetPageRows() const { return m_page; }
    int GetFirstRow() const { return m_firstRow; }
    CSize GetGaps() const { return CSize(m_gapX, m_gapY); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Draws cell index into dc at GetCellRect(index); the base draws nothing.
    virtual void DrawCell(CDC* dc, int index);
    // The cell-sized off-screen image made by Create, for cells drawn apart first; null before.
    COffscreenDC* GetCellImage() const { return m_cellCache.get(); }

    int m_cellWidth = 0;
    int m_cellHeight = 0;
    COLORREF m_background = 0;
    CBrush m_backgroundBrush;

private:
    void RecalcLayout();
    void OnPaint();
    void OnSize();
    void OnVScroll(int code, int thumb);
    BOOL OnMouseWheel(int delta, CPoint screen);
    void OnLButtonDown(CPoint point);
    void InvalidateFrame(int index);
    void ReleaseResources();

    int m_rows = 0;
    int m_columns = 0;
    int m_page = 0;
    int m_firstRow = 0;
    int m_rowMax = 0;
    int m_gapX = 5;
    int m_gapY = 5;
    CRgn m_frameRegion;
    std::unique_ptr<COffscreenDC> m_cellCache;
    int m_lastWidth = -1;
    int m_lastHeight = -1;
    int m_curSel = -1;
    int m_itemCount = 0;
    int m_wheelRemainder = 0;
    IListCtrlExSink* m_sink = nullptr;
    int m_userValue = 0;
};
