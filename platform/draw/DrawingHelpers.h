// The skin's drawing helpers: loading bitmaps and images, blits, tiling, colour keys, regions, texts.
#pragma once

// Free functions on the window layer's drawing objects. The drawing ones run on the thread
// that owns the DC (the UI thread for windows); the loaders are safe from any thread.

#include "platform/win/Bitmap.h"
#include "platform/win/DC.h"
#include "platform/win/Font.h"
#include "platform/win/Image.h"
#include "platform/win/Rgn.h"

#include <cstdint>

// The bitmap of a BMP file (its own bit depth), or null. A number other than 0 is written in
// front of the whole name ("%d%s"). Names longer than 259 characters are not loaded.
// The caller owns the bitmap. Both loaders take a picture decoded before from the picture cache
// while its file is unchanged (PictureCache.h): its pixels are shared until drawn into.
HBITMAP LoadBitmapFile(const char* name, int32_t number = 0);
// Loads the file into the image; with premultiply each pixel's colour bytes are multiplied by
// its alpha byte and divided by 255 (fraction dropped). False when there is no image or the
// file does not load.
bool LoadImageFile(CImage* image, const char* path, bool premultiply);
// Width and height; (0, 0) for a null bitmap.
CSize GetBitmapSize(HBITMAP bitmap);

// Copies the bitmap's full size from (sx, sy) to (x, y) with the raster operation.
void DrawBitmap(CDC* dc, int x, int y, HBITMAP bitmap, int sx, int sy, DWORD rop);
// Repeats the bitmap from (x, y) up to endX (or, when vertical, down to endY); the last copy
// is cut to what remains.
void TileBitmap(CDC* dc, int x, int y, int endX, int endY, HBITMAP bitmap, bool vertical);
// Draws width x height pixels from (sx, sy) to (x, y), leaving pixels of the key colour out.
void DrawTransparentBitmap(CDC* dc, HBITMAP bitmap, int x, int y, int width, int height, int sx, int sy, COLORREF key);
// A new region (owned by the caller) of every pixel not of the key colour, in bitmap
// coordinates; empty for depths other than 8, 16, 24 and 32 bits. Null without a bitmap.
HRGN BitmapToRegion(HBITMAP bitmap, COLORREF key);
// Replaces the region by the one-pixel frame of the rectangle.
void CreateRgnByFrameRect(CRgn* region, const RECT& rect);

// Draws the text on a transparent background in the colour (and the font, when given);
// the DC's background mode, text colour and font are restored.
void DrawTextTransparent(CDC* dc, const RECT& rect, UINT format, const char* text, COLORREF color, CFont* font);
// Draws the text with a one-pixel outline around it (single line, end ellipsis).
void DrawOutlinedText(CDC* dc, const RECT& rect, const char* text, CFont* font, UINT format, COLORREF textColor,
                      COLORREF outlineColor);
