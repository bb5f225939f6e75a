// An image loaded from a file (PNG with alpha, BMP, JPEG ...), drawn with or without alpha.
#pragma once

// Stands in for the class library's image class (which decodes through GDI+). An image
// may be loaded on a worker thread and drawn on the UI thread, one thread at a time.

#include "GdiHandles.h"

#include <vector>

class CDC;

class CImage {
public:
    CImage() = default;
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // 0 when loaded; an error code (and an empty image) otherwise. Images with an alpha
    // channel are 32 bits a pixel, not premultiplied; BMP files keep their bit depth.
    int Load(const char* path);
    void Destroy();
    bool IsNull() const { return m_bitmap == nullptr; }
    int GetWidth() const;
    int GetHeight() const;
    int GetBPP() const;
    // Rows run from the top; the pitch is the bytes of one row. Four bytes a pixel: B, G, R, A.
    int GetPitch() const;
    void* GetBits();
    void* GetPixelAddress(int x, int y);
    bool HasAlphaChannel() const { return m_hasAlpha; }
    // After changing the pixels to premultiplied ones.
    void SetPremultiplied();

    // Images with alpha are alpha-blended (premultiplied pixels expected), others copied.
    BOOL Draw(CDC* dc, int x, int y) const;
    BOOL Draw(CDC* dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh) const;
    BOOL AlphaBlend(CDC* dc, int x, int y, BYTE alpha = 0xFF, BYTE op = AC_SRC_OVER) const;
    BOOL AlphaBlend(CDC* dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, BYTE alpha = 0xFF,
                    BYTE op = AC_SRC_OVER) const;
    BOOL BitBlt(CDC* dc, int x, int y, DWORD rop = SRCCOPY) const;

    operator HBITMAP() const { return m_bitmap; }
    void Attach(HBITMAP bitmap, bool hasAlpha);
    HBITMAP Detach();

private:
    HBITMAP m_bitmap = nullptr;
    bool m_hasAlpha = false;
};

// One frame of an animated picture (GIF): the whole picture as it shows (premultiplied alpha, so
// it alpha-blends as is) and how long it shows, in hundredths of a second, the file's delay as
// GDI+ gives it (property 0x5100).
struct ImageFrame {
    QImage picture;
    int delay;
};
// Every frame of the file in order (a still picture gives one frame of delay 0); empty when the
// file cannot be read. A GBK path, a relative one from the program folder. Safe from any thread.
std::vector<ImageFrame> LoadImageFrames(const char* path);
