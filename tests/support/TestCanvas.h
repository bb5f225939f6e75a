// A memory DC over a bitmap of its own, filled with one colour, for drawing tests.
#pragma once

#include "platform/win/Bitmap.h"
#include "platform/win/DC.h"

// 32 bits a pixel, or a 1-bit (black and white) bitmap with bpp 1.
struct Canvas {
    Canvas(int width, int height, COLORREF fill, int bpp = 32)
    {
        dc.CreateCompatibleDC(nullptr);
        if (bpp == 1)
            bitmap.CreateBitmap(width, height, 1, 1, nullptr);
        else
            bitmap.CreateCompatibleBitmap(nullptr, width, height);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
    }
    ~Canvas() { dc.SelectObject(old); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};
