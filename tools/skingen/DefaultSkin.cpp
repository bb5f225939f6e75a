// The default skin: every picture of the resource folder that the lobby's windows load.
#include "DefaultSkin.h"

#include "BmpFile.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {
constexpr uint32_t kKey = 0xFF00FF;  // 0x00RRGGBB of the transparent colour

// The pixels cut off a window's corner: four, two, one and one in its first four rows.
constexpr int kCornerCut[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {3, 0}, {0, 3}};

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

class CSkinWriter {
public:
    explicit CSkinWriter(std::string folder) : m_folder(std::move(folder)) {}

    bool ok() const { return m_ok; }

    // The next colour of the set: never the key colour, never repeated within a run.
    uint32_t NextColor()
    {
        const uint32_t k = m_next++;
        const uint32_t r = 0x20 + (k % 7) * 0x20;
        const uint32_t g = 0x20 + ((k / 7) % 7) * 0x20;
        const uint32_t b = 0x30 + ((k / 49) % 6) * 0x20;
        return (r << 16) | (g << 8) | b;
    }

    // One plain piece, or a frame corner with its outer corner cut out in the key colour.
    void Piece(const std::string& name, int width, int height)
    {
        Bmp(name, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, NextColor()));
    }
    void CornerPiece(const std::string& name, int width, int height, Corner corner)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, NextColor());
        const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
        const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
        for (const auto& cut : kCornerCut) {
            const int x = right ? width - 1 - cut[0] : cut[0];
            const int y = bottom ? height - 1 - cut[1] : cut[1];
            pixels[static_cast<size_t>(y) * width + x] = kKey;
        }
        Bmp(name, width, height, pixels);
    }

    // A horizontal strip of cells, each one plain colour.
    void Strip(const std::string& name, int cellWidth, int cellHeight, int cells)
    {
        const int width = cellWidth * cells;
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * cellHeight);
        for (int c = 0; c < cells; ++c) {
            const uint32_t color = NextColor();
            for (int y = 0; y < cellHeight; ++y)
                for (int x = 0; x < cellWidth; ++x)
                    pixels[static_cast<size_t>(y) * width + c * cellWidth + x] = color;
        }
        Bmp(name, width, cellHeight, pixels);
    }

    // A strip of icons on the key colour: each icon a plain square with a key-coloured margin.
    void IconStrip(const std::string& name, int cellWidth, int cellHeight, int cells)
    {
        const int width = cellWidth * cells;
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * cellHeight, kKey);
        for (int c = 0; c < cells; ++c) {
            const uint32_t color = NextColor();
            for (int y = 2; y < cellHeight - 2; ++y)
                for (int x = 2; x < cellWidth - 2; ++x)
                    pixels[static_cast<size_t>(y) * width + c * cellWidth + x] = color;
        }
        Bmp(name, width, cellHeight, pixels);
    }

    // A PNG of side-by-side cells, each one colour at the given alpha (not premultiplied).
    void Png(const std::string& name, int cellWidth, int cellHeight, int cells, int alpha)
    {
        QImage image(cellWidth * cells, cellHeight, QImage::Format_ARGB32);
        for (int c = 0; c < cells; ++c) {
            QColor color(static_cast<QRgb>(NextColor()));
            color.setAlpha(alpha);
            for (int y = 0; y < cellHeight; ++y)
                for (int x = 0; x < cellWidth; ++x)
                    image.setPixel(c * cellWidth + x, y, color.rgba());
        }
        Save(name, image);
    }

    // The message box's background: a caption band over a lighter face inside a one-pixel
    // border, square corners (the box cuts its own). Pixel by pixel: no painter threads.
    void MessageBoxBackground(const std::string& name, int width, int height, int band)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                image.setPixel(x, y, border ? qRgb(0x1E, 0x5B, 0xA6)
                                     : y < band ? qRgb(0x2E, 0x7B, 0xD6)
                                                : qRgb(0xF4, 0xF8, 0xFF));
            }
        Save(name, image);
    }

private:
    std::string Prepare(const std::string& name)
    {
        std::filesystem::path path = std::filesystem::path(m_folder) / name;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        return path.string();
    }
    void Bmp(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels)
    {
        m_ok = WriteBmp24(Prepare(name), width, height, pixels) && m_ok;
    }
    void Save(const std::string& name, const QImage& image)
    {
        m_ok = image.save(QString::fromStdString(Prepare(name)), "PNG") && m_ok;
    }

    std::string m_folder;
    uint32_t m_next = 0;
    bool m_ok = true;
};

// The eight frame pieces of a skinned dialog; suffix ".bmp" for skin 0, "<n>.bmp" for skin n.
// The caption band is 30 pixels high; the bottom edge 8; the side edges 3 wide.
void WriteFrame(CSkinWriter& skin, const std::string& suffix)
{
    skin.CornerPiece("a1" + suffix, 12, 30, Corner::TopLeft);
    skin.Piece("a2" + suffix, 10, 30);
    skin.CornerPiece("a3" + suffix, 12, 30, Corner::TopRight);
    skin.Piece("b1" + suffix, 3, 10);
    skin.Piece("b3" + suffix, 3, 10);
    skin.CornerPiece("c1" + suffix, 12, 8, Corner::BottomLeft);
    skin.Piece("c2" + suffix, 10, 8);
    skin.CornerPiece("c3" + suffix, 12, 8, Corner::BottomRight);
}
}  // namespace

bool WriteDefaultSkin(const std::string& resourceFolder)
{
    CSkinWriter skin(resourceFolder);
    WriteFrame(skin, ".bmp");
    WriteFrame(skin, "1.bmp");
    // Four-state strips: normal, hovered, pressed, disabled.
    skin.Strip("sys-dcls.bmp", 20, 20, 4);
    // The message box: 334 + button width wide (OK centred at 167, the pair at 86 and 248),
    // buttons at y 153, so taller than 153 + button height; the caption band drags it.
    skin.MessageBoxBackground("MessageBox/MessageBox.png", 400, 190, 27);
    skin.Png("MessageBox/face.png", 48, 48, 3, 255);
    skin.Strip("MessageBox/cls.bmp", 18, 18, 4);
    skin.Strip("MessageBox/ok.bmp", 66, 26, 4);
    skin.Strip("MessageBox/cancel.bmp", 66, 26, 4);
    skin.Strip("MessageBox/charge.bmp", 66, 26, 4);
    // Lists and chat: the header tile, 17 x 16 player icons, 42 x 16 chat kinds.
    skin.Piece("room_b1.bmp", 8, 24);
    skin.IconStrip("playerlist.bmp", 17, 16, 10);
    skin.IconStrip("msg.bmp", 42, 16, 17);
    // Tab strips: two 12-pixel tab images (selected first) on the key colour; the close box.
    skin.IconStrip("pagetab.bmp", 12, 28, 2);
    skin.IconStrip("pagetab1.bmp", 12, 28, 2);
    skin.Piece("close.bmp", 12, 12);
    skin.Png("pagetabbtn.png", 12, 12, 4, 255);
    // Identity badges and the match progress bar (cap at (4, 3), bar at (13, 3), 200 wide).
    skin.Png("Identity/vip.png", 16, 16, 1, 255);
    skin.Png("Identity/novip.png", 16, 16, 1, 160);
    skin.Png("Match/progress_bk.png", 217, 20, 1, 255);
    skin.Png("Match/progress_barhead.png", 9, 14, 1, 255);
    skin.Png("Match/progress_bar.png", 200, 14, 1, 255);
    return skin.ok();
}
