// The skin's drawing helpers: loading bitmaps and images, blits, tiling, colour keys, regions, texts.
#include "DrawingHelpers.h"

#include "foundation/base/Log.h"
#include "foundation/util/PathUtil.h"
#include "platform/draw/PictureCache.h"
#include "platform/win/BmpFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Counts bytes of the path, with any number prefix included.
constexpr size_t kMaxPath = 259;

// A memory DC with the bitmap selected for the life of the object.
class CSelectedBitmap {
public:
    CSelectedBitmap(CDC* reference, HBITMAP bitmap)
    {
        m_dc.CreateCompatibleDC(reference);
        m_dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
    }
    // Takes the bitmap out of the DC before the DC goes, since the bitmap belongs to the caller
    // and outlives this object.
    ~CSelectedBitmap() { m_dc.SelectObject(static_cast<HGDIOBJ>(nullptr)); }
    CDC* get() { return &m_dc; }

private:
    CDC m_dc;
};

// Compares at 5-6-5 precision, the three low bits of red and blue and the two of green ignored.
// Key (255, 0, 255) therefore matches a pixel of (248, 3, 250).
bool IsKey16(QRgb pixel, COLORREF key)
{
    return (qRed(pixel) >> 3) == (GetRValue(key) >> 3) && (qGreen(pixel) >> 2) == (GetGValue(key) >> 2) &&
        (qBlue(pixel) >> 3) == (GetBValue(key) >> 3);
}
}  // namespace

HBITMAP LoadBitmapFile(const char* name, int32_t number)
{
    if (!name)
        return nullptr;
    std::string path = name;
    if (number != 0) {
        char prefix[16];
        // The longest int32_t, "-2147483648", takes 12 bytes with its terminator.
        std::snprintf(prefix, sizeof prefix, "%d", number);
        path = prefix + path;
    }
    if (path.size() > kMaxPath)
        return nullptr;
    const std::string native = ExistingPath(path);
    CachedPicture picture;
    // The function passed in runs only when the cache has no current picture; either way the
    // result arrives in picture.
    const bool loaded = CPictureCache::Instance().Get(
        native, CPictureCache::Form::kBitmap,
        [&](CachedPicture* made) {
            HBITMAP bitmap = ReadBmpFile(native);
            if (!bitmap)
                return false;
            made->image = bitmap->image;
            made->bitsPerPixel = bitmap->bitsPerPixel;
            // The handle can go now: QImage shares its pixels by reference count, so made keeps
            // them.
            DeleteObject(bitmap);
            return true;
        },
        &picture);
    // Each call makes a new handle, so a caller deleting its bitmap does not take the picture from
    // the cache.
    return loaded ? CreateBitmapFromImage(std::move(picture.image), picture.bitsPerPixel) : nullptr;
}

bool LoadImageFile(CImage* image, const char* path, bool premultiply)
{
    if (!image)
        return false;
    // Emptied before anything can fail, so a false return never leaves the previous picture in
    // place.
    image->Destroy();
    if (!path || !*path)
        return false;
    // Pictures come decoded from the cache while their files are unchanged: a room's skin and
    // game pictures are read once, however often the room opens.
    CachedPicture picture;
    const auto read = [&](CachedPicture* made) {
        CImage loaded;
        if (loaded.Load(path) != 0)
            return false;
        if (premultiply && loaded.GetBPP() == 32) {
            // Goes row by row through GetPixelAddress, so it does not depend on how rows are laid
            // out. Byte 3 is alpha and stays as it is: a colour byte of 200 with alpha 128 becomes
            // 200 * 128 / 255 = 100.
            for (int y = 0; y < loaded.GetHeight(); ++y) {
                auto* pixel = static_cast<uint8_t*>(loaded.GetPixelAddress(0, y));
                for (int x = 0; x < loaded.GetWidth(); ++x, pixel += 4)
                    for (int i = 0; i < 3; ++i)
                        pixel[i] = static_cast<uint8_t>(pixel[i] * pixel[3] / 255);
            }
            loaded.SetPremultiplied();
        }
        // Asked while loaded still holds the bitmap, before Detach gives it away.
        made->hasAlpha = loaded.HasAlphaChannel();
        HBITMAP bitmap = loaded.Detach();
        made->image = bitmap->image;
        made->bitsPerPixel = bitmap->bitsPerPixel;
        DeleteObject(bitmap);
        return true;
    };
    // The two forms are cached apart, because the same file yields different pixels in each.
    const auto form = premultiply ? CPictureCache::Form::kPremultipliedImage : CPictureCache::Form::kImage;
    if (!CPictureCache::Instance().Get(ExistingPath(path), form, read, &picture))
        return false;
    image->Attach(CreateBitmapFromImage(std::move(picture.image), picture.bitsPerPixel), picture.hasAlpha);
    return true;
}

CSize GetBitmapSize(HBITMAP bitmap)
{
    return bitmap ? CSize(bitmap->image.width(), bitmap->image.height()) : CSize();
}

void DrawBitmap(CDC* dc, int x, int y, HBITMAP bitmap, int sx, int sy, DWORD rop)
{
    if (!dc)
        return;
    CSize size = GetBitmapSize(bitmap);
    if (!bitmap)
        return;
    CSelectedBitmap source(dc, bitmap);
    dc->BitBlt(x, y, size.cx, size.cy, source.get(), sx, sy, rop);
}

void TileBitmap(CDC* dc, int x, int y, int endX, int endY, HBITMAP bitmap, bool vertical)
{
    if (!dc || !bitmap)
        return;
    CSize size = GetBitmapSize(bitmap);
    const int step = vertical ? size.cy : size.cx;
    int remaining = vertical ? endY - y : endX - x;
    // A step of 0 would never reduce remaining, and the loop below would not end.
    if (step <= 0)
        return;
    CSelectedBitmap source(dc, bitmap);
    int at = vertical ? y : x;
    while (remaining > 0) {
        // A 10-pixel bitmap over a span of 25 is drawn with lengths 10, 10 and 5. An end before
        // the start leaves remaining negative and draws nothing.
        int length = std::min(step, remaining);
        if (vertical)
            dc->BitBlt(x, at, size.cx, length, source.get(), 0, 0, SRCCOPY);
        else
            dc->BitBlt(at, y, length, size.cy, source.get(), 0, 0, SRCCOPY);
        at += length;
        remaining -= length;
    }
}

// Works by masking: the target keeps its pixels where the key was, the picture keeps the others,
// and the two are joined off screen. The target is written once, at the end, so no half-made state
// shows.
void DrawTransparentBitmap(CDC* dc, HBITMAP bitmap, int x, int y, int width, int height, int sx, int sy, COLORREF key)
{
    if (!dc || !bitmap || width <= 0 || height <= 0)
        return;
    // 1. The part to draw, in a working bitmap (DrawBitmap makes the fifth DC, the source's).
    CDC work, mask, inverse, back;
    work.CreateCompatibleDC(dc);
    mask.CreateCompatibleDC(dc);
    inverse.CreateCompatibleDC(dc);
    back.CreateCompatibleDC(dc);
    CBitmap workBitmap, maskBitmap, inverseBitmap, backBitmap;
    workBitmap.CreateCompatibleBitmap(dc, width, height);
    // One bit per pixel is what makes the blit from work sort pixels into key and not key.
    maskBitmap.CreateBitmap(width, height, 1, 1, nullptr);
    inverseBitmap.CreateBitmap(width, height, 1, 1, nullptr);
    backBitmap.CreateCompatibleBitmap(dc, width, height);
    CBitmap* oldWork = work.SelectObject(&workBitmap);
    CBitmap* oldMask = mask.SelectObject(&maskBitmap);
    CBitmap* oldInverse = inverse.SelectObject(&inverseBitmap);
    CBitmap* oldBack = back.SelectObject(&backBitmap);
    DrawBitmap(&work, 0, 0, bitmap, sx, sy, SRCCOPY);
    // 2. The mask: key pixels white, all others black; and its inverse.
    COLORREF oldBk = work.SetBkColor(key);
    // As in GDI, a blit from colour to monochrome makes pixels of the source DC's background
    // colour white, which is why the key is set on work first.
    mask.BitBlt(0, 0, width, height, &work, 0, 0, SRCCOPY);
    inverse.BitBlt(0, 0, width, height, &mask, 0, 0, NOTSRCCOPY);
    // Must come before step 4, where work receives a monochrome source: that blit uses the
    // receiving DC's text and background colours, and the key as background would tint the result.
    work.SetBkColor(oldBk);
    // 3. The target's pixels, kept where the key was.
    back.BitBlt(0, 0, width, height, dc, x, y, SRCCOPY);
    // White AND a pixel leaves the pixel, black AND a pixel gives black, so holes open where the
    // picture will go.
    back.BitBlt(0, 0, width, height, &mask, 0, 0, SRCAND);
    // 4. The picture without its key pixels, laid over them.
    work.BitBlt(0, 0, width, height, &inverse, 0, 0, SRCAND);
    // At each position one side is black, so OR takes the other unchanged and mixes no colours.
    back.BitBlt(0, 0, width, height, &work, 0, 0, SRCPAINT);
    // 5. The result to the target.
    dc->BitBlt(x, y, width, height, &back, 0, 0, SRCCOPY);
    // The bitmaps are declared after the DCs and so destroyed before them; they must be selected
    // out by then.
    work.SelectObject(oldWork);
    mask.SelectObject(oldMask);
    inverse.SelectObject(oldInverse);
    back.SelectObject(oldBack);
}

HRGN BitmapToRegion(HBITMAP bitmap, COLORREF key)
{
    if (!bitmap)
        return nullptr;
    const int bpp = bitmap->bitsPerPixel;
    CRgn region;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        region.CreateFromRects({});
        return static_cast<HRGN>(region.Detach());
    }
    const QImage& image = bitmap->image;
    // Alpha is masked off here and in the comparison below, so only the colour decides.
    const QRgb key24 = ColorToRgb(key) & 0xFFFFFF;
    std::vector<RECT> rects;
    rects.reserve(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int runStart = -1;
        // Goes one step past the last pixel, where opaque stays false, so a run reaching the right
        // edge is closed too. In a row of 5 with the key at x = 2, the runs are 0 to 2 and 3 to 5,
        // right ends excluded.
        for (int x = 0; x <= image.width(); ++x) {
            bool opaque = false;
            if (x < image.width())
                opaque = bpp == 16 ? !IsKey16(line[x], key) : (line[x] & 0xFFFFFF) != key24;
            if (opaque && runStart < 0) {
                runStart = x;
            } else if (!opaque && runStart >= 0) {
                // Room grows by 40 rectangles at a time, as the region data did.
                if (rects.size() == rects.capacity())
                    rects.reserve(rects.capacity() + 40);
                rects.push_back(RECT{runStart, y, x, y + 1});
                runStart = -1;
            }
        }
    }
    region.CreateFromRects(rects);
    return static_cast<HRGN>(region.Detach());
}

void CreateRgnByFrameRect(CRgn* region, const RECT& rect)
{
    if (!region)
        return;
    region->DeleteObject();
    // Starts from a valid empty region, which CombineRgn needs as its first operand.
    region->CreateRectRgn(0, 0, 0, 0);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    LogFormat(LOG_DEBUG, "CreateRgnByFrameRect, width=%d,height=%d", width, height);
    CRgn pixel;
    pixel.CreateRectRgn(0, 0, 0, 0);
    auto addPixel = [&](int px, int py) {
        pixel.SetRectRgn(px, py, px + 1, py + 1);
        region->CombineRgn(region, &pixel, RGN_OR);
    };
    // The frame is built at the origin and moved into place at the end. Corners are added by both
    // loops, which a union absorbs: a 4 by 3 frame has 10 pixels.
    for (int x = 0; x < width; ++x) {
        addPixel(x, 0);
        addPixel(x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        addPixel(0, y);
        addPixel(width - 1, y);
    }
    region->OffsetRgn(rect.left, rect.top);
}

void DrawTextTransparent(CDC* dc, const RECT& rect, UINT format, const char* text, COLORREF color, CFont* font)
{
    if (!dc || !text)
        return;
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColor = dc->SetTextColor(color);
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    // DrawText takes a rectangle it may change, as with DT_CALCRECT, so it gets a copy.
    RECT area = rect;
    dc->DrawText(text, -1, &area, format);
    if (font)
        dc->SelectObject(oldFont);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
}

// Draws the text nine times in the outline colour, at offsets 0 to 2 both ways, then once in the
// text colour at the middle offset (1, 1). The text thus sits one pixel right of and below rect's
// own position. Only the font is put back; the DC keeps the transparent mode and textColor.
void DrawOutlinedText(CDC* dc, const RECT& rect, const char* text, CFont* font, UINT format, COLORREF textColor,
                      COLORREF outlineColor)
{
    if (!dc || !text)
        return;
    const UINT flags = format | DT_SINGLELINE | DT_END_ELLIPSIS;
    dc->SetBkMode(TRANSPARENT);
    CFont* oldFont = dc->SelectObject(font);
    dc->SetTextColor(outlineColor);
    for (int dx = 0; dx <= 2; ++dx)
        for (int dy = 0; dy <= 2; ++dy) {
            CRect moved(rect);
            moved.OffsetRect(dx, dy);
            dc->DrawText(text, -1, &moved, flags);
        }
    dc->SetTextColor(textColor);
    // Must be drawn last, since one outline pass also covers this position.
    CRect center(rect);
    center.OffsetRect(1, 1);
    dc->DrawText(text, -1, &center, flags);
    dc->SelectObject(oldFont);
}
