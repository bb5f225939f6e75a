// A bitmap on a QImage, with the bit depth of its source.
#pragma once

// Stands in for the class library's bitmap class (never a QPixmap: bitmaps are also made on
// worker threads). Used on one thread at a time.

#include "GdiObject.h"
#include "Size.h"

class CDC;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;

    // A 32-bit bitmap of the size, black.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // A bitmap of the depth (1 gives a monochrome one), from rows of bits when given
    // (only 1 and 32 bits a pixel are read), else black.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    int GetBitmap(BITMAP* info) const;
    CSize GetBitmapDimension() const;

    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap) { return FromHandleOf<CBitmap>(bitmap); }
};
