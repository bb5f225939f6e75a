// The default skin: every picture of the resource folder that the lobby's windows load.
#include "DefaultSkin.h"

#include "AccountDialogSkin.h"
#include "ServiceDialogSkin.h"
#include "platform/art/BmpFile.h"
#include "CardSkin.h"
#include "GameListSkin.h"
#include "platform/art/HallIcons.h"
#include "MainWindowSkin.h"
#include "platform/art/RoomSkin.h"
#include "RoomWindowSkin.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace {
constexpr QRgb kKey = 0xFFFF00FF;  // the transparent colour of the bitmaps

// The palette: a blue frame over the light blue content of the dialogs.
struct Palette {
    QRgb border, bandTop, bandBottom, highlight, edge, edgeInner;
};
constexpr Palette kBlue = {0xFF1E5BA6, 0xFF3C8DE0, 0xFF2469BE, 0xFF7CB8F2, 0xFF2E7BD6, 0xFF5A9AE0};
constexpr Palette kTeal = {0xFF17665F, 0xFF35ADA3, 0xFF1F7F78, 0xFF7AD3CB, 0xFF26918A, 0xFF55BDB4};
constexpr QRgb kBoxFace = 0xFFF4F8FF;  // the message box's face behind its buttons
constexpr QRgb kBoxBand = 0xFF2E7BD6;  // the message box's caption band

// The pixels cut off a window's corner: four, two, one and one in its first four rows.
constexpr int kCornerCut[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {3, 0}, {0, 3}};

enum Side { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

QColor Mix(QRgb a, QRgb b, double t)
{
    auto m = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(m(qRed(a), qRed(b)), m(qGreen(a), qGreen(b)), m(qBlue(a), qBlue(b)));
}

// Texts need Qt's font database, which only a GUI application object has; without one (a
// program of plain Qt Core) the pictures are drawn without their texts.
bool g_canDrawText = false;

QFont CaptionFont(int pixels, bool bold, bool smooth = true)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    if (!smooth)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QString Text(const char8_t* utf8)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// Writes pictures into the folder; remembers whether every file was written.
class CSkinWriter {
public:
    explicit CSkinWriter(std::string folder) : m_folder(std::move(folder)) {}

    bool ok() const { return m_ok; }

    // A 24-bit BMP of the image (alpha dropped: transparent pixels must be the key colour).
    void Bmp(const std::string& name, const QImage& image)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(image.width()) * image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                pixels[static_cast<size_t>(y) * image.width() + x] = image.pixel(x, y) & 0xFFFFFF;
        m_ok = WriteBmp24(Prepare(name), image.width(), image.height(), pixels) && m_ok;
    }
    void Png(const std::string& name, const QImage& image)
    {
        m_ok = image.save(QString::fromStdString(Prepare(name)), "PNG") && m_ok;
    }

private:
    std::string Prepare(const std::string& name)
    {
        std::filesystem::path path = std::filesystem::path(m_folder) / name;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        return path.string();
    }

    std::string m_folder;
    bool m_ok = true;
};

QImage NewImage(int width, int height, QRgb fill)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// Rows of a vertical gradient, the same in every column (pieces that tile sideways).
void FillRows(QImage& image, const std::function<QRgb(int y)>& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colour(y));
}

// The caption band: a highlight under the outer border, a gradient, a dark line at its foot.
QRgb BandRow(const Palette& p, int y, int height)
{
    if (y == 0 || y == height - 1)
        return p.border;
    if (y == 1)
        return p.highlight;
    return Mix(p.bandTop, p.bandBottom, (y - 2) / double(height - 4)).rgb();
}

// The side and bottom edges: outer border, edge colour, a lighter line next to the content.
QRgb EdgeColumn(const Palette& p, int distanceFromOutside)
{
    switch (distanceFromOutside) {
    case 0:
        return p.border;
    case 1:
        return p.edge;
    default:
        return p.edgeInner;
    }
}

// Cuts the rounded corner of a frame piece into the key colour, with the border along the cut.
void CutCorner(QImage& image, bool right, bool bottom, QRgb border)
{
    const int w = image.width(), h = image.height();
    auto at = [&](int x, int y) { return QPoint(right ? w - 1 - x : x, bottom ? h - 1 - y : y); };
    for (const auto& cut : kCornerCut)
        image.setPixel(at(cut[0], cut[1]), kKey);
    for (const QPoint& p : {at(4, 0), at(2, 1), at(3, 1), at(1, 2), at(1, 3), at(0, 4)})
        image.setPixel(p, border);
}

// The eight frame pieces; suffix ".bmp" for skin 0, "<n>.bmp" for skin n. Caption band 30 high,
// side edges 3 wide. The bottom edge is a status band like the caption band (30 high: the main
// window's page tabs and online time sit on it), or with a narrow band an 8-pixel edge.
void WriteFrame(CSkinWriter& skin, const std::string& suffix, const Palette& p, bool statusBand)
{
    constexpr int kBand = 30, kEdge = 8, kSide = 3;
    auto band = [&](int width) {
        QImage image = NewImage(width, kBand, 0);
        FillRows(image, [&](int y) { return BandRow(p, y, kBand); });
        return image;
    };
    auto edge = [&](int width, bool leftEdge, bool rightEdge) {
        QImage image = NewImage(width, kEdge, 0);
        for (int y = 0; y < kEdge; ++y)
            for (int x = 0; x < width; ++x) {
                int d = kEdge - 1 - y;
                if (leftEdge)
                    d = std::min(d, x);
                if (rightEdge)
                    d = std::min(d, width - 1 - x);
                image.setPixel(x, y,
                               d == 0               ? p.border
                                   : d == kEdge - 1 ? p.edgeInner
                                                    : Mix(p.edge, p.bandBottom, d / 8.0).rgb());
            }
        // The line next to the content continues the side edges' inner line.
        for (int x = 0; x < width; ++x)
            if ((!leftEdge || x >= kSide - 1) && (!rightEdge || x <= width - kSide))
                image.setPixel(x, 0, p.edgeInner);
        return image;
    };
    // A band corner: the outer border down its outside column, the corner rounded off.
    auto corner = [&](bool right, bool bottom) {
        QImage image = band(12);
        for (int y = 1; y < kBand - 1; ++y)
            image.setPixel(right ? 11 : 0, y, p.border);
        CutCorner(image, right, bottom, p.border);
        return image;
    };
    QImage c1, c2, c3;
    if (statusBand) {
        c1 = corner(false, true);
        c2 = band(10);
        c3 = corner(true, true);
    } else {
        c1 = edge(12, true, false);
        c2 = edge(10, false, false);
        c3 = edge(12, false, true);
        CutCorner(c1, false, true, p.border);
        CutCorner(c3, true, true, p.border);
    }
    auto side = [&](bool right) {
        QImage image = NewImage(kSide, 10, 0);
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < 10; ++y)
                image.setPixel(x, y, EdgeColumn(p, right ? kSide - 1 - x : x));
        return image;
    };
    skin.Bmp("a1" + suffix, corner(false, false));
    skin.Bmp("a2" + suffix, band(10));
    skin.Bmp("a3" + suffix, corner(true, false));
    skin.Bmp("b1" + suffix, side(false));
    skin.Bmp("b3" + suffix, side(true));
    skin.Bmp("c1" + suffix, c1);
    skin.Bmp("c2" + suffix, c2);
    skin.Bmp("c3" + suffix, c3);
}

// A cross of two diagonals, 2 pixels thick, without smoothing (exact pixels on any ground).
void Cross(QImage& image, int left, int top, int size, QRgb ink)
{
    for (int k = 0; k < size; ++k) {
        const int a = k, b = size - 1 - k;
        for (int t = 0; t < 2; ++t) {
            image.setPixel(left + std::min(a + t, size - 1), top + k, ink);
            image.setPixel(left + std::max(b - t, 0), top + k, ink);
        }
    }
}

// The states of a four-state strip: normal, under the mouse, pressed, disabled.
enum State { kNormal, kHover, kPressed, kDisabled };

// A close box over a caption band (rows taken from band), four 20 x 20 or 18 x 18 cells: the
// cross alone, then on a red face under the mouse and pressed, then faded.
QImage CloseStrip(int cell, const std::function<QRgb(int y)>& band, QRgb border)
{
    QImage image = NewImage(cell * 4, cell, 0);
    FillRows(image, band);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < 4; ++s) {
        const QRectF face(s * cell + 2.5, 2.5, cell - 5, cell - 5);
        if (s == kHover || s == kPressed) {
            painter.setPen(QColor(s == kHover ? 0xFFB02828 : 0xFF801818));
            painter.setBrush(QColor(s == kHover ? 0xFFE04848 : 0xFFB02A2A));
            painter.drawRoundedRect(face, 3, 3);
        }
    }
    painter.end();
    const int glyph = cell / 2 - 1;
    const QRgb inks[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFF0D0D0, 0xFF8FB0D8};
    for (int s = 0; s < 4; ++s)
        Cross(image, s * cell + (cell - glyph) / 2, (cell - glyph) / 2 + (s == kPressed ? 1 : 0), glyph, inks[s]);
    // The cell lies over the frame's top right corner: its outer border stays.
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < cell; ++i) {
            image.setPixel(s * cell + i, 0, border);
            image.setPixel(s * cell + cell - 1, i, border);
        }
    return image;
}

// A push button strip with its caption: four cells, rounded faces on the ground colour.
struct ButtonLook {
    QRgb top, bottom, frame, ink;
};
QImage ButtonStrip(int cellWidth, int cellHeight, const QString& caption, const ButtonLook (&looks)[4], QRgb ground)
{
    QImage image = NewImage(cellWidth * 4, cellHeight, ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(CaptionFont(13, true));
    for (int s = 0; s < 4; ++s) {
        const ButtonLook& look = looks[s];
        const QRectF face(s * cellWidth + 0.5, 0.5, cellWidth - 1, cellHeight - 1);
        QLinearGradient fill(0, 0, 0, cellHeight);
        fill.setColorAt(0, QColor(look.top));
        fill.setColorAt(1, QColor(look.bottom));
        painter.setPen(QColor(look.frame));
        painter.setBrush(fill);
        painter.drawRoundedRect(face, 4, 4);
        // A soft gloss over the upper half.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, s == kDisabled ? 30 : 55));
        painter.drawRoundedRect(QRectF(s * cellWidth + 2, 2, cellWidth - 4, cellHeight / 2 - 2), 3, 3);
        painter.setPen(QColor(look.ink));
        const int shift = s == kPressed ? 1 : 0;
        if (g_canDrawText)
            painter.drawText(QRect(s * cellWidth + shift, shift, cellWidth, cellHeight), Qt::AlignCenter, caption);
    }
    return image;
}

constexpr ButtonLook kBlueButton[4] = {{0xFF4FA0EA, 0xFF2A6FC4, 0xFF1E5BA6, 0xFFFFFFFF},
                                       {0xFF6CB8F7, 0xFF3A86D9, 0xFF2364B0, 0xFFFFFFFF},
                                       {0xFF2466B2, 0xFF1D5BA3, 0xFF17477F, 0xFFE4EEFA},
                                       {0xFFD3DAE2, 0xFFBCC5CF, 0xFFA7B1BC, 0xFFF4F6F8}};
constexpr ButtonLook kPlainButton[4] = {{0xFFFFFFFF, 0xFFE2EAF4, 0xFF8FAFD6, 0xFF1E5BA6},
                                        {0xFFFFFFFF, 0xFFEFF5FC, 0xFF5E92CF, 0xFF1E5BA6},
                                        {0xFFD9E4F2, 0xFFE8EFF8, 0xFF5E92CF, 0xFF17477F},
                                        {0xFFF1F3F5, 0xFFE4E7EA, 0xFFC2C8CF, 0xFFA9B0B8}};
constexpr ButtonLook kOrangeButton[4] = {{0xFFFFB950, 0xFFF08A1C, 0xFFC86C0E, 0xFFFFFFFF},
                                         {0xFFFFC96E, 0xFFF79A30, 0xFFC86C0E, 0xFFFFFFFF},
                                         {0xFFE0801A, 0xFFD27516, 0xFFA5560A, 0xFFFFEEDC},
                                         {0xFFE2D9CF, 0xFFCFC5BA, 0xFFB8AEA3, 0xFFF6F3F0}};

// The message box's background: a caption band with the box's title over a light face, a line
// above the buttons (at y separator, clear of the buttons below it).
QImage MessageBoxBackground(int width, int height, int band, int separator, const QString& title)
{
    QImage image = NewImage(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            QRgb c;
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                c = kBlue.border;
            else if (y == 1 && y < band)
                c = kBlue.highlight;
            else if (y < band - 1)
                c = kBoxBand;
            else if (y == band - 1)
                c = kBlue.bandBottom;
            else if (y == separator && x > 14 && x < width - 15)
                c = 0xFFD6E2F0;
            else
                c = y > separator ? kBoxFace
                                  : Mix(0xFFFFFFFF, kBoxFace, (y - band) / double(separator + 1 - band)).rgb();
            image.setPixel(x, y, c);
        }
    if (g_canDrawText) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(CaptionFont(12, true));
        painter.setPen(QColor(0xFF, 0xFF, 0xFF));
        painter.drawText(QRect(10, 1, width - 40, band - 2), Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    return image;
}

// The heading bar of the system settings dialog: a pale band with a line under it.
QImage OptionBar(int width, int height)
{
    QImage image = NewImage(width, height, 0);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    fill.setColorAt(1, QColor(0xE4, 0xEE, 0xFA));
    painter.fillRect(image.rect(), fill);
    painter.setPen(QColor(0xC2, 0xD5, 0xEC));
    painter.drawLine(0, height - 1, width - 1, height - 1);
    if (g_canDrawText) {
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(CaptionFont(13, true));
        painter.setPen(QColor(0x1E, 0x5B, 0xA6));
        painter.drawText(QRect(12, 0, width - 24, height), Qt::AlignLeft | Qt::AlignVCenter, Text(u8"账号安全"));
    }
    return image;
}

// Three round faces of 48 pixels: information (blue "i"), error (red cross), question (amber "?").
QImage MessageFaces()
{
    QImage image = NewImage(48 * 3, 48, 0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRgb colours[3][2] = {{0xFF6DB6FF, 0xFF1F6FD0}, {0xFFFF7B6E, 0xFFC8281E}, {0xFFFFD36A, 0xFFE39514}};
    for (int f = 0; f < 3; ++f) {
        const QPointF centre(f * 48 + 24, 24);
        QRadialGradient fill(centre - QPointF(6, 8), 30);
        fill.setColorAt(0, QColor(colours[f][0]));
        fill.setColorAt(1, QColor(colours[f][1]));
        painter.setPen(QPen(QColor(255, 255, 255, 230), 2));
        painter.setBrush(fill);
        painter.drawEllipse(centre, 21, 21);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 60));
        painter.drawEllipse(QRectF(f * 48 + 10, 7, 28, 16));
        painter.setBrush(Qt::white);
        if (f == 0) {
            painter.drawEllipse(QPointF(centre.x(), 14.5), 3.2, 3.2);
            painter.drawRoundedRect(QRectF(centre.x() - 3, 20, 6, 17), 2, 2);
        } else if (f == 1) {
            painter.setPen(QPen(Qt::white, 5.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(centre + QPointF(-8, -8), centre + QPointF(8, 8));
            painter.drawLine(centre + QPointF(8, -8), centre + QPointF(-8, 8));
        } else if (g_canDrawText) {
            painter.setPen(Qt::white);
            QFont font = CaptionFont(32, true);
            painter.setFont(font);
            painter.drawText(QRectF(f * 48, 1, 48, 48), Qt::AlignCenter, QStringLiteral("?"));
        }
    }
    return image;
}

// A strip of icons on the key colour, drawn without smoothing so no edge mixes with the key.
QImage IconStrip(int cellWidth, int cellHeight, int cells,
                 const std::function<void(QPainter&, int cell, const QRect&)>& draw)
{
    QImage image = NewImage(cellWidth * cells, cellHeight, kKey);
    QPainter painter(&image);
    for (int c = 0; c < cells; ++c)
        draw(painter, c, QRect(c * cellWidth, 0, cellWidth, cellHeight));
    return image;
}

// The player list's icons: states 0-5 as coloured dots, identities 6-9 as badges (V, star).
void PlayerIcon(QPainter& painter, int index, const QRect& cell)
{
    const QRgb dots[6] = {0xFF3DBE3D, 0xFFE8B400, 0xFF9AA3AD, 0xFF3C8DE0, 0xFFE04848, 0xFF9B59B6};
    painter.setPen(QColor(0xFF404850));
    if (index < 6) {
        painter.setBrush(QColor(dots[index]));
        painter.drawEllipse(QRect(cell.left() + 4, cell.top() + 4, 8, 8));
        return;
    }
    const QRgb badges[4] = {0xFFE8A317, 0xFFD0451B, 0xFF2E7BD6, 0xFFB0202A};
    painter.setBrush(QColor(badges[index - 6]));
    painter.drawRect(QRect(cell.left() + 2, cell.top() + 2, 12, 11));
    painter.setPen(Qt::white);
    if (index < 8) {  // members: a "V"
        const QPoint v[3] = {QPoint(cell.left() + 5, cell.top() + 5), QPoint(cell.left() + 8, cell.top() + 11),
                             QPoint(cell.left() + 11, cell.top() + 5)};
        painter.drawPolyline(v, 3);
        const QPoint w[3] = {QPoint(cell.left() + 6, cell.top() + 5), QPoint(cell.left() + 8, cell.top() + 10),
                             QPoint(cell.left() + 10, cell.top() + 5)};
        painter.drawPolyline(w, 3);
        return;
    }
    // Administrators: a star.
    painter.setBrush(Qt::white);
    const QPoint star[10] = {QPoint(8, 3), QPoint(9, 6),  QPoint(12, 6), QPoint(10, 8), QPoint(11, 11),
                             QPoint(8, 9), QPoint(5, 11), QPoint(6, 8),  QPoint(4, 6),  QPoint(7, 6)};
    QPolygon polygon;
    for (const QPoint& p : star)
        polygon << p + cell.topLeft();
    painter.drawPolygon(polygon);
}

// Two 12-pixel tab images (selected first): rounded tops on the key colour; caps 5 pixels, the
// middle two columns tile.
QImage TabPicture(int height, QRgb selectedTop, QRgb selectedBottom, QRgb otherTop, QRgb otherBottom, QRgb frame,
                  QRgb otherFrame)
{
    QImage image = NewImage(24, height, 0);
    for (int half = 0; half < 2; ++half) {
        const QRgb top = half ? otherTop : selectedTop, bottom = half ? otherBottom : selectedBottom;
        const QRgb edge = half ? otherFrame : frame;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool border = y == 0 || x == 0 || x == 11;
                image.setPixel(half * 12 + x, y,
                               border       ? edge
                                   : y == 1 ? 0xFFFFFFFF
                                            : Mix(top, bottom, y / double(height)).rgb());
            }
        for (const QPoint& p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(11, 0), QPoint(10, 0), QPoint(11, 1)})
            image.setPixel(half * 12 + p.x(), p.y(), kKey);
        for (const QPoint& p : {QPoint(2, 0), QPoint(1, 1), QPoint(0, 2), QPoint(9, 0), QPoint(10, 1), QPoint(11, 2)})
            image.setPixel(half * 12 + p.x(), p.y(), edge);
    }
    return image;
}

// The tab's close box: four 12-pixel states with alpha; the cross is opaque in every state.
QImage TabCloseBox()
{
    QImage image = NewImage(48, 12, 0x00000000);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFFE04848));
    painter.drawRoundedRect(QRectF(12, 0, 12, 12), 3, 3);
    painter.setBrush(QColor(0xFFA82222));
    painter.drawRoundedRect(QRectF(24, 0, 12, 12), 3, 3);
    painter.end();
    const QRgb inks[4] = {0xFF5B7391, 0xFFFFFFFF, 0xFFF4DADA, 0xFFB8C2CE};
    for (int s = 0; s < 4; ++s)
        Cross(image, s * 12 + 2, 2, 8, inks[s]);
    return image;
}

// A small round badge with a "V".
QImage Badge(QRgb light, QRgb dark, QRgb ink)
{
    QImage image = NewImage(16, 16, 0x00000000);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 16);
    fill.setColorAt(0, QColor(light));
    fill.setColorAt(1, QColor(dark));
    painter.setPen(QColor(dark).darker(130));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 4, 4);
    painter.setPen(QPen(QColor(ink), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF v[3] = {QPointF(4.2, 4.5), QPointF(8, 11.5), QPointF(11.8, 4.5)};
    painter.drawPolyline(v, 3);
    return image;
}

// The match progress bar: a sunken rounded track, the bar's rounded left cap and the bar itself,
// whose right-hand end is what shows as it grows.
QImage ProgressTrack()
{
    QImage image = NewImage(217, 20, 0x00000000);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 20);
    fill.setColorAt(0, QColor(0xFFD5DEE9));
    fill.setColorAt(1, QColor(0xFFF7FAFD));
    painter.setPen(QColor(0xFF8FA6C0));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 216, 19), 9, 9);
    return image;
}
QImage ProgressPiece(int width, bool leftEnd)
{
    QImage image = NewImage(width, 14, 0x00000000);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 14);
    fill.setColorAt(0, QColor(0xFF9BE27A));
    fill.setColorAt(0.5, QColor(0xFF5CC23C));
    fill.setColorAt(1, QColor(0xFF3A9A28));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    QPainterPath path;
    // The cap rounds only its left end, the bar only its right end; they meet square.
    if (leftEnd)
        path.addRoundedRect(QRectF(0, 0, width + 8, 14), 7, 7);
    else
        path.addRoundedRect(QRectF(-8, 0, width + 8, 14), 7, 7);
    painter.setClipRect(QRect(0, 0, width, 14));
    painter.drawPath(path);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawRect(QRectF(0, 2, width, 4));
    return image;
}

// The list header tile: light, with a line at its foot.
QImage HeaderTile()
{
    QImage image = NewImage(8, 24, 0);
    FillRows(image, [](int y) {
        if (y == 23)
            return QRgb(0xFFB8C8DC);
        if (y == 0)
            return QRgb(0xFFFFFFFF);
        return Mix(0xFFFDFEFF, 0xFFE1EAF5, y / 22.0).rgb();
    });
    return image;
}

bool DrawDefaultSkin(const std::string& resourceFolder)
{
    CSkinWriter skin(resourceFolder);
    const bool mainWindow = WriteMainWindowSkin(resourceFolder);
    const bool gameList = WriteGameListSkin(resourceFolder);
    const bool room = WriteRoomSkin(resourceFolder) && WriteRoomWindowSkin(resourceFolder);
    WriteFrame(skin, ".bmp", kBlue, true);
    WriteFrame(skin, "1.bmp", kTeal, false);
    // The dialogs' close box, over the top right of the caption band.
    skin.Bmp("sys-dcls.bmp",
             CloseStrip(
                 20, [](int y) { return BandRow(kBlue, y, 30); }, kBlue.border));
    // The message box: 334 + button width wide (OK centred at 167, the pair at 86 and 248),
    // buttons at y 153, so taller than 153 + button height; the caption band drags it.
    skin.Png("MessageBox/MessageBox.png",
             MessageBoxBackground(400, 190, 27, 144, Text(u8"系统提示")));  // the buttons at y 153
    skin.Png("MessageBox/face.png", MessageFaces());
    skin.Bmp("MessageBox/cls.bmp",
             CloseStrip(
                 18, [](int y) { return y == 1 ? kBlue.highlight : kBoxBand; }, kBlue.border));
    skin.Bmp("MessageBox/ok.bmp", ButtonStrip(66, 26, Text(u8"确定"), kBlueButton, kBoxFace));
    skin.Bmp("MessageBox/cancel.bmp", ButtonStrip(66, 26, Text(u8"取消"), kPlainButton, kBoxFace));
    skin.Bmp("MessageBox/charge.bmp", ButtonStrip(66, 26, Text(u8"充值"), kOrangeButton, kBoxFace));
    // Lists and chat: the header tile, 17 x 16 player icons, 42 x 16 chat kinds.
    skin.Bmp("room_b1.bmp", HeaderTile());
    skin.Bmp("playerlist.bmp", IconStrip(17, 16, 10, PlayerIcon));
    skin.Bmp("msg.bmp", ChatKindStrip());
    // Tab strips: two 12-pixel tab images (selected first) on the key colour; the close box.
    skin.Bmp("pagetab.bmp", TabPicture(28, 0xFFFFFFFF, 0xFFEAF3FD, 0xFFDCE8F6, 0xFFC2D5EC, 0xFF7FA9D8, 0xFF9DB9DA));
    skin.Bmp("pagetab1.bmp", TabPicture(28, 0xFFFFFFFF, 0xFFFFF4E2, 0xFFF1E6D2, 0xFFE2D2B6, 0xFFC9A46A, 0xFFCDB58E));
    QImage close = NewImage(12, 12, kKey);
    Cross(close, 2, 2, 8, 0xFF5B7391);
    skin.Bmp("close.bmp", close);
    skin.Png("pagetabbtn.png", TabCloseBox());
    // The small icons: level signs and page icons, the card's bean and charm signs.
    skin.Png("ico.png", SmallIconStrip());
    skin.Png("coin3.png", BeanIcon());
    skin.Png("charm.png", CharmIcon());
    // Identity badges and the match progress bar (cap at (4, 3), bar at (13, 3), 200 wide).
    skin.Png("Identity/vip.png", Badge(0xFFFFD25A, 0xFFE39A12, 0xFFFFFFFF));
    skin.Png("Identity/novip.png", Badge(0xFFE3E7EC, 0xFFB4BCC6, 0xFFFFFFFF));
    skin.Png("Match/progress_bk.png", ProgressTrack());
    skin.Png("Match/progress_barhead.png", ProgressPiece(9, true));
    skin.Png("Match/progress_bar.png", ProgressPiece(200, false));
    // The account dialogs: backgrounds with the fields' labels and their buttons.
    skin.Png("Register/reg01.png", RegisterBackground(g_canDrawText));
    skin.Bmp("Register/regbutton.bmp", ButtonStrip(120, 32, Text(u8"立即注册"), kOrangeButton, 0xFFE8F1FC));
    skin.Png("FrogetPassword/forgetpwd1.png", RecoveryBackground(1, g_canDrawText));
    skin.Png("FrogetPassword/forgetpwd2.png", RecoveryBackground(2, g_canDrawText));
    skin.Bmp("FrogetPassword/next.bmp", ButtonStrip(90, 28, Text(u8"下一步"), kBlueButton, 0xFFEDF4FD));
    skin.Bmp("FrogetPassword/confirm.bmp", ButtonStrip(90, 28, Text(u8"确定"), kBlueButton, 0xFFEDF4FD));
    skin.Bmp("PersonalCenter/confirmmodify.bmp", ButtonStrip(90, 28, Text(u8"确认修改"), kBlueButton, 0xFFFFFFFF));
    skin.Bmp("PersonalCenter/submit.bmp", ButtonStrip(90, 28, Text(u8"提交"), kBlueButton, 0xFFFFFFFF));
    skin.Bmp("PersonalCenter/ok.bmp", ButtonStrip(90, 28, Text(u8"确定"), kBlueButton, 0xFFFFFFFF));
    skin.Bmp("PersonalCenter/resetprotecte.bmp", ButtonStrip(90, 28, Text(u8"重置密保"), kBlueButton, 0xFFFFFFFF));
    // The bank, welfare and match pages.
    skin.Bmp("Bank/ok.bmp", ButtonStrip(90, 28, Text(u8"确定"), kBlueButton, 0xFFFFFFFF));
    skin.Bmp("Welfare/getwelfare.bmp", ButtonStrip(120, 32, Text(u8"领取欢乐豆"), kOrangeButton, 0xFFFFFFFF));
    skin.Png("Welfare/ban.png", WelfareBanner(g_canDrawText));
    skin.Png("Match/board.png", MatchBoard());
    skin.Png("Match/hand.png", MatchHand());
    skin.Bmp("Match/signup.bmp", ButtonStrip(100, 32, Text(u8"报名参赛"), kOrangeButton, 0xFFFFFFFF));
    skin.Bmp("Match/quitmatch.bmp", ButtonStrip(100, 32, Text(u8"退出比赛"), kBlueButton, 0xFFFFFFFF));
    skin.Png("Match/201.png", MatchIcon());  // the default game list's match: a trophy, no text
    // The room's find-player box (197 wide, its answer at y 109, OK at (60, 136)) and the system
    // settings dialog's lock and unlock buttons and its heading bar.
    skin.Png("FindPlayer/bkgnd.png", MessageBoxBackground(197, 170, 27, 131, Text(u8"查找玩家")));  // 查找 at y 136
    skin.Bmp("FindPlayer/cls.bmp",
             CloseStrip(
                 18, [](int y) { return y == 1 ? kBlue.highlight : kBoxBand; }, kBlue.border));
    skin.Png("FindPlayer/ok.png", ButtonStrip(77, 22, Text(u8"查找"), kBlueButton, kBoxFace));
    skin.Bmp("Option/lock.bmp", ButtonStrip(100, 28, Text(u8"锁定本机"), kBlueButton, 0xFFFFFFFF));
    skin.Bmp("Option/unlock.bmp", ButtonStrip(100, 28, Text(u8"解除锁定"), kOrangeButton, 0xFFFFFFFF));
    skin.Png("Option/bar.png", OptionBar(492, 26));
    // The flower exchange's arrow and the card dialog (its close box on the caption band).
    skin.Png("Room/exchange.png", ExchangeArrow());
    skin.Png("NoviceCard/bkgnd.png", NoviceCardFace());
    skin.Bmp("NoviceCard/ok.bmp", ButtonStrip(96, 28, Text(u8"确定充值"), kOrangeButton, 0xFFE8F1FC));
    skin.Bmp("NoviceCard/cls.bmp",
             CloseStrip(
                 20, [](int y) { return BandRow(kBlue, y, 27); }, kBlue.border));
    const bool card = WriteCardSkin(resourceFolder);
    return skin.ok() && mainWindow && gameList && room && card;
}

// The files of one drawing (path in the resource folder, bytes), kept for the life of the program:
// a test program writes the skin for nearly every test, and drawing and compressing it cost more
// processor time than most tests take. Without text (no GUI application) and with text.
using SkinFiles = std::vector<std::pair<std::filesystem::path, std::string>>;
std::mutex g_drawnLock;
std::optional<SkinFiles> g_drawn[2];

// Draws the skin into a private folder and reads it back.
bool DrawSkinFiles(SkinFiles* files)
{
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "hall-skin-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return false;
    bool ok = DrawDefaultSkin(folder + "/");
    std::error_code error;
    for (fs::recursive_directory_iterator item(folder, error), end; ok && !error && item != end;
         item.increment(error)) {
        if (!item->is_regular_file())
            continue;
        std::ifstream in(item->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        ok = static_cast<bool>(in);
        files->emplace_back(fs::relative(item->path(), folder), bytes.str());
    }
    ok = ok && !error;
    fs::remove_all(folder, error);
    return ok;
}
}  // namespace

bool WriteDefaultSkin(const std::string& resourceFolder)
{
    std::lock_guard lock(g_drawnLock);
    // Text is drawn with a GUI application: the program's own, or one made for the drawing (no
    // display needed) when there is none.
    const bool withText = !QCoreApplication::instance() || qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    std::optional<SkinFiles>& drawn = g_drawn[withText];
    if (!drawn) {
        std::unique_ptr<QGuiApplication> application;
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "skingen";
            static char* argv[] = {name, nullptr};
            application = std::make_unique<QGuiApplication>(argc, argv);
        }
        g_canDrawText = withText;
        SkinFiles files;
        if (!DrawSkinFiles(&files))
            return false;
        drawn = std::move(files);
    }
    bool ok = true;
    for (const auto& [name, bytes] : *drawn) {
        const std::filesystem::path path = std::filesystem::path(resourceFolder) / name;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        ok = static_cast<bool>(out) && ok;
    }
    return ok;
}
