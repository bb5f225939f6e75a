// An image loaded from a file (PNG with alpha, BMP, JPEG ...), drawn with or without alpha.
#include "Image.h"

#include "BmpFile.h"
#include "DC.h"
#include "PictureFile.h"

#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

// Holds one bitmap handle for a picture read from a file or handed over with Attach, and draws it
// on a DC. Load tries the BMP reader first and the general picture reader second, and notes
// whether the pixels carry alpha; Draw then blends or copies by that note. The drawing calls put
// the bitmap in a temporary memory DC and take it out again before that DC ends. Apart from the
// class, LoadImageFrames decodes the frames of a picture file into plain images and uses no bitmap
// handle.
CImage::~CImage()
{
    Destroy();
}

// May be called on an empty image: the handle is cleared once deleted, so a second call finds
// nothing to delete. Load, Attach and the destructor build on this.
void CImage::Destroy()
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_hasAlpha = false;
}

int CImage::Load(const char* path)
{
    // The old picture goes before anything can fail, so a failed load leaves the image empty.
    Destroy();
    if (!path || !*path)
        return -1;
    std::string native = ExistingPath(path);
    // BMP files go through our reader, which keeps the bit depth.
    if (HBITMAP bitmap = ReadBmpFile(native)) {
        // m_hasAlpha stays false from Destroy, so Draw copies a BMP and does not blend it,
        // whatever its depth.
        m_bitmap = bitmap;
        return 0;
    }
    QImage image = ReadPictureFile(native);
    if (image.isNull())
        return -1;
    if (image.hasAlphaChannel()) {
        // These pixels hold straight alpha, while the blend in Draw expects premultiplied ones:
        // the caller has to multiply them and then call SetPremultiplied.
        m_bitmap = CreateBitmapFromImage(image.convertToFormat(QImage::Format_ARGB32), 32);
        m_hasAlpha = true;
    } else {
        m_bitmap = CreateBitmapFromImage(image.convertToFormat(QImage::Format_RGB32), 24);
    }
    return 0;
}

int CImage::GetWidth() const
{
    return m_bitmap ? m_bitmap->image.width() : 0;
}
int CImage::GetHeight() const
{
    return m_bitmap ? m_bitmap->image.height() : 0;
}
int CImage::GetBPP() const
{
    return m_bitmap ? m_bitmap->bitsPerPixel : 0;
}
int CImage::GetPitch() const
{
    return m_bitmap ? static_cast<int>(m_bitmap->image.bytesPerLine()) : 0;
}
// QImage::bits() first makes a copy of its own if the pixels are shared. The pointer is good until
// the bitmap is replaced or destroyed.
void* CImage::GetBits()
{
    return m_bitmap ? m_bitmap->image.bits() : nullptr;
}

// Null outside the picture. At four bytes a pixel, x = 3 lies 12 bytes into row y.
void* CImage::GetPixelAddress(int x, int y)
{
    if (!m_bitmap || !m_bitmap->image.rect().contains(x, y))
        return nullptr;
    return m_bitmap->image.scanLine(y) + 4 * x;
}

void CImage::SetPremultiplied()
{
    // This relabels the format and leaves the bytes alone, so the colours must have been
    // multiplied by their alpha before the call.
    if (m_bitmap && m_hasAlpha)
        m_bitmap->image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

// Takes over the bitmap: Destroy will delete it, so the caller must not. A null bitmap leaves an
// empty image without alpha.
void CImage::Attach(HBITMAP bitmap, bool hasAlpha)
{
    Destroy();
    m_bitmap = bitmap;
    m_hasAlpha = bitmap && hasAlpha;
}

// The caller now owns the bitmap; the destructor finds none left to delete.
HBITMAP CImage::Detach()
{
    HBITMAP bitmap = m_bitmap;
    m_bitmap = nullptr;
    m_hasAlpha = false;
    return bitmap;
}

BOOL CImage::Draw(CDC* dc, int x, int y) const
{
    return Draw(dc, x, y, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight());
}

BOOL CImage::Draw(CDC* dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh) const
{
    if (m_hasAlpha)
        return AlphaBlend(dc, x, y, width, height, sx, sy, sw, sh);
    if (!dc || !m_bitmap)
        return FALSE;
    CDC source;
    source.CreateCompatibleDC(dc);
    source.SelectObject(static_cast<HGDIOBJ>(m_bitmap));
    BOOL done = dc->StretchBlt(x, y, width, height, &source, sx, sy, sw, sh, SRCCOPY);
    // The bitmap leaves the memory DC before that DC ends with this function; the image goes on
    // owning it.
    source.SelectObject(static_cast<HGDIOBJ>(nullptr));
    return done;
}

BOOL CImage::AlphaBlend(CDC* dc, int x, int y, BYTE alpha, BYTE op) const
{
    return AlphaBlend(dc, x, y, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight(), alpha, op);
}

BOOL CImage::AlphaBlend(CDC* dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BYTE alpha,
                        BYTE op) const
{
    if (!dc || !m_bitmap)
        return FALSE;
    CDC source;
    source.CreateCompatibleDC(dc);
    source.SelectObject(static_cast<HGDIOBJ>(m_bitmap));
    // Without alpha in the picture the format is 0 and the constant alpha alone decides: 128 shows
    // it at about half strength.
    BLENDFUNCTION blend{op, 0, alpha, static_cast<BYTE>(m_hasAlpha ? AC_SRC_ALPHA : 0)};
    BOOL done = dc->AlphaBlend(x, y, width, height, &source, sx, sy, sw, sh, blend);
    source.SelectObject(static_cast<HGDIOBJ>(nullptr));
    return done;
}

// Unlike Draw, this does not look at m_hasAlpha: the pixels go to the raster operation whether or
// not they carry alpha.
BOOL CImage::BitBlt(CDC* dc, int x, int y, DWORD rop) const
{
    if (!dc || !m_bitmap)
        return FALSE;
    CDC source;
    source.CreateCompatibleDC(dc);
    source.SelectObject(static_cast<HGDIOBJ>(m_bitmap));
    BOOL done = dc->BitBlt(x, y, GetWidth(), GetHeight(), &source, 0, 0, rop);
    source.SelectObject(static_cast<HGDIOBJ>(nullptr));
    return done;
}

// Reads the whole file into memory and decodes until no frame is left, one fails or a bound is
// reached; the frames read by then are returned.
std::vector<ImageFrame> LoadImageFrames(const char* path)
{
    constexpr int kMaxFrames = 1000;  // more is not a picture of this program
    std::vector<ImageFrame> frames;
    std::string bytes;
    if (!path || !*path || !ReadRegularFile(ExistingPath(path), kMaxPictureFileBytes, &bytes))
        return frames;
    // fromRawData does not copy, so bytes must outlive the reader; declared earlier, it is
    // destroyed later.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Checked before any pixel is decoded, and in 64 bits: 70000 x 70000 is 4.9 billion, too much
    // for an int.
    if (!size.isValid() || static_cast<int64_t>(size.width()) * size.height() > kMaxPicturePixels)
        return frames;
    // Every frame is decoded to the whole canvas, however small its patch in the file: the frames
    // together stay within one picture's bound.
    int64_t pixels = 0;
    while (static_cast<int>(frames.size()) < kMaxFrames) {
        const QImage picture = reader.read();
        if (picture.isNull())
            break;
        pixels += static_cast<int64_t>(picture.width()) * picture.height();
        // The first frame is kept whatever its size; a later one that takes the sum over the bound
        // is dropped and ends the loop.
        if (pixels > kMaxPicturePixels && !frames.empty())
            break;
        // The delay Qt gives is in milliseconds; the file's is in hundredths of a second.
        const int delay = std::max(0, reader.nextImageDelay()) / 10;
        frames.push_back({picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), delay});
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    return frames;
}
