// The skinned dialog base: a borderless dialog framed by bitmap pieces of the skin folder.
#pragma once

// Loads the eight frame pieces, cuts the key-coloured corner pixels out of the window region,
// draws frame, caption and content into one cached off-screen image, drags the window by its
// caption band (not while maximised), maximises to the work area and places child windows by
// anchors. UI thread only.

#include "OffscreenDC.h"

#include "platform/win/Dialog.h"
#include "platform/win/Font.h"
#include "platform/win/Rgn.h"

#include <memory>
#include <string>

// A child window's wanted place: a rectangle, an anchor 0-8 (codes above 8 keep the rectangle)
// and whether it counts from the content area instead of the client area.
struct ControlPlacement {
    CWnd* wnd;
    int32_t left, top, right, bottom;
    int32_t anchor;
    bool relativeToContent;
};

class CSkinDialog : public CDialog {
public:
    // Frame slots filled by LoadSkin.
    enum Slot {
        kLeftEdge = 0,
        kRightEdge = 1,
        kTopLeft = 2,
        kTopEdge = 3,
        kTopRight = 4,
        kBottomLeft = 8,
        kBottomEdge = 9,
        kBottomRight = 10,
        kSlotCount = 13
    };

    CSkinDialog(UINT templateId, CWnd* parent);
    ~CSkinDialog() override;

    BOOL OnInitDialog() override;
    // The pieces "a1" ... "c3" with the suffix ".bmp" (skin 0) or "<skin>.bmp"; true when all
    // eight loaded. Pieces that loaded stay even when others did not.
    bool LoadSkin(long skin);
    // The size used when not maximised; nothing before a skin loaded.
    void SetFrameSize(int width, int height);
    // Slots outside 0-12 are ignored; the dialog owns the bitmap (a replaced one is deleted).
    void SetBorderBitmap(int slot, HBITMAP bitmap);
    void SetTitle(const std::string& text);
    bool SetMaximized(bool maximise);
    bool ToggleMaximized();
    void PlaceControl(const ControlPlacement& placement);

    // The rectangle placed by the anchor in a reference area of the size (same width and height).
    static CRect AnchorRect(const RECT& given, int anchor, int refWidth, int refHeight);

    virtual void OnSkinResize(int cx, int cy);
    virtual void PrepareBackground(CDC* dc, int width, int height);
    // The content background the frame is drawn over, null for none.
    virtual COffscreenDC* ContentBackground(CDC*) { return m_background.get(); }
    // Draws the content area's background under the frame, whose origin is then the content
    // area's top-left corner: by default the content background's picture, when there is one.
    virtual void DrawContentBackground(COffscreenDC* cache, CDC* reference);
    virtual void DrawContent(COffscreenDC* dc);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsSkinLoaded() const { return m_skinLoaded; }
    bool IsMaximized() const { return m_maximized; }
    const CRect& GetContentRect() const { return m_contentRect; }
    const CRect& GetCaptionBand() const { return m_captionBand; }

protected:
    virtual void OnSize(int cx, int cy);
    virtual void OnPaint();
    virtual void OnDestroy();
    // The next paint draws the frame and content again.
    void RedrawFrame();

    HBITMAP m_border[kSlotCount] = {};
    CSize m_borderSize[kSlotCount];
    COLORREF m_keyColor = RGB(255, 0, 255);
    HRGN m_cornerRgn[4] = {};  // a1, a3, c1, c3: their key-coloured pixels
    CRect m_frameRect;
    CRect m_contentRect;
    CRect m_captionBand;
    CRect m_normalFrameRect;
    CPoint m_contentOrigin;
    HGDIOBJ m_hollowBrush = nullptr;
    std::unique_ptr<COffscreenDC> m_background;  // made by PrepareBackground overrides
    bool m_skinLoaded = false;
    bool m_maximized = true;
    CRect m_captionTextRect{27, 8, 327, 28};
    std::string m_title;
    bool m_canMaximize = true;
    int m_cachedWidth = -1;
    int m_cachedHeight = -1;
    // The frame is drawn straight into the window's back buffer, which keeps it between paints:
    // the buffer it was drawn into (its image's serial number), 0 when it is to be drawn again.
    qint64 m_frameBuffer = 0;

private:
    LRESULT OnNcHitTest(LPARAM lParam);
    void DrawFrame(CDC* reference, COffscreenDC* frame, int width, int height);
    void RebuildWindowRegion();
    void DeleteSkin();
};

// The caption font shared by every skinned dialog: "宋体", 12 pixels, bold. It lives until the
// process ends; null before the first skinned dialog was initialised.
CFont* GetCaptionFont();
