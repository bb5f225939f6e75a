// The sample game's table: a three-by-three board drawn in the table window, clicked to move.
#pragma once

#include <functional>
#include <string>

#include "platform/win/Wnd.h"

// UI thread only. Shows the board and a status line with a button at its right end; a click on
// an empty cell while it is the player's turn is handed to the move call-back, a click on the
// button to the button's.
class CBoardWnd : public CWnd {
public:
    // 0 empty, 1 X, 2 O.
    void SetCell(int cell, int mark);
    void SetStatus(const std::string& text);
    void SetMyTurn(bool myTurn) { m_myTurn = myTurn; }
    // The button's text and face colour; an empty text hides it.
    void SetButton(const std::string& text, COLORREF face = 0);
    const std::string& Button() const { return m_button; }
    int Cell(int index) const { return m_cells[index]; }
    // The cell under a client point, or -1.
    int CellAt(int x, int y) const;
    // The button's rectangle in client coordinates.
    CRect ButtonRect() const;
    const std::string& Status() const { return m_status; }
    // Runs onTimeout once, ms from now; a later start counts afresh, a stop cancels it.
    void StartTimeout(UINT ms);
    void StopTimeout();

    // The id of the board's one timer (WM_TIMER's wParam).
    static constexpr uintptr_t kTimeoutTimer = 1;

    std::function<void(int cell)> onMove;
    std::function<void()> onButton;
    std::function<void()> onTimeout;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    // The board's square: left, top and the side of one cell.
    void Geometry(int* left, int* top, int* cell) const;

    int m_cells[9] = {};
    bool m_myTurn = false;
    std::string m_status;
    std::string m_button;
    COLORREF m_buttonFace = 0;
    std::string m_pressedFace;  // the button's text when the last press hit it
};
