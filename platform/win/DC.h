// A drawing context over a 32-bit image: memory DCs, and the window back buffers of paint DCs.
#pragma once

// Stands in for GDI device contexts and the class library's DC class. A DC belongs to the thread
// that made it (the UI thread for window DCs; memory DCs may be used on any one thread).
// Coordinates are logical: device = logical - window origin + viewport origin.

#include "GdiHandles.h"
#include "Point.h"
#include "Rect.h"
#include "Size.h"

#include <QImage>
#include <QRegion>
#include <string>
#include <vector>

class CPen;
class CBrush;
class CFont;
class CBitmap;
class CRgn;
class QPainter;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory DC with a 1 x 1 monochrome bitmap selected (any reference, or none).
    BOOL CreateCompatibleDC(CDC* reference);
    BOOL DeleteDC();

    // Each returns the object selected before (null when that was the DC's default);
    // selecting null selects the default again, so "select, draw, select the old one" works.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ SelectStockObject(int index);

    int SaveDC();
    BOOL RestoreDC(int saved);  // -1: the last saved state

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_state.textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    int SetStretchBltMode(int mode);
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const { return m_state.viewportOrg; }
    CPoint SetWindowOrg(int x, int y);
    CPoint GetWindowOrg() const { return m_state.windowOrg; }
    // The clip region: drawing reaches only its pixels. SelectClipRgn takes a copy of a region
    // in device coordinates (null removes the clip); the rectangles are logical. Each returns the
    // kind of the new clip region (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR; SaveDC and
    // RestoreDC keep it with the rest of the state.
    int SelectClipRgn(CRgn* region);
    int SelectClipRgn(CRgn* region, int mode);  // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT* rect);
    // The box around what may be drawn, in logical coordinates.
    int GetClipBox(RECT* rect) const;
    // LOGPIXELSX/LOGPIXELSY (96: the layer draws at 96 pixels an inch), BITSPIXEL, HORZRES, VERTRES.
    int GetDeviceCaps(int index) const;

    void FillRect(const RECT* rect, CBrush* brush);
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(const RECT* rect, CBrush* brush);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    // The ellipse inside the rectangle, outlined with the pen and filled with the brush.
    BOOL Ellipse(int left, int top, int right, int bottom);
    // The dotted frame that marks the focus: every other pixel inverted.
    void DrawFocusRect(const RECT* rect);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);  // the end point is not drawn

    BOOL TextOut(int x, int y, const char* text, int length);
    BOOL TextOut(int x, int y, const std::string& text);
    // DrawText with the DT_ flags; the height of the text. Without DT_NOPREFIX "&x" underlines
    // x and "&&" shows "&". DT_CALCRECT only measures, into the rectangle.
    int DrawText(const char* text, int length, RECT* rect, UINT format);
    int DrawText(const std::string& text, RECT* rect, UINT format);
    CSize GetTextExtent(const char* text, int length) const;
    CSize GetTextExtent(const std::string& text) const;

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD rop);
    // Per-pixel alpha expects premultiplied source pixels, as GDI does.
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                    BLENDFUNCTION blend);

    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF color);

    // The image the DC draws into (null for a memory DC without a bitmap) and its depth.
    QImage* GetImage() const { return m_target; }
    int GetBitsPerPixel() const;
    HBITMAP GetCurrentBitmap() const { return m_state.bitmap; }
    QFont CurrentFont() const;
    // The escapement (tenths of a degree) of the selected font.
    int CurrentEscapement() const;

protected:
    // Paint and client DCs draw into a window's back buffer.
    void AttachImage(QImage* image);

private:
    struct State {
        HPEN pen = nullptr;
        HBRUSH brush = nullptr;
        HFONT font = nullptr;
        HBITMAP bitmap = nullptr;
        COLORREF textColor = 0;
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        int stretchMode = COLORONCOLOR;
        CPoint viewportOrg;
        CPoint windowOrg;
        bool clipped = false;
        QRegion clip;  // device coordinates, while clipped
    };

    template <class H> H Select(H State::*slot, H object);
    void SetSelection(const State& state);
    void Unselect(State& state);
    QPoint Offset() const;
    bool BeginPainter(QPainter& painter) const;
    // The selected brush fills and the selected pen outlines (white and black when none is).
    void UseBrushAndPen(QPainter& painter) const;
    void FillDevice(const QRect& rect, COLORREF color);
    // The pixels of the device rectangle that drawing reaches: on the image, inside the clip.
    QRegion DrawArea(const QRect& rect) const;
    bool Visible(int x, int y) const;
    int SetClip(const QRegion& region);

    State m_state;
    std::vector<State> m_saved;
    QImage* m_target = nullptr;
    bool m_memory = false;
    HBITMAP m_defaultBitmap = nullptr;
    CPoint m_position;
};
