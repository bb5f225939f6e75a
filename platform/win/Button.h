// A push button window whose owner-drawn form the skinned buttons draw themselves.
#pragma once

// Stands in for the class library's button class and the system's button window: a press with
// the mouse captured, BN_CLICKED to the parent on a release inside, and the owner-drawn form
// (BS_OWNERDRAW), which paints through the virtual DrawItem. Check boxes (square; a 3-state one
// grey when indeterminate), radio buttons (round) and group boxes take their colours from
// WM_CTLCOLORSTATIC as the system's do: a hollow brush shows the parent under the label, and a
// group box always shows it inside its frame. The focused check or radio button frames its label
// with a dotted focus rectangle. UI thread only.

#include "DC.h"
#include "OwnerDrawCtrl.h"

constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9,
                BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF;
constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5;
constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
               BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5;
constexpr int BST_UNCHECKED = 0x0, BST_CHECKED = 0x1, BST_INDETERMINATE = 0x2, BST_PUSHED = 0x4, BST_FOCUS = 0x8;

class CButton : public COwnerDrawCtrl {
public:
    CButton() = default;

    // A child button; the window's pre-subclass step runs before it is shown.
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Owner-drawn buttons draw in DrawItem; the item rectangle is the client rectangle.

    int GetCheck() const;  // BST_*
    void SetCheck(int check);
    UINT GetState() const;  // the check, BST_PUSHED and BST_FOCUS
    void SetState(BOOL pushed);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Also runs once a button made by Create exists, before its first paint (owner-drawn classes
    // add BS_OWNERDRAW).
    void PreSubclassWindow() override {}

private:
    void Paint();
    void DrawPushButton(CDC* dc, const CRect& rect, UINT state);
    void DrawCheckButton(CDC* dc, const CRect& rect, UINT state);
    void DrawGroupBox(CDC* dc, const CRect& rect, UINT state);
    // A completed click: the automatic styles change their check, then BN_CLICKED to the parent.
    void Clicked();
    LRESULT DialogCode() const;
    bool m_pressed = false;  // the left button (or space) went down here and is still held
    int m_check = BST_UNCHECKED;
};
