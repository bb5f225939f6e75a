// The main window's pictures of the default skin: its top band, button strips, logo, advert, card,
// icon and cursors.
#include "MainWindowSkin.h"

#include "platform/art/BmpFile.h"
#include "CursorFile.h"
#include "platform/art/HallIcons.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr int kBandHeight = 104;  // the top band: logo, advert strip and both button bars

// A picture of 0x00RRGGBB pixels, drawn pixel by pixel; captions are blended in from a small image.
class CCanvas {
public:
    CCanvas(int width, int height, uint32_t fill)
        : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill)
    {}
    void Set(int x, int y, uint32_t color)
    {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            m_pixels[static_cast<size_t>(y) * m_width + x] = color;
    }
    void Fill(int x, int y, int w, int h, uint32_t color)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                Set(i, j, color);
    }
    void Frame(int x, int y, int w, int h, uint32_t color)
    {
        Fill(x, y, w, 1, color);
        Fill(x, y + h - 1, w, 1, color);
        Fill(x, y, 1, h, color);
        Fill(x + w - 1, y, 1, h, color);
    }
    // A vertical gradient from top to bottom colour over the rows y .. y + h - 1.
    void Gradient(int x, int y, int w, int h, uint32_t top, uint32_t bottom)
    {
        for (int j = 0; j < h; ++j) {
            const auto mix = [&](int shift) {
                const int a = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
                return static_cast<uint32_t>(a + (b - a) * j / std::max(1, h - 1)) << shift;
            };
            Fill(x, y + j, w, 1, mix(16) | mix(8) | mix(0));
        }
    }
    // Blends an image with alpha over the picture at (x, y).
    void Blend(int x, int y, const QImage& image)
    {
        for (int j = 0; j < image.height(); ++j)
            for (int i = 0; i < image.width(); ++i) {
                const QRgb over = image.pixel(i, j);
                const int a = qAlpha(over);
                if (a == 0 || x + i < 0 || y + j < 0 || x + i >= m_width || y + j >= m_height)
                    continue;
                const uint32_t under = m_pixels[static_cast<size_t>(y + j) * m_width + x + i];
                const auto mix = [&](int shift, int top) {
                    const int b = (under >> shift) & 0xFF;
                    return static_cast<uint32_t>(b + (top - b) * a / 255) << shift;
                };
                Set(x + i, y + j, mix(16, qRed(over)) | mix(8, qGreen(over)) | mix(0, qBlue(over)));
            }
    }
    bool WriteBmp(const std::string& path) const { return WriteBmp24(path, m_width, m_height, m_pixels); }
    // With alpha: the key colour becomes transparent.
    QImage ToImage() const
    {
        QImage image(m_width, m_height, QImage::Format_ARGB32);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const uint32_t p = m_pixels[static_cast<size_t>(y) * m_width + x];
                image.setPixel(x, y, p == kKey ? qRgba(0, 0, 0, 0) : (0xFF000000u | p));
            }
        return image;
    }

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};

using Sign = std::function<void(CCanvas&, int x, int y, int w, int h, uint32_t ink)>;

// A caption in the cell's ink, centred in a w x h image with alpha. Texts need Qt's font
// database, which only a GUI application object has: without one the image stays empty.
QImage CaptionImage(const QString& caption, int w, int h, uint32_t ink)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(0);
    if (caption.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xFF000000u | ink));
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, caption);
    return image;
}

// Four cells side by side (normal, hovered, pressed, disabled), each a framed face with a glyph;
// with a caption, the glyph takes the cell's upper part and the caption its foot.
bool WriteButtonStrip(const std::string& path, int w, int h, const Sign& glyph, const QString& caption = {})
{
    constexpr int kCaptionHeight = 15;
    const int glyphHeight = caption.isEmpty() ? h : h - kCaptionHeight;
    const uint32_t faces[4][2] = {
        {0x3C8DDE, 0x2366B8}, {0x5AA8F0, 0x3581D2}, {0x1E5A9E, 0x17477F}, {0x9AA6B4, 0x848F9C}};
    const uint32_t inks[4] = {0xFFFFFF, 0xFFFFFF, 0xE0ECFA, 0xD0D4DA};
    CCanvas canvas(w * 4, h, kKey);
    for (int c = 0; c < 4; ++c) {
        canvas.Gradient(c * w, 0, w, h, faces[c][0], faces[c][1]);
        canvas.Frame(c * w, 0, w, h, 0x164A86);
        glyph(canvas, c * w, 0, w, glyphHeight, inks[c]);
        if (!caption.isEmpty()) {
            const int shift = c == 2 ? 1 : 0;  // pressed: the caption moves with the face
            canvas.Blend(c * w + shift, glyphHeight - 2 + shift, CaptionImage(caption, w, kCaptionHeight, inks[c]));
        }
    }
    return canvas.WriteBmp(path);
}

void Cross(CCanvas& c, int x, int y, int w, int h, uint32_t ink)
{
    for (int i = 0; i < 8; ++i) {
        c.Fill(x + w / 2 - 4 + i, y + h / 2 - 4 + i, 2, 1, ink);
        c.Fill(x + w / 2 + 2 - i, y + h / 2 - 4 + i, 2, 1, ink);
    }
}
void Square(CCanvas& c, int x, int y, int w, int h, uint32_t ink)
{
    c.Frame(x + w / 2 - 5, y + h / 2 - 4, 10, 8, ink);
    c.Fill(x + w / 2 - 5, y + h / 2 - 3, 10, 1, ink);
}
void TwoSquares(CCanvas& c, int x, int y, int w, int h, uint32_t ink)
{
    c.Frame(x + w / 2 - 3, y + h / 2 - 5, 8, 6, ink);
    c.Frame(x + w / 2 - 6, y + h / 2 - 2, 8, 6, ink);
}
void Underline(CCanvas& c, int x, int y, int w, int h, uint32_t ink)
{
    c.Fill(x + w / 2 - 5, y + h / 2 + 2, 10, 2, ink);
}
void Lines(CCanvas& c, int x, int y, int w, int h, uint32_t ink)
{
    for (int i = 0; i < 3; ++i)
        c.Fill(x + w / 2 - 5, y + h / 2 - 4 + i * 3, 10, 2, ink);
}

// The function buttons: a white pictogram over the cell's upper part, its caption under it.
Sign Pictogram(Glyph glyph)
{
    return [glyph](CCanvas& c, int x, int y, int w, int h, uint32_t ink) {
        constexpr int kSize = 26;
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QRectF box((w - kSize) / 2.0, (h - kSize) / 2.0 + 1, kSize, kSize);
        DrawGlyphInk(painter, glyph, box.translated(0, 1), QColor(0, 0, 0, 90));  // a soft drop shadow
        DrawGlyphInk(painter, glyph, box, QColor(0xFF000000u | ink));
        painter.end();
        c.Blend(x, y, image.convertToFormat(QImage::Format_ARGB32));
    };
}

bool WriteTopBand(const std::string& folder)
{
    const auto band = [](int width) {
        CCanvas canvas(width, kBandHeight, 0);
        canvas.Gradient(0, 0, width, 30, 0x2E7BD6, 0x2469BE);
        canvas.Gradient(0, 30, width, kBandHeight - 30, 0x4A98E6, 0x8CC3F5);
        canvas.Fill(0, kBandHeight - 1, width, 1, 0x1E5BA6);
        return canvas;
    };
    CCanvas left = band(12), right = band(12);
    for (int i = 0; i < 4; ++i) {  // the outer corners, cut by the key colour
        left.Fill(0, i, 4 - i, 1, kKey);
        right.Fill(12 - (4 - i), i, 4 - i, 1, kKey);
    }
    return left.WriteBmp(folder + "l-a1.bmp") && band(10).WriteBmp(folder + "l-a2.bmp") &&
        right.WriteBmp(folder + "l-a3.bmp");
}

bool WritePictures(const std::string& folder)
{
    const auto save = [&](const QImage& image, const char* name) {
        return image.save(QString::fromStdString(folder + name), "PNG");
    };
    // The window icon (resource 128) is the logo.
    return save(LogoPicture(64), "logo.png") && save(LogoPicture(64), "icon128.png") &&
        save(AdvertPicture(), "ad.png") && save(CardBackground(), "plaerinfo.png");
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    if (bytes.empty())
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// The main window's three cursors: 7133 (sit) and 7134 (remove) animated, three 32 x 32 frames of
// a disc whose ring grows with the cursor's sign inside; 7135 the first such frame, still.
bool WriteCursors(const std::string& folder)
{
    constexpr int kFrame = 32;
    constexpr int kJiffies = 12;  // a frame every 200 ms
    const auto frames = [](uint32_t ring, const Sign& sign) {
        std::vector<QImage> images;
        for (int f = 0; f < 3; ++f) {
            CCanvas canvas(kFrame, kFrame, kKey);
            const int c = kFrame / 2, r = 9 + 2 * f;
            for (int j = -r; j <= r; ++j)
                for (int i = -r; i <= r; ++i)
                    if (i * i + j * j <= r * r)
                        canvas.Set(c + i, c + j, i * i + j * j >= (r - 2) * (r - 2) ? ring : 0xFFFFFF);
            sign(canvas, 0, 0, kFrame, kFrame, ring);
            images.push_back(canvas.ToImage());
        }
        return images;
    };
    const Sign arrowDown = [](CCanvas& c, int x, int y, int w, int h, uint32_t ink) {
        c.Fill(x + w / 2 - 1, y + h / 2 - 5, 3, 6, ink);
        for (int i = 0; i < 4; ++i)
            c.Fill(x + w / 2 - 3 + i, y + h / 2 + 1 + i, 7 - 2 * i, 1, ink);
    };
    const Sign dot = [](CCanvas& c, int x, int y, int w, int h, uint32_t ink) {
        c.Fill(x + w / 2 - 2, y + h / 2 - 2, 5, 5, ink);
    };
    const int hot = kFrame / 2;
    return WriteBytes(folder + "cursor7133.ani",
                      MakeAnimatedCursorFile(frames(0x2E9E4F, arrowDown), hot, hot, kJiffies)) &&
        WriteBytes(folder + "cursor7134.ani", MakeAnimatedCursorFile(frames(0xD0342C, Cross), hot, hot, kJiffies)) &&
        WriteBytes(folder + "cursor7135.cur", MakeCursorFile(frames(0x2469BE, dot).front(), hot, hot));
}

}  // namespace

bool WriteMainWindowSkin(const std::string& resourceFolder)
{
    std::error_code error;
    std::filesystem::create_directories(resourceFolder, error);
    bool ok = WriteTopBand(resourceFolder) && WritePictures(resourceFolder) && WriteCursors(resourceFolder);
    ok = WriteButtonStrip(resourceFolder + "sys-cls.bmp", 24, 20, Cross) && ok;
    ok = WriteButtonStrip(resourceFolder + "sys-big.bmp", 24, 20, Square) && ok;
    ok = WriteButtonStrip(resourceFolder + "sys-rsz.bmp", 24, 20, TwoSquares) && ok;
    ok = WriteButtonStrip(resourceFolder + "sys-sm.bmp", 24, 20, Underline) && ok;
    ok = WriteButtonStrip(resourceFolder + "sys-opt.bmp", 24, 20, Lines) && ok;
    const auto text = [](const char8_t* utf8) { return QString::fromUtf8(reinterpret_cast<const char*>(utf8)); };
    ok = WriteButtonStrip(resourceFolder + "fc-charge.bmp", 58, 46, Pictogram(Glyph::kCoin), text(u8"充值")) && ok;
    ok = WriteButtonStrip(resourceFolder + "fc-mall.bmp", 58, 46, Pictogram(Glyph::kBag), text(u8"商场")) && ok;
    ok = WriteButtonStrip(resourceFolder + "fc-bank.bmp", 58, 46, Pictogram(Glyph::kBank), text(u8"银行")) && ok;
    ok = WriteButtonStrip(resourceFolder + "fc-me.bmp", 58, 46, Pictogram(Glyph::kPerson), text(u8"个人中心")) && ok;
    return ok;
}
