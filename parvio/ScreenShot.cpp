// Screenshots of the table window: the screen area captured, a logo laid over it half-transparent, written as JPEG.
#include "ScreenShot.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "GameHelpers.h"
#include "foundation/base/Log.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/ReplacingFile.h"
#include "foundation/util/TextConv.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Bitmap.h"
#include "platform/win/BmpFile.h"

namespace {

// Builds a screenshot in three steps that hand pictures on through files in the current directory.
// One capture is saved with the logo drawn on it, a second one without, and BlendLogo mixes the
// two inside the logo's rectangle and writes the JPEG. Take runs them in this order and removes
// the two captures afterwards. Their names are fixed, so two shots must not overlap in the same
// directory. The free functions at the end only build names from a time.
constexpr COLORREF kScreenShotKey = RGB(255, 0, 255);
constexpr const char* kLogoCapture = "save3.bmp";
constexpr const char* kPlainCapture = "save4.bmp";

// "<current directory>/<name>" in file-system form.
std::string InCurrentFolder(const std::string& name)
{
    return NativePath(CScreenShot::GetCurrentFolder() + "/" + name);
}

// The screen's pixels under the rectangle (black where no screen is).
QImage GrabScreen(const CRect& rect)
{
    QImage image(rect.Width(), rect.Height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // The rectangle's top-left corner picks the screen; the primary one serves when that corner
    // lies on none.
    QScreen* screen = QGuiApplication::screenAt(QPoint(rect.left, rect.top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QImage grabbed = screen->grabWindow(0, rect.left, rect.top, rect.Width(), rect.Height()).toImage();
        // A failed grab leaves the black image of the right size, so the steps after it still have
        // pixels to work on.
        if (!grabbed.isNull())
            image = grabbed.convertToFormat(QImage::Format_RGB32);
    }
    return image;
}

// Encodes the image in memory and writes the bytes to the file, replacing it. An image that
// cannot be encoded is not written (true: the shot goes on); false when the file cannot be
// created or written.
bool SaveImage(const QImage& image, const char* format, const std::string& nativePath)
{
    // Encoding ends before the file is touched, so a failure there leaves an earlier file as it
    // was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return true;
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        LogFormat(LOG_ERROR, "CScreenShot: %s image not encoded: %s", format,
                  writer.errorString().toUtf8().constData());
        return true;
    }
    // The length is passed along because picture data holds zero bytes, which would otherwise cut
    // the string short.
    return ReplaceFileBytes(nativePath, std::string(bytes.constData(), static_cast<size_t>(bytes.size())), 0644,
                            "CScreenShot");
}

bool SaveBitmap(HBITMAP bitmap, const char* format, const std::string& name)
{
    return SaveImage(bitmap->image, format, InCurrentFolder(name));
}

}  // namespace

std::string CScreenShot::GetCurrentFolder()
{
    char folder[4096];
    // Fails when the path does not fit or the directory is gone; names joined to "." still resolve
    // against the current directory.
    if (!getcwd(folder, sizeof folder))
        return ".";
    return Utf8ToAnsi(folder);
}

bool CScreenShot::Take(const CRect& rect, const std::string& logo, const std::string& output, int x, int y, int alpha)
{
    // The && chain skips the remaining steps after the first failure, while the clean-up below
    // still runs.
    const bool written = CaptureWithLogo(rect, logo, kLogoCapture, x, y) && Capture(rect, kPlainCapture) &&
        BlendLogo(logo, kLogoCapture, kPlainCapture, output, x, y, alpha);
    // The temporary files go whether or not the shot was written.
    std::remove(InCurrentFolder(kLogoCapture).c_str());
    std::remove(InCurrentFolder(kPlainCapture).c_str());
    return written;
}

bool CScreenShot::Capture(const CRect& rect, const std::string& output)
{
    CBitmap capture;
    capture.CreateCompatibleBitmap(nullptr, rect.Width(), rect.Height());
    // The bitmap only supplies the handle; the grabbed image replaces its pixels.
    static_cast<HBITMAP>(capture.m_hObject)->image = GrabScreen(rect);
    return SaveBitmap(capture, "bmp", output);
}

bool CScreenShot::CaptureWithLogo(const CRect& rect, const std::string& logo, const std::string& output, int x, int y)
{
    CBitmap capture;
    capture.CreateCompatibleBitmap(nullptr, rect.Width(), rect.Height());
    static_cast<HBITMAP>(capture.m_hObject)->image = GrabScreen(rect);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&capture);
    // A logo that does not load draws nothing, and the capture is saved without it.
    DrawBitmapFile(&dc, x, y, GetCurrentFolder() + "/" + logo);
    dc.SelectObject(old);
    return SaveBitmap(capture, "bmp", output);
}

void CScreenShot::DrawBitmapFile(CDC* dc, int x, int y, const std::string& path)
{
    CBitmap bitmap;
    if (!bitmap.Attach(LoadBitmapFile(path.c_str())))
        return;
    const CSize size = GetBitmapSize(bitmap);
    CDC source;
    source.CreateCompatibleDC(dc);
    CBitmap* old = source.SelectObject(&bitmap);
    DrawTransparent(dc, x, y, size.cx, size.cy, &source, 0, 0, kScreenShotKey);
    source.SelectObject(old);
}

void CScreenShot::DrawTransparent(CDC* target, int x, int y, int width, int height, CDC* source, int sx, int sy,
                                  COLORREF transparent)
{
    // Source and target sizes are equal, so nothing is scaled.
    DrawTransparentStretch(target, x, y, width, height, source, sx, sy, width, height, transparent);
}

bool CScreenShot::BlendLogo(const std::string& logo, const std::string& logoCapture, const std::string& plainCapture,
                            const std::string& output, int x, int y, int alpha)
{
    CBitmap plain;
    // With no readable plain capture there is nothing to write, yet the step reports true.
    if (!plain.Attach(ReadBmpFile(InCurrentFolder(plainCapture))))
        return true;
    QImage& result = static_cast<HBITMAP>(plain.m_hObject)->image;
    // RGB32 stores each pixel as one QRgb, which the row pointers below depend on.
    result = result.convertToFormat(QImage::Format_RGB32);
    CBitmap logoBitmap;
    CBitmap withLogo;
    // The logo is loaded again only for its size; its pixels come from the logo capture.
    if (logoBitmap.Attach(LoadBitmapFile((GetCurrentFolder() + "/" + logo).c_str())) &&
        withLogo.Attach(ReadBmpFile(InCurrentFolder(logoCapture)))) {
        const QImage top = static_cast<HBITMAP>(withLogo.m_hObject)->image.convertToFormat(QImage::Format_RGB32);
        const CSize size = GetBitmapSize(logoBitmap);
        // Cuts the logo's rectangle to both images so that the loops stay inside their rows. A 100
        // x 50 logo at (350, 280) in 400 x 300 captures leaves columns 350-399 and rows 280-299.
        const QRect area = QRect(x, y, size.cx, size.cy) & result.rect() & top.rect();
        const int a = std::clamp(alpha, 0, 255);
        // QRect's bottom and right are the last row and column inside it, hence <=; an empty area
        // runs no loop.
        for (int py = area.top(); py <= area.bottom(); ++py) {
            auto* out = reinterpret_cast<QRgb*>(result.scanLine(py));
            const auto* in = reinterpret_cast<const QRgb*>(top.constScanLine(py));
            for (int px = area.left(); px <= area.right(); ++px) {
                // With a = 128, 200 over 100 gives (25600 + 12700) / 255 = 150. Equal colours stay
                // unchanged, so the logo's transparent parts do not show as long as both captures
                // match there.
                auto mix = [a](int over, int under) { return (a * over + (255 - a) * under) / 255; };
                out[px] = qRgb(mix(qRed(in[px]), qRed(out[px])), mix(qGreen(in[px]), qGreen(out[px])),
                               mix(qBlue(in[px]), qBlue(out[px])));
            }
        }
    }
    return SaveImage(result, "jpeg", InCurrentFolder(output));
}

std::string ScreenshotFolder(const std::tm& local)
{
    char folder[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    std::snprintf(folder, sizeof folder, "screen/%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return folder;
}

std::string ScreenshotFile(const std::string& folder, const std::tm& local)
{
    char name[32];
    // Two shots within the same second get the same name.
    std::snprintf(name, sizeof name, "/%d-%d-%d.jpg", local.tm_hour, local.tm_min, local.tm_sec);
    return folder + name;
}
