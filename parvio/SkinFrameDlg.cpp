// The skinned frame base of the table window: border pieces, shape, drag, maximise and full screen.
#include "SkinFrameDlg.h"

#include "FullScreenDlg.h"
#include "foundation/config/IniReader.h"
#include "foundation/util/PathUtil.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Screen.h"

namespace {

// Gives a dialog a bitmap border, a shape with cut corners and its own ways to move and grow. The
// skin has to be loaded before the frame size is set, because that step builds the corner cut-outs
// from the loaded pieces and then sizes the window. Each size change rebuilds the window shape
// from those cut-outs, and erasing the background draws the border. Mouse presses are all taken as
// client messages and turned into a system drag, a resize or a move onto the full-screen host.
constexpr COLORREF kTransparent = RGB(255, 0, 255);

}  // namespace

CSkinFrameDlg::CSkinFrameDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CSkinFrameDlg::~CSkinFrameDlg() = default;

bool CSkinFrameDlg::LoadSkin(const std::string& folder)
{
    // The names stand in the order of the Piece enumeration, which indexes both arrays.
    static const char* const kNames[kPieces] = {"a1", "a2", "a3", "b1", "b3", "c1", "c2", "c3", "bg_m"};
    bool all = true;
    for (int i = 0; i < kPieces; ++i) {
        // The old bitmap goes first, so a piece that fails to load is left empty and is skipped
        // when drawing instead of showing the former skin. Loading continues after a failure.
        m_pieces[i].DeleteObject();
        HBITMAP bitmap = LoadBitmapFile((folder + "//" + kNames[i] + ".bmp").c_str());
        if (bitmap)
            m_pieces[i].Attach(bitmap);
        all = all && bitmap;
    }
    return all;
}

CSize CSkinFrameDlg::PieceSize(Piece piece) const
{
    return GetBitmapSize(static_cast<HBITMAP>(m_pieces[piece].m_hObject));
}

void CSkinFrameDlg::SetFrameSize(int width, int height)
{
    m_normalWidth = width;
    m_normalHeight = height;
    // ApplyRegion walks the same corner order, so index i must mean the same corner in both
    // places.
    static const Piece kCorners[4] = {A1, A3, C1, C3};
    m_haveCorners = false;
    for (int i = 0; i < 4; ++i) {
        m_cornerRgn[i].DeleteObject();
        HBITMAP bitmap = static_cast<HBITMAP>(m_pieces[kCorners[i]].m_hObject);
        HRGN solid = bitmap ? BitmapToRegion(bitmap, kTransparent) : nullptr;
        if (!solid)
            continue;
        const CSize size = PieceSize(kCorners[i]);
        CRgn whole;
        whole.CreateRectRgn(0, 0, size.cx, size.cy);
        m_cornerRgn[i].Attach(solid);
        // The region from the bitmap covers the pixels that are not magenta; XOR with the full
        // rectangle turns it into the magenta ones, the part to cut away.
        m_cornerRgn[i].CombineRgn(&m_cornerRgn[i], &whole, RGN_XOR);
        m_haveCorners = true;
    }
    int cx = width;
    int cy = height;
    // One zero is enough to drop both values. The width is then the middle piece plus the left and
    // right edges, the height the middle piece plus the top and bottom edges.
    if (cx == 0 || cy == 0) {
        cx = PieceSize(BG_M).cx + PieceSize(B1).cx + PieceSize(B3).cx;
        cy = PieceSize(BG_M).cy + PieceSize(A2).cy + PieceSize(C2).cy;
    }
    ShowWindow(SW_HIDE);
    // A change of size brings WM_SIZE and with it ApplyRegion, so the corner regions have to be
    // ready before this call.
    MoveWindow(0, 0, cx, cy, TRUE);
    CenterWindow();
}

CRect CSkinFrameDlg::FullScreenHostRect(const CRect& screen, const CRect& workArea)
{
    // The task bar is the band of the screen outside the work area, at the top or the bottom.
    CRect taskbar;
    // On a 1920 x 1080 screen with a work area ending at 1040, the band is 1040 to 1080 and the
    // height below becomes 1040 + 1080 - 1080 = 1040. A bar of 40 at the top gives 0 + 1080 - 40 =
    // 1040. A bar at the side changes the work area's width, so the band stays empty and the full
    // 1080 results.
    if (workArea.Width() == screen.Width() && workArea.bottom < screen.bottom)
        taskbar = CRect(screen.left, workArea.bottom, screen.right, screen.bottom);
    else if (workArea.Width() == screen.Width() && workArea.top > screen.top)
        taskbar = CRect(screen.left, screen.top, screen.right, workArea.top);
    return CRect(0, 0, screen.Width(), taskbar.top + screen.Height() - taskbar.bottom);
}

void CSkinFrameDlg::ToggleFullScreen()
{
    if (!m_fullScreenHost)
        return;
    if (!m_fullScreen) {
        const CRect screen(0, 0, GetScreenWidth(), GetScreenHeight());
        const CRect host = FullScreenHostRect(screen, GetWorkArea());
        // Kept before SetParent replaces it, since leaving full screen hands the window back to
        // this parent.
        m_oldParent = GetParent();
        m_fullScreenHost->MoveWindow(host.left, host.top, host.Width(), host.Height(), TRUE);
        m_fullScreenHost->ShowWindow(SW_SHOW);
        SetParent(m_fullScreenHost);
        m_fullScreenHost->SetFocus();
        m_fullScreen = true;
    } else {
        m_fullScreenHost->ShowWindow(SW_HIDE);
        m_fullScreen = false;
        SetParent(m_oldParent);
    }
    // Sent after the flag and the parent have changed, in both directions, so a handler that asks
    // IsFullScreen gets the new state.
    SendMessage(WM_FRAME_FULLSCREEN, 0, 0);
}

// The edge getters read the pieces on each call, so their values follow a later LoadSkin.
int CSkinFrameDlg::LeftEdge() const
{
    return PieceSize(B1).cx;
}
int CSkinFrameDlg::RightEdge() const
{
    return PieceSize(B3).cx;
}
int CSkinFrameDlg::TopEdge() const
{
    return PieceSize(A2).cy;
}
int CSkinFrameDlg::BottomEdge() const
{
    return PieceSize(C2).cy;
}
int CSkinFrameDlg::BottomLeftHeight() const
{
    return PieceSize(C1).cy;
}

void CSkinFrameDlg::DrawFrame(CDC* dc)
{
    CRect window;
    // Only the size is used; drawing starts at 0, 0 because the window has no system frame around
    // its client area.
    GetWindowRect(&window);
    const int w = window.Width();
    const int h = window.Height();
    auto bitmap = [&](Piece piece) { return static_cast<HBITMAP>(m_pieces[piece].m_hObject); };
    if (bitmap(A1))
        DrawBitmap(dc, 0, 0, bitmap(A1), 0, 0, SRCCOPY);
    if (bitmap(A3))
        DrawBitmap(dc, w - PieceSize(A3).cx, 0, bitmap(A3), 0, 0, SRCCOPY);
    if (bitmap(C1))
        DrawBitmap(dc, 0, h - PieceSize(C1).cy, bitmap(C1), 0, 0, SRCCOPY);
    if (bitmap(C3))
        DrawBitmap(dc, w - PieceSize(C3).cx, h - PieceSize(C3).cy, bitmap(C3), 0, 0, SRCCOPY);
    // The edge formulas are the skin format's own, uneven as they are.
    if (bitmap(A2))
        TileBitmap(dc, PieceSize(A1).cx, 0, w - PieceSize(A3).cx, 0, bitmap(A2), false);
    if (bitmap(C2))
        TileBitmap(dc, PieceSize(C1).cx, h - PieceSize(C2).cy, w + PieceSize(C1).cx - 2 * PieceSize(C3).cx, 0,
                   bitmap(C2), false);
    if (bitmap(B1))
        TileBitmap(dc, 0, PieceSize(A1).cy, 0, h + PieceSize(A1).cy - PieceSize(C1).cy - PieceSize(A2).cy, bitmap(B1),
                   true);
    if (bitmap(B3))
        TileBitmap(dc, w - PieceSize(B3).cx, PieceSize(A1).cy, 0,
                   h + PieceSize(A1).cy - PieceSize(C3).cy - PieceSize(A2).cy, bitmap(B3), true);
}

void CSkinFrameDlg::ApplyRegion()
{
    CRect window;
    GetWindowRect(&window);
    const int w = window.Width();
    const int h = window.Height();
    static const Piece kCorners[4] = {A1, A3, C1, C3};
    // Moves each cut-out from bitmap to window coordinates: in a window of 800 x 600 a
    // bottom-right piece of 20 x 30 lands at 780, 570.
    const CPoint offsets[4] = {CPoint(0, 0), CPoint(w - PieceSize(A3).cx, 0), CPoint(0, h - PieceSize(C1).cy),
                               CPoint(w - PieceSize(C3).cx, h - PieceSize(C3).cy)};
    CRgn region;
    region.CreateRectRgn(0, 0, w, h);
    for (int i = 0; i < 4; ++i) {
        if (!m_cornerRgn[i].m_hObject || !m_pieces[kCorners[i]].m_hObject)
            continue;
        CRgn corner;
        // CombineRgn needs an existing region as its target, hence the empty one. The copy is what
        // gets shifted, so the stored region stays at its origin for the next size change.
        corner.CreateRectRgn(0, 0, 0, 0);
        corner.CombineRgn(&m_cornerRgn[i], nullptr, RGN_COPY);
        corner.OffsetRgn(offsets[i].x, offsets[i].y);
        region.CombineRgn(&region, &corner, RGN_DIFF);
    }
    // The system owns the region after this call, so it is detached to keep the CRgn destructor
    // from deleting it.
    SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
}

void CSkinFrameDlg::WriteMaxSize(const char* value)
{
    if (m_optionsFile.empty())
        return;
    CIniReader options(ExistingPath(m_optionsFile));
    options.ReadFile();
    options.WriteValue("windowsize", "maxsize", value);
}

void CSkinFrameDlg::OnLButtonDblClk(CPoint point)
{
    // In this mode a double-click anywhere toggles; otherwise only the top strip, as high as the
    // top-left corner piece, reacts.
    if (m_enableMax && m_maxType <= 0) {
        ToggleFullScreen();
        return;
    }
    if (point.y >= PieceSize(A1).cy)
        return;
    CRect window;
    GetWindowRect(&window);
    // No maximised flag is kept: a window wider than its normal width counts as maximised, so 1920
    // against a normal 1024 is restored.
    if (window.Width() > m_normalWidth) {
        if (m_enableNormal) {
            WriteMaxSize("0");
            MoveWindow(0, 0, m_normalWidth, m_normalHeight, TRUE);
            CenterWindow();
        }
    } else if (m_enableMax) {
        WriteMaxSize("1");
        const CRect work = GetWorkArea();
        MoveWindow(work.left, work.top, work.Width(), work.Height(), TRUE);
    }
}

LRESULT CSkinFrameDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // The object is needed though nothing is drawn with it: beginning the paint sends any
        // pending WM_ERASEBKGND, which draws the frame, and validates the window, without which
        // WM_PAINT would keep coming.
        CPaintDC dc(this);
        return 0;
    }
    case WM_ERASEBKGND:
        DrawFrame(reinterpret_cast<CDC*>(wParam));
        return TRUE;
    case WM_NCHITTEST:
        // Makes the whole window client area, so that presses and double-clicks arrive as the
        // client messages handled below.
        return HTCLIENT;
    case WM_LBUTTONDOWN: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        CPoint point(lParam);
        ClientToScreen(&point);
        // A press on the caption starts the system's move loop. That message carries screen
        // coordinates, and posting it lets this handler finish first.
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
        return result;
    }
    case WM_SIZE:
        ApplyRegion();
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(CPoint(lParam));
        if (m_enableMax && m_maxType <= 0)
            return 0;
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
