// A scrolling grid of equal owner-drawn cells with one current cell; base of the room view and avatar pickers.
#include "ListCtrlEx.h"

#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/ClientDC.h"
#include "platform/win/PaintDC.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Lays out numbered cells in rows and columns, scrolls them by whole rows and tracks the current
// one. A size or count change runs RecalcLayout, which sets the columns, gaps, page and scroll
// range that GetCellRect, EnsureVisible and ScrollToRow rely on. Painting, hit testing and frame
// repaints all take their positions from GetCellRect, so they agree on where a cell is. Bar, wheel
// and selection changes all end in ScrollToRow, which moves m_firstRow and the bar together.
constexpr int kWheelDelta = 120;
}  // namespace

CListCtrlEx::CListCtrlEx() = default;

CListCtrlEx::~CListCtrlEx()
{
    // Destroyed here, while this class's members and WindowProc still exist for the messages that
    // destruction sends.
    DestroyWindow();
    ReleaseResources();
}

void CListCtrlEx::ReleaseResources()
{
    // Runs on WM_DESTROY and again in the destructor, which also covers a control whose window was
    // never made, so each release must bear repeating.
    m_cellCache.reset();
    m_backgroundBrush.DeleteObject();
    m_frameRegion.DeleteObject();
}

CWnd* CListCtrlEx::Create(CWnd* parent, const RECT& rect, COLORREF background, int cellWidth, int cellHeight,
                          int userValue, IListCtrlExSink* sink, double)
{
    constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP;
    if (!CWnd::Create(nullptr, "", kStyle, rect, parent, 0))
        return nullptr;
    LogFormat(LOG_DEBUG, "CListCtrlEx::Create gridsize.width=%d,gridsize.height=%d", cellWidth, cellHeight);
    LogFormat(LOG_DEBUG, "CListCtrlEx::Create m_gridsize.width=%d,gridsize.height=%d", m_cellWidth, m_cellHeight);
    // A colour already set by the derived class wins over the argument; 0 (black) counts as not
    // set.
    if (m_background == 0)
        m_background = background;
    CRgn inner;
    m_frameRegion.DeleteObject();
    // Built for a cell at (0, 0) from its rectangle and the one a pixel inside it; InvalidateFrame
    // shifts a copy onto the real cell.
    CreateRgnByFrameRect(&m_frameRegion, CRect(0, 0, m_cellWidth, m_cellHeight));
    CreateRgnByFrameRect(&inner, CRect(1, 1, m_cellWidth - 1, m_cellHeight - 1));
    m_frameRegion.CombineRgn(&m_frameRegion, &inner, RGN_OR);
    LogFormat(LOG_DEBUG, "CListCtrlEx::Create rccursel.width=%d,rccursel.height=%d", m_cellWidth, m_cellHeight);
    CClientDC dc(this);
    // At least 1 x 1, in case the derived class left the cell size at 0.
    m_cellCache = std::make_unique<COffscreenDC>(&dc, std::max(m_cellWidth, 1), std::max(m_cellHeight, 1));
    m_backgroundBrush.DeleteObject();
    m_backgroundBrush.CreateSolidBrush(m_background);
    m_sink = sink;
    m_userValue = userValue;
    return this;
}

void CListCtrlEx::SetItemCount(int count, int)
{
    m_itemCount = count;
    RecalcLayout();
}

void CListCtrlEx::SetCurSel(int index, BOOL redraw)
{
    const int old = m_curSel;
    // Index 12 of 10 cells becomes 9, and an empty grid gives -1. Negative indexes pass through;
    // GetCellRect and EnsureVisible ignore them. The sink is not told here, only on a click.
    m_curSel = std::min(index, m_itemCount - 1);
    if (!redraw)
        return;
    InvalidateFrame(old);
    InvalidateFrame(m_curSel);
    EnsureVisible(m_curSel);
}

void CListCtrlEx::InvalidateFrame(int index)
{
    const CRect cell = GetCellRect(index);
    if (cell.IsRectEmpty() || !m_hWnd)
        return;
    CRgn region;
    // CombineRgn needs an existing region as its target. The copy keeps m_frameRegion at the
    // origin when the offset is applied.
    region.CreateRectRgn(0, 0, 0, 0);
    region.CombineRgn(&m_frameRegion, nullptr, RGN_COPY);
    region.OffsetRgn(cell.left, cell.top);
    InvalidateRgn(&region, FALSE);
}

CRect CListCtrlEx::GetCellRect(int index) const
{
    if (index < 0 || index >= m_itemCount || m_columns <= 0)
        return CRect(0, 0, 0, 0);
    const int column = index % m_columns;
    // Rows count from the first visible one, so cells scrolled off the top get negative
    // coordinates. With 100 x 80 cells, gaps 10 and 8, 4 columns and first row 1, cell 6 is column
    // 2, row 0: (230, 8, 330, 88).
    const int row = index / m_columns - m_firstRow;
    return CRect(m_gapX + column * (m_cellWidth + m_gapX), m_gapY + row * (m_cellHeight + m_gapY),
                 (column + 1) * (m_cellWidth + m_gapX), (row + 1) * (m_cellHeight + m_gapY));
}

bool CListCtrlEx::HitTest(POINT point, int* index) const
{
    for (int i = 0; i < m_itemCount; ++i)
        if (GetCellRect(i).PtInRect(point)) {
            *index = i;
            return true;
        }
    *index = -1;
    return false;
}

// A width too narrow for one cell gets one column without a gap (nothing is divided by zero).
void CListCtrlEx::RecalcLayout()
{
    // Remembers the first visible cell under the old column count, to find it again under the new
    // one: first row 5 of 4 columns is cell 20, which lies in row 4 once there are 5 columns.
    const int kept = m_firstRow * m_columns;
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    if (width <= 0 || m_cellWidth <= 0 || m_cellHeight <= 0)
        return;
    m_columns = width / m_cellWidth;
    // Each column needs 2 pixels of gap, plus 2 at the end. With 100-pixel cells, width 430 keeps
    // 4 columns (410 needed) and gaps of 30 / 5 = 6; width 405 drops to 3 with gaps of 105 / 4 =
    // 26.
    if (m_columns * (m_cellWidth + 2) + 2 > width)
        --m_columns;
    int gapX = 0;
    if (m_columns >= 1) {
        gapX = (width - m_columns * m_cellWidth) / (m_columns + 1);
        if (gapX < 2)
            return;
    }
    m_gapX = gapX;
    m_gapY = 8;
    m_columns = std::max((width - m_gapX) / (m_gapX + m_cellWidth), 1);
    m_page = std::max((client.Height() - 8) / (8 + m_cellHeight), 1);
    // Rounds up: 10 cells in 4 columns take 13 / 4 = 3 rows.
    m_rows = (m_itemCount + m_columns - 1) / m_columns;
    m_rowMax = m_rows;
    // The first row stays within rows - page: a view grown, or a count shrunk, while scrolled
    // would otherwise leave the first rows out of reach.
    m_firstRow = std::min(m_firstRow, std::max(m_rows - m_page, 0));
    SCROLLINFO info{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                    0,
                    m_rows - 1,
                    static_cast<UINT>(m_page),
                    kept / m_columns,
                    0};
    SetScrollInfo(SB_VERT, &info, TRUE);
    EnsureVisible(kept);
    LogFormat(LOG_DEBUG, "RecalcLayout nMax = %d, nPage = %d, idx = %d", m_rows - 1, m_page, kept);
}

void CListCtrlEx::EnsureVisible(int index)
{
    if (index < 0 || index >= m_itemCount || m_columns <= 0)
        return;
    const int row = index / m_columns;
    if (row >= m_firstRow && row <= m_firstRow + m_page - 1)
        return;
    // A row above the view becomes the first visible row, one below becomes the last: with 4 rows
    // a page, row 9 makes row 6 the first.
    ScrollToRow(row < m_firstRow ? row : row - m_page + 1);
}

// The first visible row never passes rows - page. Every paint draws the whole grid afresh, so
// scrolling repaints instead of moving pixels.
int CListCtrlEx::ScrollToRow(int row)
{
    if (row < 0)
        return 0;
    // With 10 rows and 4 a page, last is 7: row 6 is the furthest accepted. A row outside the
    // bounds is not clamped but leaves the view as it is, and the result is then the bound, not
    // the earlier position.
    const int last = std::max(m_rows - m_page, 0) + 1;  // row 0 even when every row is in view
    if (row >= last)
        return last;
    const int previous = GetScrollPos(SB_VERT);
    if (row == m_firstRow)
        return previous;
    m_firstRow = row;
    Invalidate(FALSE);
    SetScrollPos(SB_VERT, row, TRUE);
    return previous;
}

void CListCtrlEx::OnVScroll(int code, int thumb)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(SB_VERT, &info);
    int pos = info.nPos;
    switch (code) {
    case SB_LINEUP:
        pos -= 1;
        break;
    case SB_LINEDOWN:
        pos += 1;
        break;
    case SB_PAGEUP:
        pos -= m_page;
        break;
    case SB_PAGEDOWN:
        pos += m_page;
        break;
    case SB_TOP:
        pos = info.nMin;
        break;
    case SB_BOTTOM:
        pos = info.nMax;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = thumb;
        break;
    default:
        return;
    }
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires;
    // a grid without rows sets its maximum to -1.
    ScrollToRow(std::clamp(pos, info.nMin, std::max(info.nMin, info.nMax)));
}

BOOL CListCtrlEx::OnMouseWheel(int delta, CPoint screen)
{
    CRect window;
    GetWindowRect(&window);
    // Wheel messages carry screen coordinates, hence the window rectangle rather than the client
    // one.
    if (!window.PtInRect(screen))
        return TRUE;
    // Small turns add up, with the sign reversed so that turning towards the user scrolls down:
    // three deltas of -40 make 120 and post one line down. A single delta of 150 posts one line up
    // and leaves -30.
    m_wheelRemainder -= delta;
    if (std::abs(m_wheelRemainder) >= kWheelDelta) {
        PostMessage(WM_VSCROLL, m_wheelRemainder > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        m_wheelRemainder %= kWheelDelta;
    }
    return TRUE;
}

void CListCtrlEx::OnLButtonDown(CPoint point)
{
    SetFocus();
    int hit = -1;
    if (HitTest(point, &hit) && hit != m_curSel) {
        // The selection changes before the sink is called, so GetCurSel already gives the new cell
        // there. The sink must not delete the control, because WindowProc still passes the click
        // to the base class.
        SetCurSel(hit, TRUE);
        if (m_sink)
            m_sink->OnCellSelected(m_userValue, hit);
    }
}

void CListCtrlEx::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The window's buffer keeps the last paint: only the part asked for is drawn again (one
    // table's cell when a player sits down), filled first and then its cells drawn over it.
    CRect area;
    if (client.IsRectEmpty() || !area.IntersectRect(client, dc.m_ps.rcPaint))
        return;
    dc.FillSolidRect(&area, m_background);
    for (int i = 0; i < m_itemCount; ++i) {
        CRect cell = GetCellRect(i);
        // Strict comparisons leave out cells that only touch the area's edge; cells scrolled out
        // of view fail the test too.
        if (cell.bottom > area.top && cell.top < area.bottom && cell.right > area.left && cell.left < area.right)
            DrawCell(&dc, i);
    }
}

void CListCtrlEx::OnSize()
{
    CRect client;
    GetClientRect(&client);
    // The stored size starts at -1, so the first WM_SIZE is not taken for a repeat.
    if (client.Width() == m_lastWidth && client.Height() == m_lastHeight)
        return;
    RecalcLayout();
    m_lastWidth = client.Width();
    m_lastHeight = client.Height();
}

void CListCtrlEx::DrawCell(CDC*, int) {}

LRESULT CListCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        OnSize();
        return result;
    }
    case WM_VSCROLL:
        // The thumb position comes from the message's high word, so it is limited to 16 bits.
        OnVScroll(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)));
        return 0;
    case WM_MOUSEWHEEL:
        return OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_GETDLGCODE:
        // Inside a dialog, this brings arrows, Tab and Enter to the control instead of moving the
        // focus or pressing a button.
        return DLGC_WANTALLKEYS;
    case WM_LBUTTONDOWN: {
        OnLButtonDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    case WM_DESTROY: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        ReleaseResources();
        return result;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
