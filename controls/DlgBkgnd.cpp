// A dialog whose size, look and shape come from one picture with alpha.
#include "DlgBkgnd.h"

#include "platform/win/Rgn.h"

namespace {
// The pixels taken off each corner, as offsets from the corner pixel.
constexpr POINT kCornerCut[8] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {3, 0}, {0, 3}};
// Top-left, top-right, bottom-left, bottom-right: the direction of the offsets.
constexpr POINT kCornerDirection[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
}  // namespace

CDlgBkgnd::CDlgBkgnd(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CDlgBkgnd::~CDlgBkgnd()
{
    // The window is destroyed here, while this class's members still exist, because messages sent
    // on the way down still reach WindowProc.
    DestroyWindow();
}

BOOL CDlgBkgnd::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_boldFont.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 48, "宋体");
    return TRUE;
}

LRESULT CDlgBkgnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        // The wParam holds a CDC pointer here. The answer is TRUE even without a picture, so no
        // default erase follows.
        if (!m_background.IsNull())
            m_background.AlphaBlend(reinterpret_cast<CDC*>(wParam), 0, 0, 0xFF, AC_SRC_OVER);
        return TRUE;
    case WM_NCHITTEST: {
        CPoint point(lParam);
        // The message carries screen coordinates while m_dragRect is in client ones. HTCAPTION
        // makes the system move the window as if by its title bar.
        ScreenToClient(&point);
        if (m_dragRect.PtInRect(point))
            return HTCAPTION;
        return Default();
    }
    case WM_SIZE:
        Default();
        OnSize();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CDlgBkgnd::OnSize()
{
    if (m_background.IsNull())
        return;
    const int width = m_background.GetWidth();
    const int height = m_background.GetHeight();
    MoveWindow(0, 0, width, height, TRUE);
    CRgn region;
    region.CreateRectRgn(0, 0, width, height);
    // The far corners are the last pixels inside the picture, hence the minus one. In a 200 wide
    // picture the cut {3, 0} at the top right removes x = 199 - 3 = 196.
    const POINT corners[4] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
    for (int c = 0; c < 4; ++c)
        for (const POINT& cut : kCornerCut) {
            const int x = corners[c].x + cut.x * kCornerDirection[c].x;
            const int y = corners[c].y + cut.y * kCornerDirection[c].y;
            CRgn pixel;
            pixel.CreateRectRgn(x, y, x + 1, y + 1);
            region.CombineRgn(&region, &pixel, RGN_DIFF);
        }
    // SetWindowRgn takes ownership of the region, so it is detached first; otherwise the CRgn
    // would delete it on return.
    SetWindowRgn(static_cast<HRGN>(region.Detach()), FALSE);
}
