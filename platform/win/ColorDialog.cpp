// The colour dialog: a modal choice among the basic colours and the caller's custom ones.
#include "ColorDialog.h"

#include "Brush.h"
#include "Button.h"
#include "DialogTemplate.h"
#include "PaintDC.h"
#include "Static.h"
#include "SysColors.h"

#include <cstring>

namespace {
// Shows 64 colour swatches in a modal dialog built from a template in code and returns the one
// picked. Swatch numbers tie it together: 0 to 47 index the basic colours and 48 to 63 the custom
// ones, and SwatchRect serves both painting and hit testing. DoModal copies the caller's colours
// in and marks the starting swatch, clicks change m_chosen and m_selected, and OnOK writes the
// result back, so that cancelling leaves the caller's values alone.
constexpr UINT kTemplate = 0x7F10;  // the layer's own template
constexpr int kColumns = 8, kCell = 21, kGap = 4, kLeft = 10, kBasicTop = 28, kLabelHeight = 16;
// The custom colours' label below the last row of the six basic ones, their swatches below it.
constexpr int kBasicBottom = kBasicTop + 48 / kColumns * (kCell + kGap) - kGap;
// With the numbers above, the basic rows end at 28 + 6 * 25 - 4 = 174, the label stands at 182 and
// the custom swatches start at 204.
constexpr int kCustomLabelTop = kBasicBottom + 8, kCustomTop = kCustomLabelTop + kLabelHeight + 6;

// The basic colours, row by row, as the system offers them.
constexpr COLORREF kBasic[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};

void RegisterTemplate()
{
    DialogTemplate dialog;
    // The last column has no gap after it: 20 + 8 * 25 - 4 = 216.
    dialog.width = 2 * kLeft + kColumns * (kCell + kGap) - kGap;
    // Two custom rows and 40 pixels for the buttons: 204 + 50 + 40 = 294, which puts the buttons
    // at 262.
    dialog.height = kCustomTop + 2 * (kCell + kGap) + 40;
    dialog.style = WS_POPUP;
    dialog.caption = "颜色";
    const int buttonsTop = dialog.height - 32;
    dialog.controls = {
        {"Static", 0xFFFF, "基本颜色(&B):", SS_LEFT | WS_VISIBLE, kLeft, 8, 160, kLabelHeight},
        {"Static", 0xFFFF, "自定义颜色(&C):", SS_LEFT | WS_VISIBLE, kLeft, kCustomLabelTop, 160, kLabelHeight},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, kLeft, buttonsTop, 75, 23},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, kLeft + 85, buttonsTop, 75, 23},
    };
    RegisterDialogTemplate(kTemplate, dialog);
}
}  // namespace

BOOL ChooseColor(CHOOSECOLOR* choose)
{
    if (!choose)
        return FALSE;
    CColorDialog dialog(choose->rgbResult, choose->Flags, CWnd::FromHandle(choose->hwndOwner));
    // Must come before DoModal, which copies the colours from here; the constructor leaves the
    // pointer null.
    dialog.m_cc.lpCustColors = choose->lpCustColors;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    choose->rgbResult = dialog.GetColor();
    return TRUE;
}

// Adds CC_RGBINIT whatever the flags say, so the initial colour counts even for callers that pass
// none.
CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : CDialog(kTemplate, parent), m_cc{}
{
    m_cc.lStructSize = sizeof(CHOOSECOLOR);
    m_cc.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    m_cc.rgbResult = initial;
    m_cc.Flags = flags | CC_RGBINIT;
}

intptr_t CColorDialog::DoModal()
{
    RegisterTemplate();
    // Works on a copy of the 16 colours; without an array from the caller they are white.
    if (m_cc.lpCustColors)
        std::memcpy(m_custom, m_cc.lpCustColors, sizeof(m_custom));
    else
        std::fill(std::begin(m_custom), std::end(m_custom), RGB(255, 255, 255));
    m_chosen = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : RGB(0, 0, 0);
    m_selected = -1;
    // The first match is framed. RGB(64, 0, 64) stands at both 38 and 46, so 38 gets the frame; a
    // colour found nowhere leaves -1 and no frame, yet OK still returns it.
    for (int i = 0; i < 64 && m_selected < 0; ++i)
        if (SwatchColor(i) == m_chosen)
            m_selected = i;
    return CDialog::DoModal();
}

BOOL CColorDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CColorDialog::OnOK()
{
    // Stored before the base class ends the dialog, as GetColor reads it afterwards.
    m_cc.rgbResult = m_chosen;
    if (m_cc.lpCustColors)
        std::memcpy(m_cc.lpCustColors, m_custom, sizeof(m_custom));
    CDialog::OnOK();
}

// Swatch 50 is custom cell 2: x = 10 + 2 * 25 = 60 and y = 204.
CRect CColorDialog::SwatchRect(int index)
{
    const int top = index < 48 ? kBasicTop : kCustomTop;
    const int cell = index < 48 ? index : index - 48;
    const int x = kLeft + (cell % kColumns) * (kCell + kGap);
    const int y = top + (cell / kColumns) * (kCell + kGap);
    return CRect(x, y, x + kCell, y + kCell);
}

COLORREF CColorDialog::SwatchColor(int index) const
{
    return index < 48 ? kBasic[index] : m_custom[index - 48];
}

// A point in the gaps between swatches gives -1.
int CColorDialog::SwatchAt(POINT point) const
{
    for (int i = 0; i < 64; ++i)
        if (SwatchRect(i).PtInRect(point))
            return i;
    return -1;
}

LRESULT CColorDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int at = SwatchAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (at < 0)
            break;
        m_selected = at;
        m_chosen = SwatchColor(at);
        Invalidate(FALSE);
        // The colour is already chosen at this point, so OnOK takes the swatch under the double
        // click.
        if (message == WM_LBUTTONDBLCLK)
            OnOK();
        return 0;
    }
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CColorDialog::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    CBrush edge(GetSysColor(COLOR_BTNSHADOW)), chosen(RGB(0, 0, 0));
    for (int i = 0; i < 64; ++i) {
        CRect swatch = SwatchRect(i);
        dc.FillSolidRect(&swatch, SwatchColor(i));
        dc.FrameRect(&swatch, &edge);
        if (i == m_selected) {
            // The two black frames reach 2 pixels into the 4-pixel gap, so neighbours painted
            // later in the loop do not cover them.
            swatch.InflateRect(2, 2);
            dc.FrameRect(&swatch, &chosen);
            swatch.DeflateRect(1, 1);
            dc.FrameRect(&swatch, &chosen);
        }
    }
}
