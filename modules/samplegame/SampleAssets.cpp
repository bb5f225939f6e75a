// Writes the sample game's frame pieces, sounds and table pictures into its game folder at build time.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/art/BmpFile.h"
#include "platform/art/HallIcons.h"
#include "platform/art/RoomSkin.h"

namespace {

// The key colour for pixels that aren't part of a picture. The writers below that fill with it
// either overwrite the wanted pixels or leave the key in place, so no picture may use pure magenta
// as a real colour.
constexpr uint32_t kMagenta = 0x00FF00FF;
constexpr int kQuips = 6;  // as many as pun.ini lists

// Packs a colour as 0x00RRGGBB, the layout of every pixel buffer built here: Rgb(200, 170, 110)
// gives 0x00C8AA6E. Nothing is clamped or masked, so each part must lie in 0..255; a green of 256
// would carry into red.
uint32_t Rgb(int r, int g, int b)
{
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// A piece of the frame: a vertical gradient of the frame's wood colour. A corner piece (corner
// 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right) is rounded off with magenta pixels,
// which the frame cuts out of the window's shape.
bool WritePiece(const std::string& path, int width, int height, int corner = 0)
{
    // A corner piece has to be wider and taller than this radius, so that the arc's centre falls
    // inside it. The 12 x 10 piece for corner 4 has its centre at (3, 1).
    const int radius = 8;
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer steps from 60 in the top row to 100 in the bottom one, so the colour runs
            // from Rgb(100, 70, 30) to Rgb(140, 110, 30). The inner condition keeps a piece one
            // pixel high from dividing by zero.
            const int shade = 60 + 40 * y / (height > 1 ? height - 1 : 1);
            uint32_t colour = Rgb(shade + 40, shade + 10, 30);
            // The centre of the rounding circle, moved in from the piece's own outer corner. With
            // corner 0 these values are computed too, but the test below ignores them.
            const int cx = (corner == 1 || corner == 3) ? radius : width - 1 - radius;
            const int cy = (corner == 1 || corner == 2) ? radius : height - 1 - radius;
            const bool outsideX = (corner == 1 || corner == 3) ? x < cx : x > cx;
            const bool outsideY = (corner == 1 || corner == 2) ? y < cy : y > cy;
            // Only the quadrant between the arc's centre and the outer corner is cut. For corner 1
            // the centre is (8, 8): pixel (2, 2) has 36 + 36 = 72, more than 64, and turns
            // magenta, while (3, 3) has 50 and keeps the wood colour.
            if (corner && outsideX && outsideY && (x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius)
                colour = kMagenta;
            pixels[static_cast<size_t>(y * width + x)] = colour;
        }
    return WriteBmp24(path, width, height, pixels);
}

// A plain panel background: a dark field in a light rim.
bool WritePanel(const std::string& path, int width, int height, uint32_t field)
{
    // Every pixel starts as the field colour; the loop then overwrites only the rim, two pixels
    // deep on each side.
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), field);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
                pixels[static_cast<size_t>(y * width + x)] = Rgb(200, 170, 110);
    return WriteBmp24(path, width, height, pixels);
}

// A system button strip: four 18 x 18 frames (normal, hover, pressed, disabled) with a glyph.
bool WriteButton(const std::string& path, char glyph)
{
    const int size = 18;
    // The order is the frame order of the strip: normal, hover, pressed, disabled. The glyph keeps
    // one colour in all four, so only the face tells the states apart.
    const uint32_t faces[4] = {Rgb(120, 80, 40), Rgb(170, 120, 60), Rgb(90, 60, 30), Rgb(110, 110, 110)};
    std::vector<uint32_t> pixels(static_cast<size_t>(size * 4 * size));
    for (int frame = 0; frame < 4; ++frame)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Each glyph is a test on the pixel's place within its 18 x 18 frame, so it needs
                // no font or image. The shapes stay inside the one-pixel rim, and a character
                // without a branch leaves the face blank.
                bool ink = false;
                if (glyph == '_')
                    ink = y >= 12 && y <= 13 && x >= 4 && x <= 13;
                else if (glyph == 'o')
                    ink = x >= 4 && x <= 13 && y >= 4 && y <= 13 && (x <= 5 || x >= 12 || y <= 5 || y >= 12);
                else if (glyph == 'x')
                    ink = x >= 4 && x <= 13 && y >= 4 && y <= 13 && (std::abs(x - y) <= 1 || std::abs(x + y - 17) <= 1);
                else if (glyph == 'r')
                    ink = x >= 4 && x <= 11 && y >= 6 && y <= 13 && (x <= 5 || x >= 10 || y <= 7 || y >= 12);
                else if (glyph == 'c')  // a camera: body and lens
                    ink = (x >= 3 && x <= 14 && y >= 6 && y <= 13 && (x == 3 || x == 14 || y == 6 || y == 13)) ||
                        (x >= 6 && x <= 8 && y == 5) || ((x - 9) * (x - 9) + (y - 10) * (y - 10) <= 4);
                else if (glyph == 'g')  // a gear: a ring with four teeth
                    ink = std::abs((x - 9) * (x - 9) + (y - 9) * (y - 9) - 12) <= 5 ||
                        ((x == 8 || x == 9) && (y == 3 || y == 4 || y == 14 || y == 15)) ||
                        ((y == 8 || y == 9) && (x == 3 || x == 4 || x == 14 || x == 15));
                const bool rim = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                // The frames share rows of 72 pixels, so a frame is a horizontal offset: frame 2,
                // x 5, y 3 lands at 3 * 72 + 36 + 5 = 257. Ink wins over rim, and rim over face.
                pixels[static_cast<size_t>(y * size * 4 + frame * size + x)] = ink ? Rgb(250, 235, 200)
                    : rim                                                          ? Rgb(60, 40, 20)
                                                                                   : faces[frame];
            }
    return WriteBmp24(path, size * 4, size, pixels);
}

// A short mono 16-bit tone that fades out.
bool WriteTone(const std::string& path, double frequency, int milliseconds)
{
    // 120 ms give 22050 * 120 / 1000 = 2646 samples, or 5292 bytes at two bytes each. The product
    // is taken in 32 bits before the division, so lengths beyond 194783 ms would wrap around.
    const uint32_t rate = 22050, samples = rate * static_cast<uint32_t>(milliseconds) / 1000, bytes = samples * 2;
    std::ofstream file(path, std::ios::binary);
    // Both helpers write the number's bytes as they lie in memory. RIFF fields are little-endian,
    // so this relies on a little-endian build machine.
    auto put32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF", 4);
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the format chunk,
    // 8 of the data chunk's header, then the samples. For 5292 sample bytes that is 5328.
    put32(36 + bytes);
    file.write("WAVEfmt ", 8);
    // The format chunk, 16 bytes long: PCM, one channel, sample rate, bytes per second, bytes per
    // sample frame, bits per sample. Rate, channels and sample width are repeated across these
    // fields, so a change to one must be carried through the others and into the byte count above.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    file.write("data", 4);
    put32(bytes);
    for (uint32_t i = 0; i < samples; ++i) {
        // Falls in a straight line from 1 at the first sample to 1 / samples at the last, so the
        // tone ends near silence instead of with a click. With no samples the loop doesn't run,
        // and the division by zero never comes up.
        const double fade = 1.0 - static_cast<double>(i) / samples;
        // The peak of 8000 stays well inside the 16-bit range. The cast goes through int16_t first
        // because converting a negative double straight to an unsigned type is undefined.
        put16(static_cast<uint16_t>(static_cast<int16_t>(8000 * fade * std::sin(2 * M_PI * frequency * i / rate))));
    }
    // A file that couldn't be opened also ends here as false, since writes to a failed stream do
    // nothing.
    return static_cast<bool>(file);
}

// A 32 x 32 icon of one 32-bit picture: a cross on the frame's wood, the game's task icon.
bool WriteIcon(const std::string& path)
{
    const int size = 32;
    // The picture takes 32 * 32 * 4 = 4096 bytes. The mask has one bit per pixel, so 4 bytes a row
    // and 128 in all.
    const uint32_t xorBytes = size * size * 4, andBytes = size * 4;
    std::string data;
    auto put16 = [&](uint16_t v) { data.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [&](uint32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); };
    put16(0);  // the icon directory: one image
    put16(1);
    put16(1);
    // Width and height take one byte each in the directory entry, followed by a zero colour count,
    // as there is no palette, and a reserved zero.
    data += static_cast<char>(size);
    data += static_cast<char>(size);
    data += '\0';
    data += '\0';
    put16(1);
    put16(32);
    // The entry's last two fields are the image's length, 40 + 4096 + 128 = 4264, and its offset,
    // 22: the 6-byte directory plus this one 16-byte entry. Both have to follow any change to the
    // layout below.
    put32(40 + xorBytes + andBytes);
    put32(6 + 16);
    put32(40);  // the image's header: twice the height for the picture and its mask
    put32(size);
    put32(size * 2);
    put16(1);
    put16(32);
    // The six remaining header fields are zero except the second, the image size; a zero in the
    // first means uncompressed.
    for (int i = 0; i < 6; ++i)
        put32(i == 1 ? xorBytes + andBytes : 0);
    // Bitmap rows in an icon are stored from the bottom up, so y counts down.
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const bool cross = x >= 6 && x < 26 && y >= 6 && y < 26 &&
                (std::abs(x - y) <= 2 || std::abs(x + y - 31) <= 2);
            // The top byte is the alpha channel, which has to be set to full here because Rgb
            // leaves it zero, and that would make the pixel transparent.
            put32(0xFF000000u | (cross ? Rgb(230, 70, 60) : Rgb(150, 110, 50)));
        }
    // A mask of all zero bits hides no pixel, so the whole square is drawn.
    data.append(andBytes, '\0');
    std::ofstream file(path, std::ios::binary);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(file);
}

// The pixels of a picture as 0x00RRGGBB, row by row from the top.
std::vector<uint32_t> PixelsOf(const QImage& picture)
{
    // Converting first lets callers pass an image of any format; the result has no transparency.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(image.width() * image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
    return pixels;
}

// A button with a caption: four frames side by side (normal, hover, pressed, disabled), rounded
// on the colour of the panel it sits on.
bool WriteTextButton(const std::string& path, int width, int height, const char8_t* caption, uint32_t panel)
{
    QImage image(width * 4, height, QImage::Format_RGB32);
    // Shows through outside the rounded corners of each face, so it has to equal the colour of the
    // panel below the button.
    image.fill(QColor::fromRgb(panel));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    const QColor tops[4] = {QColor(196, 140, 64), QColor(226, 172, 92), QColor(150, 100, 44), QColor(150, 150, 150)};
    for (int frame = 0; frame < 4; ++frame) {
        // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps its
        // straight sides sharp under antialiasing and holds each face within its own frame.
        const QRectF face(frame * width + 0.5, 0.5, width - 1, height - 1);
        QLinearGradient fill(0, 0, 0, height);
        fill.setColorAt(0, tops[frame]);
        // darker(150) divides the brightness by 1.5, so every face shades towards a darker tone of
        // its own top colour.
        fill.setColorAt(1, tops[frame].darker(150));
        painter.setPen(QColor(70, 45, 20));
        painter.setBrush(fill);
        painter.drawRoundedRect(face, 4, 4);
        painter.setPen(frame == 3 ? QColor(210, 210, 210) : QColor(255, 246, 225));
        // The pressed frame's caption moves one pixel right and down, as if the button sank.
        const int shift = frame == 2 ? 1 : 0;
        // A u8 literal has type char8_t in C++20 and fromUtf8 takes char, hence the cast; the
        // bytes are UTF-8 either way.
        painter.drawText(QRect(frame * width + shift, shift, width, height), Qt::AlignCenter,
                         QString::fromUtf8(reinterpret_cast<const char*>(caption)));
    }
    // The painter must be done with the image before its pixels are read.
    painter.end();
    return WriteBmp24(path, image.width(), image.height(), PixelsOf(image));
}

// The skin of a scroll bar: a grid of square tiles, columns up, down, thumb and track of a
// vertical bar, the same of a horizontal one, then the corner; rows normal, hover, pressed.
bool WriteScrollSkin(const std::string& path, int tile)
{
    // Nine columns by three rows; a tile of 12 gives a picture of 108 x 36.
    QImage image(tile * 9, tile * 3, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor faces[3] = {QColor(120, 84, 44), QColor(160, 116, 62), QColor(92, 62, 32)};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 9; ++column) {
            const QRect cell(column * tile, row * tile, tile, tile);
            // Gives the same part for both bars: 0 and 1 the arrow tiles, 2 the thumb, 3 the
            // track. Column 5 is part 1 of the horizontal bar, its right arrow. Column 8 would
            // also come out as part 0, so the corner is tested by its own number.
            const int part = column % 4;
            if (column == 8 || part == 3) {  // the corner and the tracks
                painter.fillRect(cell, QColor(40, 30, 24));
                continue;
            }
            painter.fillRect(cell, QColor(40, 30, 24));
            painter.setPen(QColor(60, 40, 20));
            painter.setBrush(faces[row]);
            painter.drawRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), 3, 3);
            // The thumb is finished with its rounded face; only the two end tiles go on to get an
            // arrow.
            if (part == 2)
                continue;
            // An arrow: up or left for the first tile, down or right for the second.
            const bool vertical = column < 4;
            const bool back = part == 0;
            // Taken from a QRectF because the centre of an integer QRect is rounded to a whole
            // pixel, which would set the arrow off centre in an even tile.
            const QPointF c = QRectF(cell).center();
            const double r = tile / 4.0;
            // Two points form the base and the third is the tip. In a 12-pixel tile r is 3, so the
            // up arrow in the first tile has its base from (3, 7.5) to (9, 7.5) and its tip at (6,
            // 4.5).
            QPolygonF arrow;
            if (vertical)
                arrow << QPointF(c.x() - r, back ? c.y() + r / 2 : c.y() - r / 2)
                      << QPointF(c.x() + r, back ? c.y() + r / 2 : c.y() - r / 2)
                      << QPointF(c.x(), back ? c.y() - r / 2 : c.y() + r / 2);
            else
                arrow << QPointF(back ? c.x() + r / 2 : c.x() - r / 2, c.y() - r)
                      << QPointF(back ? c.x() + r / 2 : c.x() - r / 2, c.y() + r)
                      << QPointF(back ? c.x() - r / 2 : c.x() + r / 2, c.y());
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(250, 235, 200));
            painter.drawPolygon(arrow);
        }
    painter.end();
    return WriteBmp24(path, image.width(), image.height(), PixelsOf(image));
}

// The advert panel's picture: the game's name and its rule on a wooden board, beside a small
// finished game.
bool WriteAdvert(const std::string& path)
{
    const int width = 180, height = 120;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wood(0, 0, 0, height);
    wood.setColorAt(0, QColor(96, 62, 30));
    wood.setColorAt(1, QColor(43, 29, 16));
    painter.fillRect(image.rect(), wood);
    painter.setPen(QPen(QColor(200, 170, 110), 2));
    painter.setBrush(Qt::NoBrush);
    // A pen two pixels wide centred one pixel in covers exactly the outer two pixels of the
    // picture.
    painter.drawRect(QRectF(1, 1, width - 2, height - 2));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 211, 106));
    painter.drawText(QRect(0, 8, width, 30), Qt::AlignCenter,
                     QString::fromUtf8(reinterpret_cast<const char*>(u8"井字棋")));
    // A small board: X has the diagonal.
    const QRectF board(66, 44, 48, 48);
    painter.setPen(QPen(QColor(240, 225, 190), 1.5));
    for (int i = 1; i < 3; ++i) {
        painter.drawLine(QPointF(board.left() + i * 16, board.top()), QPointF(board.left() + i * 16, board.bottom()));
        painter.drawLine(QPointF(board.left(), board.top() + i * 16), QPointF(board.right(), board.top() + i * 16));
    }
    // Cells count row by row from the top left, 0 to 8. Cell 3 is column 0, row 1, so its centre
    // is (66 + 8, 44 + 16 + 8) = (74, 68).
    for (int cell : {0, 4, 8}) {
        const QPointF c(board.left() + (cell % 3) * 16 + 8, board.top() + (cell / 3) * 16 + 8);
        painter.setPen(QPen(QColor(235, 80, 60), 2));
        painter.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        painter.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
    }
    for (int cell : {1, 3}) {
        const QPointF c(board.left() + (cell % 3) * 16 + 8, board.top() + (cell / 3) * 16 + 8);
        painter.setPen(QPen(QColor(90, 170, 235), 2));
        painter.drawEllipse(c, 5, 5);
    }
    font.setPixelSize(12);
    font.setBold(false);
    // The painter keeps its own copy of the font, so the new size and weight take effect only when
    // set again.
    painter.setFont(font);
    painter.setPen(QColor(251, 233, 200));
    painter.drawText(QRect(0, 96, width, 18), Qt::AlignCenter,
                     QString::fromUtf8(reinterpret_cast<const char*>(u8"三子连成一线即胜")));
    painter.end();
    return WriteBmp24(path, width, height, PixelsOf(image));
}

// A prop picture: a disc of the colour with a light ring on magenta (left out when drawn).
bool WriteProp(const std::string& path, uint32_t colour)
{
    const int size = 40;
    std::vector<uint32_t> pixels(static_cast<size_t>(size * size), kMagenta);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = x - 20, dy = y - 20, d2 = dx * dx + dy * dy;
            // Compares squared distances, so no root is needed: up to 17 pixels from the centre
            // belongs to the disc, and from 15 to 17 is its light ring. Everything farther out
            // keeps the magenta fill.
            if (d2 <= 17 * 17)
                pixels[static_cast<size_t>(y * size + x)] = d2 >= 15 * 15 ? Rgb(250, 235, 200) : colour;
        }
    return WriteBmp24(path, size, size, pixels);
}

// The settings dialog's check box: two 14 x 14 pictures side by side, unticked and ticked.
bool WriteCheckBox(const std::string& path)
{
    const int size = 14;
    std::vector<uint32_t> pixels(static_cast<size_t>(size * 2 * size));
    for (int half = 0; half < 2; ++half)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool rim = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                // The tick is a filled 8 x 8 square in the middle of the right half, not a check
                // mark.
                const bool tick = half == 1 && x >= 3 && x <= 10 && y >= 3 && y <= 10;
                pixels[static_cast<size_t>(y * size * 2 + half * size + x)] = rim ? Rgb(200, 170, 110)
                    : tick                                                        ? Rgb(120, 200, 90)
                                                                                  : Rgb(40, 30, 25);
            }
    return WriteBmp24(path, size * 2, size, pixels);
}

// The player list's status icons: twelve 17 x 16 cells, each a dot of its status colour on
// magenta (icons 1 playing, 3 and 4 seated, 5 watching, 10 and 11 in a match).
bool WriteStatusIcons(const std::string& path)
{
    const int width = 17, height = 16, count = 12;
    // The position in this list is the icon's number. Zero means no icon and leaves the cell all
    // magenta, so black can't serve as a status colour.
    const uint32_t colours[count] = {
        Rgb(200, 200, 200), Rgb(240, 200, 40), 0, Rgb(90, 200, 90), Rgb(220, 80, 60), Rgb(160, 120, 230), 0, 0, 0, 0,
        Rgb(240, 200, 40),  Rgb(90, 200, 90)};
    std::vector<uint32_t> pixels(static_cast<size_t>(width * count * height), kMagenta);
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int dx = x - 8, dy = y - 8;
                // A dot of radius 4 around (8, 8) in its cell; icon 10's centre is therefore at x
                // 10 * 17 + 8 = 178 in the strip.
                if (colours[i] && dx * dx + dy * dy <= 16)
                    pixels[static_cast<size_t>(y * width * count + i * width + x)] = colours[i];
            }
    return WriteBmp24(path, width * count, height, pixels);
}

// The table as the lobby's rooms draw it: a wooden board with the game's three by three grid, seen
// a little from above; in game, with noughts and crosses on it.
bool WriteDesk(const std::string& path, bool inGame)
{
    const int width = 110, height = 84;
    // Unlike the bitmaps, this picture keeps an alpha channel and is saved as PNG, so the soft
    // shadow and the area around the table can blend with what lies behind. A new QImage holds
    // undefined pixels, hence the clearing fill.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath top;  // the top narrows a little towards the back
    top.moveTo(12, 4);
    top.lineTo(width - 12, 4);
    top.lineTo(width - 2, height - 16);
    top.lineTo(2, height - 16);
    top.closeSubpath();
    // Painted from the back forward: shadow, front edge, then the top. The edge starts one pixel
    // above the top's lower side, so the top covers the seam.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));  // the shadow on the floor
    p.drawEllipse(QRectF(6, height - 16, width - 12, 14));
    p.setBrush(QColor(96, 56, 26));
    p.drawRect(QRectF(2, height - 17, width - 4, 8));  // the front edge
    QLinearGradient wood(0, 0, 0, height);
    wood.setColorAt(0, QColor(196, 136, 74));
    wood.setColorAt(1, QColor(150, 94, 44));
    p.setPen(QPen(QColor(92, 54, 22), 1.4));
    p.setBrush(wood);
    p.drawPath(top);
    // Back left, back right, front right, front left. The polygon below needs them in this order
    // round the board, and the mapping takes its back edge from the first two and its front edge
    // from the last two.
    const QPointF corners[4] = {{24, 10}, {width - 24.0, 10}, {width - 14.0, height - 22.0}, {14, height - 22.0}};
    // Finds the point at u on the back and on the front edge, then goes v of the way between them.
    // Cell 0's centre, u = v = 1/6, lies between (34.3, 10) and (27.7, 62), at about (33.2, 18.7).
    // Lines and marks both go through this, so they keep to the slanted board together.
    const auto at = [&](double u, double v) {  // a point of the board: u across, v from back to front
        const QPointF back = corners[0] + (corners[1] - corners[0]) * u;
        const QPointF front = corners[3] + (corners[2] - corners[3]) * u;
        return back + (front - back) * v;
    };
    QPolygonF board;
    for (const QPointF& corner : corners)
        board << corner;
    p.setPen(QPen(QColor(120, 80, 40), 1));
    p.setBrush(QColor(238, 214, 164));
    p.drawPolygon(board);
    p.setPen(QPen(QColor(110, 70, 36), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Each third gives one line from back to front and one across, stopped a little short of the
    // board's edges.
    for (double line : {1.0 / 3, 2.0 / 3}) {
        p.drawLine(at(line, 0.06), at(line, 0.94));
        p.drawLine(at(0.04, line), at(0.96, line));
    }
    if (inGame) {
        const struct {
            int cell;
            bool cross;
        } marks[] = {{0, true}, {4, false}, {2, true}, {6, false}};
        for (const auto& mark : marks) {
            const QPointF centre = at((mark.cell % 3 + 0.5) / 3, (mark.cell / 3 + 0.5) / 3);
            if (mark.cross) {
                p.setPen(QPen(QColor(200, 50, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(centre + QPointF(-5, -4), centre + QPointF(5, 4));
                p.drawLine(centre + QPointF(5, -4), centre + QPointF(-5, 4));
            } else {
                p.setPen(QPen(QColor(40, 90, 190), 2.4));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(centre, 5.5, 4.5);
            }
        }
    }
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sampleassets <game folder>\n");
        return 2;
    }
    // Copied before the application object is built, because Qt takes argc and argv by reference
    // and may remove the options it recognises.
    const std::string folder = argv[1];
    // Captions need the font database, hence an application object (no display).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen during construction, so the environment variable has to be set before
    // this. A value already set by the caller is kept.
    QGuiApplication application(argc, argv);
    const struct {
        const char* name;
        int width;
        int height;
        int corner;
    } pieces[] = {{"a1", 12, 32, 1}, {"a2", 16, 32, 0}, {"a3", 12, 32, 2}, {"b1", 6, 16, 0},   {"b3", 6, 16, 0},
                  {"c1", 12, 10, 3}, {"c2", 16, 10, 0}, {"c3", 12, 10, 4}, {"bg_m", 32, 32, 0}};
    // Every writer is called on the left of the && and the earlier result stands on the right. The
    // order matters: with ok first, one failure would skip all the pictures after it.
    bool ok = true;
    for (const auto& piece : pieces)
        ok = WritePiece(folder + "/skin/" + piece.name + ".bmp", piece.width, piece.height, piece.corner) && ok;
    ok = WriteAdvert(folder + "/skin/advert.bmp") && ok;
    ok = WritePanel(folder + "/skin/players.bmp", 4, 160, Rgb(30, 40, 35)) && ok;  // the list fills the rest
    ok = WriteStatusIcons(folder + "/skin/playerlist.bmp") && ok;
    ok = WritePanel(folder + "/skin/chat.bmp", 180, 400, Rgb(25, 30, 40)) && ok;
    ok = WritePanel(folder + "/skin/box.bmp", 400, 130, Rgb(235, 220, 190)) && ok;
    ok = WritePanel(folder + "/skin/props.bmp", 180, 56, Rgb(45, 35, 30)) && ok;
    ok = WritePanel(folder + "/skin/set.bmp", 220, 180, Rgb(50, 40, 32)) && ok;
    ok = WritePanel(folder + "/skin/result.bmp", 400, 270, Rgb(240, 225, 195)) && ok;
    ok = WriteCheckBox(folder + "/skin/check.bmp") && ok;
    // Does nothing if the folder is already there, so the tool can run again over its own output.
    // A failure throws instead of clearing ok.
    std::filesystem::create_directories(folder + "/skin/props");
    ok = WriteProp(folder + "/skin/props/hint.bmp", Rgb(220, 170, 40)) && ok;
    ok = WriteProp(folder + "/skin/props/undo.bmp", Rgb(70, 130, 210)) && ok;
    ok = WriteProp(folder + "/skin/props/shield.bmp", Rgb(90, 170, 80)) && ok;
    // A name and the glyph drawn on it. The pairs max and ok, and close and cancel, share a glyph
    // and so come out as identical pictures under two names.
    const struct {
        const char* name;
        char glyph;
    } buttons[] = {{"shot", 'c'},  {"settings", 'g'}, {"min", '_'}, {"max", 'o'},
                   {"close", 'x'}, {"restore", 'r'},  {"ok", 'o'},  {"cancel", 'x'}};
    for (const auto& button : buttons)
        ok = WriteButton(folder + "/skin/" + button.name + ".bmp", button.glyph) && ok;
    // The last column is the colour behind the button. It repeats the field of box.bmp for the box
    // buttons and of chat.bmp for the chat buttons, so a new panel colour above has to be changed
    // here as well.
    const struct {
        const char* name;
        int width;
        int height;
        const char8_t* caption;
        uint32_t panel;
    } captioned[] = {{"box_ok", 64, 24, u8"确定", Rgb(235, 220, 190)},
                     {"box_cancel", 64, 24, u8"取消", Rgb(235, 220, 190)},
                     {"chat_quip", 52, 20, u8"俏皮话", Rgb(25, 30, 40)},
                     {"chat_say", 52, 20, u8"聊天", Rgb(25, 30, 40)},
                     {"input_send", 44, 20, u8"发送", Rgb(52, 44, 36)}};
    for (const auto& button : captioned)
        ok = WriteTextButton(folder + "/skin/" + button.name + ".bmp", button.width, button.height, button.caption,
                             button.panel) &&
            ok;
    ok = WriteScrollSkin(folder + "/skin/scroll.bmp", 12) && ok;
    ok = WriteIcon(folder + "/skin/icon.ico") && ok;
    ok = WriteDesk(folder + "/desk.png", false) && ok;
    ok = WriteDesk(folder + "/desk_ingame.png", true) && ok;
    ok = RoomChairStrip(60, 90).save(QString::fromStdString(folder + "/chair.png"), "PNG") && ok;
    ok = SampleGameIcon().save(QString::fromStdString(folder + "/Sample.png"), "PNG") && ok;  // the lobby's tab icon
    // Opening a file for writing creates no folders, so the sound folder must exist by now, or
    // this tone fails and the exit code is 1.
    ok = WriteTone(folder + "/sound/move.wav", 660, 120) && ok;
    ok = WriteTone(folder + "/sound/end.wav", 440, 400) && ok;
    // The quips' voices (pun.ini): sound/pun<sex>/<n>.wav, lower for sex 1.
    for (int sex = 0; sex < 2; ++sex) {
        const std::string voices = folder + "/sound/pun" + std::to_string(sex);
        std::filesystem::create_directories(voices);
        // Each quip gets its own pitch, 40 Hz above the one before: 370 to 570 Hz for sex 1 and
        // 560 to 760 Hz for sex 0. File numbers start at 1.
        for (int n = 1; n <= kQuips; ++n)
            ok = WriteTone(voices + "/" + std::to_string(n) + ".wav", (sex ? 330 : 520) + 40 * n, 250) && ok;
    }
    // A build step can tell the outcomes apart: 0 for all written, 1 for at least one failed
    // write, 2 for wrong arguments.
    return ok ? 0 : 1;
}
