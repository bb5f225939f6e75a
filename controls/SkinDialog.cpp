// The skinned dialog base: a borderless dialog framed by bitmap pieces of the skin folder.
#include "SkinDialog.h"

#include "NoEraseBkgnd.h"
#include "ResourceFolder.h"

#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DC.h"
#include "platform/win/PaintDC.h"
#include "platform/win/Screen.h"

#include <cstdio>

namespace {
CFont* g_captionFont = nullptr;  // made once, never freed

// The corner slots in the order of the corner regions.
constexpr int kCornerSlots[4] = {CSkinDialog::kTopLeft, CSkinDialog::kTopRight, CSkinDialog::kBottomLeft,
                                 CSkinDialog::kBottomRight};
}  // namespace

CFont* GetCaptionFont()
{
    return g_captionFont;
}

CSkinDialog::CSkinDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CSkinDialog::~CSkinDialog()
{
    DestroyWindow();
    DeleteSkin();
}

BOOL CSkinDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!g_captionFont) {
        g_captionFont = new CFont;
        g_captionFont->CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 48, "宋体");
    }
    return TRUE;
}

bool CSkinDialog::LoadSkin(long skin)
{
    m_hollowBrush = GetStockObject(HOLLOW_BRUSH);
    char suffix[32];
    if (skin == 0)
        std::snprintf(suffix, sizeof(suffix), ".bmp");
    else
        std::snprintf(suffix, sizeof(suffix), "%ld.bmp", skin);
    static const struct {
        const char* piece;
        int slot;
    } kPieces[] = {{"a1", kTopLeft}, {"a3", kTopRight},   {"c1", kBottomLeft}, {"c3", kBottomRight},
                   {"a2", kTopEdge}, {"c2", kBottomEdge}, {"b1", kLeftEdge},   {"b3", kRightEdge}};
    const std::string folder = ResourceFolder();
    int loaded = 0;
    for (const auto& piece : kPieces) {
        HBITMAP bitmap = LoadBitmapFile((folder + piece.piece + suffix).c_str(), 0);
        if (bitmap) {
            SetBorderBitmap(piece.slot, bitmap);
            ++loaded;
        }
    }
    if (loaded != 8)
        return false;
    m_skinLoaded = true;
    return true;
}

void CSkinDialog::SetFrameSize(int width, int height)
{
    if (!m_skinLoaded)
        return;
    m_normalFrameRect = CRect(0, 0, width, height);
    OnSkinResize(width, height);
    SetMaximized(m_maximized);
    // A window that already had this size got no WM_SIZE: its corners are cut here.
    RebuildWindowRegion();
}

void CSkinDialog::SetBorderBitmap(int slot, HBITMAP bitmap)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    if (m_border[slot] && m_border[slot] != bitmap)
        ::DeleteObject(m_border[slot]);  // the dialog owns its pieces: a replaced one goes
    m_border[slot] = bitmap;
    m_borderSize[slot] = GetBitmapSize(bitmap);
}

void CSkinDialog::SetTitle(const std::string& text)
{
    m_title = text;
    RedrawFrame();
    Invalidate();
}

bool CSkinDialog::SetMaximized(bool maximise)
{
    if (maximise) {
        if (!m_canMaximize)
            return maximise;
        const CRect work = GetWorkArea();
        MoveWindow(0, 0, work.Width(), work.Height());
        m_maximized = true;
    } else {
        MoveWindow(&m_normalFrameRect);
        CenterWindow();
        m_maximized = false;
    }
    return maximise;
}

bool CSkinDialog::ToggleMaximized()
{
    m_maximized = !m_maximized;
    if (!m_canMaximize && m_maximized) {
        m_maximized = false;
        return false;
    }
    return SetMaximized(m_maximized);
}

CRect CSkinDialog::AnchorRect(const RECT& given, int anchor, int refWidth, int refHeight)
{
    const int l = given.left, t = given.top, r = given.right, b = given.bottom;
    const int w = r - l, h = b - t;
    int x = l;
    int y = t;
    switch (anchor) {
    case 0:
        break;
    case 1:
        x = (refWidth - w) / 2;
        break;
    case 2:
        x = refWidth - r;
        break;
    case 3:
        y = t + (refHeight - h) / 2;
        break;
    case 4:
        x = l + (refWidth - w) / 2;
        y = t + (refHeight - h) / 2;
        break;
    case 5:
        x = refWidth - r;
        y = t + (refHeight - h) / 2;
        break;
    case 6:
        y = refHeight - b;
        break;
    case 7:
        x = (refWidth - w) / 2;
        y = refHeight - b;
        break;
    case 8:
        x = refWidth - r;
        y = refHeight - b;
        break;
    default:
        return CRect(given);
    }
    return CRect(x, y, x + w, y + h);
}

void CSkinDialog::PlaceControl(const ControlPlacement& placement)
{
    if (!placement.wnd || !::IsWindow(placement.wnd->m_hWnd))
        return;
    CRect reference;
    if (placement.relativeToContent)
        reference = m_contentRect;
    else
        GetClientRect(&reference);
    CRect place = AnchorRect(RECT{placement.left, placement.top, placement.right, placement.bottom}, placement.anchor,
                             reference.Width(), reference.Height());
    if (placement.relativeToContent)
        place.OffsetRect(m_contentOrigin.x, m_contentOrigin.y);
    placement.wnd->MoveWindow(&place, TRUE);
}

void CSkinDialog::OnSkinResize(int cx, int cy)
{
    for (int i = 0; i < 4; ++i) {
        HBITMAP piece = m_border[kCornerSlots[i]];
        if (!piece)
            continue;
        if (m_cornerRgn[i])
            ::DeleteObject(m_cornerRgn[i]);
        m_cornerRgn[i] = nullptr;
        HRGN solid = BitmapToRegion(piece, m_keyColor);
        if (!solid)
            continue;
        // Solid pixels XOR the whole piece leaves the key-coloured ones.
        const CSize size = m_borderSize[kCornerSlots[i]];
        CRgn whole;
        whole.CreateRectRgn(0, 0, size.cx, size.cy);
        CRgn keyed;
        keyed.Attach(solid);
        keyed.CombineRgn(&keyed, &whole, RGN_XOR);
        m_cornerRgn[i] = static_cast<HRGN>(keyed.Detach());
    }
    m_contentOrigin = CPoint(m_borderSize[kLeftEdge].cx, m_borderSize[kTopLeft].cy);
    m_frameRect = CRect(0, 0, cx, cy);
    m_contentRect = CRect(m_borderSize[kLeftEdge].cx, m_borderSize[kTopEdge].cy, cx - m_borderSize[kRightEdge].cx,
                          cy - m_borderSize[kBottomEdge].cy);
    {
        // A screen-compatible memory DC is the background's reference: a client DC would make the
        // window's whole drawing buffer now, while a dialog sized before it shows is not drawn yet.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        PrepareBackground(&dc, m_contentRect.Width(), m_contentRect.Height());
    }
    Invalidate(TRUE);
}

void CSkinDialog::PrepareBackground(CDC*, int, int) {}

void CSkinDialog::DrawContent(COffscreenDC*) {}

void CSkinDialog::RedrawFrame()
{
    m_frameBuffer = 0;
}

LRESULT CSkinDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return NoEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_NCHITTEST:
        return OnNcHitTest(lParam);
    case WM_LBUTTONDOWN:
        return Default();
    case WM_SIZE:
        OnSize(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_NCLBUTTONDOWN:
        // A maximised window stays where it is: its caption band does not drag it.
        if (m_maximized && wParam == static_cast<WPARAM>(HTCAPTION))
            return 0;
        return Default();
    case WM_NCLBUTTONDBLCLK:
        ToggleMaximized();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        EndLoopOnDestroy();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

LRESULT CSkinDialog::OnNcHitTest(LPARAM lParam)
{
    LRESULT hit = Default();
    if (hit != HTCLIENT)
        return hit;
    CPoint point(lParam);
    ScreenToClient(&point);
    return m_captionBand.PtInRect(point) ? HTCAPTION : hit;
}

void CSkinDialog::OnSize(int cx, int cy)
{
    OnSkinResize(cx, cy);
    RebuildWindowRegion();
    if (cx != m_cachedWidth || cy != m_cachedHeight)
        RedrawFrame();
    Default();
}

// The window's full rectangle less the key-coloured pixels of the four corner pieces.
void CSkinDialog::RebuildWindowRegion()
{
    CRect window;
    GetWindowRect(&window);
    const int width = window.Width();
    const int height = window.Height();
    const CPoint corners[4] = {CPoint(0, 0), CPoint(width - m_borderSize[kTopRight].cx, 0),
                               CPoint(0, height - m_borderSize[kBottomLeft].cy),
                               CPoint(width - m_borderSize[kBottomRight].cx, height - m_borderSize[kBottomRight].cy)};
    CRgn region;
    if (region.CreateRectRgn(0, 0, width, height)) {
        for (int i = 0; i < 4; ++i) {
            if (!m_cornerRgn[i] || !m_border[kCornerSlots[i]])
                continue;
            CRgn corner;
            corner.CreateRectRgn(0, 0, 0, 0);
            corner.CombineRgn(CRgn::FromHandle(m_cornerRgn[i]), nullptr, RGN_COPY);
            corner.OffsetRgn(corners[i].x, corners[i].y);
            region.CombineRgn(&region, &corner, RGN_DIFF);
        }
        SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
    }
}

// The window's back buffer keeps what was drawn into it: the frame is drawn into it again only when
// the frame changed or the buffer is another (made anew for a new size, say). A copy of the frame
// kept beside the buffer, copied whole into it at each paint, cost a second bitmap of the
// window's size (5 MB for the main window at 1280 x 1024).
void CSkinDialog::OnPaint()
{
    CPaintDC dc(this);
    QImage* buffer = dc.GetImage();
    if (!buffer)
        return;
    const qint64 serial = buffer->cacheKey() >> 32;  // the image's own; its low half counts writes
    if (m_frameBuffer == serial)
        return;
    CRect client;
    GetClientRect(&client);
    COffscreenDC frame(buffer);
    // Black under the frame, as a new bitmap is: nothing of an earlier drawing shows through.
    frame.FillSolidRect(0, 0, client.Width(), client.Height(), RGB(0, 0, 0));
    DrawFrame(&dc, &frame, client.Width(), client.Height());
    m_frameBuffer = serial;
}

void CSkinDialog::DrawFrame(CDC* reference, COffscreenDC* frame, int w, int h)
{
    // The size the frame was drawn for, which a later resize is compared with.
    m_cachedWidth = w;
    m_cachedHeight = h;
    const CSize* size = m_borderSize;
    DrawBitmap(frame, 0, 0, m_border[kTopLeft], 0, 0, SRCCOPY);
    DrawBitmap(frame, w - size[kTopRight].cx, 0, m_border[kTopRight], 0, 0, SRCCOPY);
    DrawBitmap(frame, 0, h - size[kBottomLeft].cy, m_border[kBottomLeft], 0, 0, SRCCOPY);
    DrawBitmap(frame, w - size[kBottomRight].cx, h - size[kBottomRight].cy, m_border[kBottomRight], 0, 0, SRCCOPY);

    TileBitmap(frame, size[kTopLeft].cx, 0, w - size[kTopRight].cx, 0, m_border[kTopEdge], false);
    m_captionBand = CRect(size[kTopLeft].cx, 0, w - size[kTopRight].cx, size[kTopEdge].cy);
    TileBitmap(frame, size[kBottomLeft].cx, h - size[kBottomEdge].cy, w - size[kBottomRight].cx, 0,
               m_border[kBottomEdge], false);
    const int sideHeight = h - size[kTopEdge].cy - size[kBottomEdge].cy;
    TileBitmap(frame, 0, size[kTopLeft].cy, 0, size[kTopLeft].cy + sideHeight, m_border[kLeftEdge], true);
    TileBitmap(frame, w - size[kRightEdge].cx, size[kTopLeft].cy, 0, size[kTopLeft].cy + sideHeight,
               m_border[kRightEdge], true);

    CFont* oldFont = frame->SelectObject(g_captionFont);
    m_captionTextRect = CRect(27, 8, 327, 28);
    DrawOutlinedText(frame, m_captionTextRect, m_title.c_str(), g_captionFont, DT_SINGLELINE, RGB(255, 255, 255),
                     0xFF8901);
    frame->SetViewportOrg(m_contentOrigin.x, m_contentOrigin.y);
    DrawContentBackground(frame, reference);
    frame->SetViewportOrg(0, 0);
    frame->SelectObject(oldFont);
    DrawContent(frame);
}

void CSkinDialog::DrawContentBackground(COffscreenDC* cache, CDC* reference)
{
    if (COffscreenDC* background = ContentBackground(reference))
        cache->BitBlt(0, 0, m_contentRect.Width(), m_contentRect.Height(), background, 0, 0, SRCCOPY);
}

void CSkinDialog::OnDestroy()
{
    DeleteSkin();
    Default();
}

void CSkinDialog::DeleteSkin()
{
    for (HBITMAP& bitmap : m_border) {
        if (bitmap)
            ::DeleteObject(bitmap);
        bitmap = nullptr;
    }
    for (HRGN& region : m_cornerRgn) {
        if (region)
            ::DeleteObject(region);
        region = nullptr;
    }
    RedrawFrame();
}
