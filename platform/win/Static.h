// A static text window: a label, optionally clickable (SS_NOTIFY) or owner-drawn.
#pragma once

// Stands in for the class library's static class and the system's static window. Without
// SS_NOTIFY it is transparent to the mouse (clicks reach the window under it); with SS_NOTIFY a
// click sends STN_CLICKED (STN_DBLCLK) to the parent. Colours come from WM_CTLCOLORSTATIC, sent
// to the parent (reflected to the control first). SS_OWNERDRAW sends WM_DRAWITEM to the parent,
// reflected to DrawItem. "&x" marks the mnemonic, which leads to the next tab stop. SS_ICON shows
// the icon given with STM_SETICON (the caller's to keep) at the system's icon size, 32 x 32, at its
// top left corner. UI thread only.

#include "OwnerDrawCtrl.h"

constexpr DWORD SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3, SS_SIMPLE = 0xB, SS_LEFTNOWORDWRAP = 0xC,
                SS_OWNERDRAW = 0xD, SS_TYPEMASK = 0x1F, SS_NOPREFIX = 0x80, SS_NOTIFY = 0x100, SS_CENTERIMAGE = 0x200;
constexpr UINT STN_CLICKED = 0, STN_DBLCLK = 1;
constexpr UINT STM_SETICON = 0x0170, STM_GETICON = 0x0171;

class CStatic : public COwnerDrawCtrl {
public:
    CStatic() = default;

    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr int kIconSize = 32;
    void Paint();

    HICON m_icon = nullptr;  // SS_ICON's picture
};
