// The data behind the drawing-object handles (pens, brushes, fonts, bitmaps, regions).
#pragma once

// Stands in for GDI's object table: a handle is a pointer to one of these records. They are made
// and freed on one thread at a time; bitmaps may be made on a worker and handed to the UI thread.

#include "WinDefs.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <memory>

class CGdiObject;

struct GdiObjectData {
    GdiObjectData();
    virtual ~GdiObjectData();
    GdiObjectData(const GdiObjectData&) = delete;
    GdiObjectData& operator=(const GdiObjectData&) = delete;

    bool stock = false;  // stock objects are never freed
    int selectedCount = 0;  // a selected object cannot be deleted, as in GDI
    CGdiObject* owner = nullptr;  // the C++ object holding the handle, if any
    std::unique_ptr<CGdiObject> temporary;  // the wrapper FromHandle made for an unowned handle
};
using HGDIOBJ = GdiObjectData*;

struct HPEN__ : GdiObjectData {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};
using HPEN = HPEN__*;

struct HBRUSH__ : GdiObjectData {
    bool hollow = false;
    COLORREF color = 0;
};
using HBRUSH = HBRUSH__*;

struct HFONT__ : GdiObjectData {
    LOGFONT logFont{};
    QFont font;
};
using HFONT = HFONT__*;

// Pixels are 32-bit (QImage RGB32, or ARGB32 for 32-bit files and images with alpha); the bit
// depth of the source is kept, since colour-key tests depend on it. 1-bit bitmaps hold only
// black and white pixels.
struct HBITMAP__ : GdiObjectData {
    QImage image;
    int bitsPerPixel = 32;
};
using HBITMAP = HBITMAP__*;

struct HRGN__ : GdiObjectData {
    QRegion region;
};
using HRGN = HRGN__*;

// Frees a handle; FALSE for a null handle or one still selected into a DC. Stock objects stay.
BOOL DeleteObject(HGDIOBJ object);

// One of the stock objects (WHITE_BRUSH ... DEFAULT_GUI_FONT); null for an unknown index.
HGDIOBJ GetStockObject(int index);

// A bitmap over the given image (taken as is) with the given depth. The caller owns it.
HBITMAP CreateBitmapFromImage(QImage image, int bitsPerPixel);

// Helpers between COLORREF (0x00BBGGRR) and Qt's 0xAARRGGBB.
inline QRgb ColorToRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF RgbToColor(QRgb c)
{
    return RGB(qRed(c), qGreen(c), qBlue(c));
}
