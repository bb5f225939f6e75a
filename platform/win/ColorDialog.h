// The colour dialog: a modal choice among the basic colours and the caller's custom ones.
#pragma once

// Stands in for the system's colour dialog (ChooseColor) and the class library's CColorDialog:
// 48 basic colours and the 16 custom colours the caller keeps, the chosen one framed. A click
// chooses, a double click chooses and closes; 确定 (Enter) returns IDOK with the colour, 取消
// (Escape, the close request) returns IDCANCEL and leaves it. UI thread only.

#include "Dialog.h"
#include "Rect.h"

constexpr DWORD CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2, CC_PREVENTFULLOPEN = 0x4, CC_SOLIDCOLOR = 0x80,
                CC_ANYCOLOR = 0x100;

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    void* hInstance;
    COLORREF rgbResult;  // in: the first colour with CC_RGBINIT; out: the chosen one
    COLORREF* lpCustColors;  // 16 colours, or null
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    const char* lpTemplateName;
};

// TRUE when the user chose with 确定 (the colour in rgbResult).
BOOL ChooseColor(CHOOSECOLOR* choose);

class CColorDialog : public CDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

    intptr_t DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Where swatch i shows in the dialog's client area: 0-47 the basic colours, 48-63 the custom.
    static CRect SwatchRect(int index);

    CHOOSECOLOR m_cc;

private:
    COLORREF SwatchColor(int index) const;
    int SwatchAt(POINT point) const;
    void Paint();

    COLORREF m_custom[16] = {};
    COLORREF m_chosen = 0;
    int m_selected = -1;  // the framed swatch
};
