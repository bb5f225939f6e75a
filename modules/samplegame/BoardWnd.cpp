// The sample game's table: a three-by-three board drawn in the table window, clicked to move.
#include "BoardWnd.h"

#include <algorithm>

#include "platform/win/Brush.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Pen.h"

namespace {

// Shows a board, a status line and a button from state its owner sets, and turns presses into
// call-backs. The setters of what is visible store a value and invalidate, and WM_PAINT then
// redraws everything from the stored state. A click does not mark a cell by itself: onMove reports
// it, and the mark appears when SetCell is called. Painting and hit tests share Geometry and
// ButtonRect, so what is drawn and what is clickable stay in step.
constexpr int kStatusHeight = 40;
constexpr int kButtonWidth = 84, kButtonMargin = 8;
constexpr COLORREF kFelt = RGB(24, 96, 60);
constexpr COLORREF kLine = RGB(230, 220, 180);

}  // namespace

void CBoardWnd::SetCell(int cell, int mark)
{
    if (cell >= 0 && cell < 9)
        m_cells[cell] = mark;
    Invalidate();
}

void CBoardWnd::SetStatus(const std::string& text)
{
    m_status = text;
    SetWindowText(text.c_str());  // the window's text is its status line, for whoever reads it
    Invalidate();
}

void CBoardWnd::SetButton(const std::string& text, COLORREF face)
{
    m_button = text;
    m_buttonFace = face;
    Invalidate();
}

void CBoardWnd::StartTimeout(UINT ms)
{
    SetTimer(kTimeoutTimer, ms);
}

void CBoardWnd::StopTimeout()
{
    KillTimer(kTimeoutTimer);
}

CRect CBoardWnd::ButtonRect() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.Width() - kButtonWidth - kButtonMargin, 8, client.Width() - kButtonMargin, kStatusHeight - 4);
}

void CBoardWnd::Geometry(int* left, int* top, int* cell) const
{
    CRect client;
    GetClientRect(&client);
    // The floor of 30 keeps a cell at least 10 wide in a tiny window, so CellAt never divides by
    // zero. A client area of 400 by 440 gives side 360, cell 120, left 20 and top 60.
    const int side = std::max(30, std::min(client.Width(), client.Height() - kStatusHeight) - 40);
    *cell = side / 3;
    *left = (client.Width() - *cell * 3) / 2;
    *top = kStatusHeight + (client.Height() - kStatusHeight - *cell * 3) / 2;
}

int CBoardWnd::CellAt(int x, int y) const
{
    int left, top, cell;
    Geometry(&left, &top, &cell);
    // Tested before dividing, because integer division rounds toward zero and a point just left of
    // the board would land in column 0. With left 20, top 60 and cell 120, the point (150, 310) is
    // in row 2, column 1: cell 7.
    if (x < left || y < top || x >= left + cell * 3 || y >= top + cell * 3)
        return -1;
    return (y - top) / cell * 3 + (x - left) / cell;
}

LRESULT CBoardWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // OnPaint fills the whole client area, so erasing it first would just add flicker.
        return TRUE;
    case WM_TIMER:
        if (wParam != kTimeoutTimer)
            return CWnd::WindowProc(message, wParam, lParam);
        // A window timer repeats until killed. Killing it before the call-back makes it fire once
        // and lets onTimeout start a new one that survives.
        KillTimer(kTimeoutTimer);
        if (onTimeout)
            onTimeout();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {  // a quick second press is a press of its own
        const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (!m_button.empty() && ButtonRect().PtInRect(point)) {
            // The second press of a double click counts only on the face its first press hit: a
            // press on "再来一局" can start the round at once, and its second must not resign it.
            const bool sameFace = message == WM_LBUTTONDOWN || m_button == m_pressedFace;
            // Stored before onButton runs, since the call-back may change m_button through
            // SetButton.
            m_pressedFace = m_button;
            if (sameFace && onButton)
                onButton();
            return 0;
        }
        // Forgets the face, so a double click that begins off the button and ends on it does not
        // press it.
        m_pressedFace.clear();
        const int cell = CellAt(point.x, point.y);
        if (m_myTurn && cell >= 0 && m_cells[cell] == 0 && onMove)
            onMove(cell);
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CBoardWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kFelt);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 240, 200));
    CRect status(0, 8, client.Width(), kStatusHeight);
    dc.DrawText(m_status, &status, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    if (!m_button.empty()) {
        CRect button = ButtonRect();
        dc.FillSolidRect(&button, m_buttonFace);
        CBrush edge(RGB(120, 80, 20));
        dc.FrameRect(&button, &edge);
        dc.SetTextColor(RGB(255, 250, 235));
        dc.DrawText(m_button, &button, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    int left, top, cell;
    Geometry(&left, &top, &cell);
    CPen grid(PS_SOLID, 3, kLine);
    CPen* old = dc.SelectObject(&grid);
    for (int i = 1; i < 3; ++i) {
        dc.MoveTo(left + i * cell, top);
        dc.LineTo(left + i * cell, top + cell * 3);
        dc.MoveTo(left, top + i * cell);
        dc.LineTo(left + cell * 3, top + i * cell);
    }
    CPen cross(PS_SOLID, 6, RGB(240, 80, 60));
    CPen nought(PS_SOLID, 6, RGB(90, 170, 250));
    const int pad = cell / 5;
    for (int i = 0; i < 9; ++i) {
        const int x = left + (i % 3) * cell, y = top + (i / 3) * cell;
        if (m_cells[i] == 1) {
            dc.SelectObject(&cross);
            dc.MoveTo(x + pad, y + pad);
            dc.LineTo(x + cell - pad, y + cell - pad);
            dc.MoveTo(x + cell - pad, y + pad);
            dc.LineTo(x + pad, y + cell - pad);
        } else if (m_cells[i] == 2) {
            dc.SelectObject(&nought);
            // The null brush leaves the inside unfilled. At cell 120 the box is 72 wide and the
            // corner ellipse 120, so the corners meet in a round shape.
            dc.SelectStockObject(NULL_BRUSH);
            dc.RoundRect(x + pad, y + pad, x + cell - pad, y + cell - pad, cell, cell);
        }
    }
    // Puts the first pen back before the local pens are destroyed, as a pen must not be deleted
    // while it is selected.
    dc.SelectObject(old);
}
