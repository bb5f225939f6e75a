// A bitmap on a QImage, with the bit depth of its source.
#include "Bitmap.h"

#include <cstring>

// Makes bitmaps as black 32-bit QImages, copies in the caller's pixels where given, and attaches
// the resulting handle to the object. The source's bit depth travels beside the image, so a
// monochrome bitmap is stored in 32-bit pixels yet reports a depth of 1. The query methods read
// size and depth back through the attached handle and give zero or an empty size without one.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return Attach(CreateBitmapFromImage(std::move(image), 32));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (bits && bitsPerPixel == 1) {
        // Rows of 1-bit pixels padded to 16 bits, as monochrome bitmaps are laid out.
        const auto* bytes = static_cast<const uint8_t*>(bits);
        // Bytes in a row, rounded up to whole 16-bit words: a width of 17 gives (32 / 16) * 2 = 4.
        int stride = ((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (bytes[y * stride + x / 8] & (0x80 >> (x % 8)))
                    image.setPixel(x, y, qRgb(255, 255, 255));
    } else if (bits && bitsPerPixel == 32) {
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), static_cast<const uint8_t*>(bits) + y * width * 4, width * 4);
        // Relabels the pixels without converting them, so the fourth byte copied from the caller
        // becomes alpha.
        image.reinterpretAsFormat(QImage::Format_ARGB32);
    }
    return Attach(CreateBitmapFromImage(std::move(image), static_cast<int>(bitsPerPixel)));
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    auto* bitmap = static_cast<HBITMAP>(m_hObject);
    if (!bitmap || !info)
        return 0;
    info->bmType = 0;
    info->bmWidth = bitmap->image.width();
    info->bmHeight = bitmap->image.height();
    info->bmWidthBytes = static_cast<LONG>(bitmap->image.bytesPerLine());
    info->bmPlanes = 1;
    info->bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
    // Points into the bitmap's own image, so it must not be used after the bitmap is gone.
    info->bmBits = bitmap->image.bits();
    return sizeof(BITMAP);
}

CSize CBitmap::GetBitmapDimension() const
{
    auto* bitmap = static_cast<HBITMAP>(m_hObject);
    return bitmap ? CSize(bitmap->image.width(), bitmap->image.height()) : CSize();
}
