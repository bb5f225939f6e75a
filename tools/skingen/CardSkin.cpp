// The room props bar's pictures of the default skin.
#include "CardSkin.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>

#include "platform/art/Shapes.h"

#include <functional>

namespace {

// Draws the props bar's pictures and saves them as PNG files. A button's picture is a function
// that paints on a given painter; CoinProp, DiamondProp and Arrow return such functions with their
// choices built in. ButtonStates runs one of them once and makes the four-cell strip from the
// result, so the states cannot drift apart in shape. WriteCardSkin pairs the functions with file
// names and passes each strip to Save, which creates the folder first because QImage::save does
// not.
bool Save(const QImage& image, const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return image.save(file, "PNG");
}

// Moves each pixel's grey halfway to white and halves its alpha: black becomes 127, white stays
// 255, and an opaque pixel ends at alpha 127.
QImage Grey(const QImage& image)
{
    QImage grey = image;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = grey.pixel(x, y);
            const int g = (qGray(p) + 255) / 2;
            grey.setPixel(x, y, qRgba(g, g, g, qAlpha(p) / 2));
        }
    return grey;
}

// A button's four cells side by side: normal, under the mouse (lighter), pressed (one pixel
// down and right, darker) and disabled (grey, faint).
QImage ButtonStates(int width, int height, const Painter& draw)
{
    const QImage face = Drawn(width, height, draw);
    QImage strip = ClearImage(width * 4, height);
    QPainter painter(&strip);
    painter.drawImage(0, 0, face);
    painter.drawImage(width, 0, face);
    // The shift pushes the face's last row off the strip and its last column into the disabled
    // cell: at width 34, column 33 lands on 68 + 1 + 33 = 102, where that cell begins. Drawings
    // should leave both clear.
    painter.drawImage(width * 2 + 1, 1, face);
    painter.drawImage(width * 3, 0, Grey(face));
    // With SourceAtop the tints below colour only what is already painted and keep its alpha, so
    // the transparent ground around a button stays transparent. The faces must therefore be in
    // place first.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRect(width, 0, width, height), QColor(255, 255, 255, 70));
    painter.fillRect(QRect(width * 2, 0, width, height), QColor(0, 0, 0, 40));
    return strip;
}

void Coin(QPainter& p, QPointF centre, double radius, QColor light, QColor dark)
{
    // The gradient's centre is shifted up and left by a third of the radius, so the coin looks lit
    // from there.
    QRadialGradient fill(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(130), 1.2));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(light.lighter(115), 1));
    // Without this the inner ring would be filled with the gradient again instead of being a mere
    // line.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius * 0.62, radius * 0.62);
}

void Diamond(QPainter& p, QPointF centre, double size)
{
    const double w = size, h = size * 0.9;
    // Clockwise from the left corner: the flat top is half as wide as the stone, and the lower
    // point is at h / 2. For size 18 the stone is 18 wide and 16.2 high.
    const QPolygonF gem{centre + QPointF(-w / 2, -h / 6), centre + QPointF(-w / 4, -h / 2),
                        centre + QPointF(w / 4, -h / 2), centre + QPointF(w / 2, -h / 6), centre + QPointF(0, h / 2)};
    QLinearGradient fill(centre - QPointF(0, h / 2), centre + QPointF(0, h / 2));
    fill.setColorAt(0, QColor(0xD8, 0xF6, 0xFF));
    fill.setColorAt(1, QColor(0x38, 0xA8, 0xE0));
    p.setPen(QPen(QColor(0x1C, 0x6E, 0xA8), 1.2));
    p.setBrush(fill);
    p.drawPolygon(gem);
    p.drawLine(centre + QPointF(-w / 2, -h / 6), centre + QPointF(w / 2, -h / 6));
}

// The light tone is the middle of a coin and the dark one its edge; Coin derives the outline and
// the inner ring from them.
struct Metal {
    QColor light, dark;
};
const Metal kCopper{QColor(0xF2, 0xB0, 0x7A), QColor(0xA8, 0x58, 0x22)};
const Metal kSilver{QColor(0xFA, 0xFC, 0xFF), QColor(0x8A, 0x94, 0xA2)};
const Metal kGold{QColor(0xFF, 0xF0, 0x9A), QColor(0xD0, 0x90, 0x10)};

// A small prop is one coin; a large one is a stack of three.
Painter CoinProp(const Metal& metal, bool large)
{
    // Captured by value, since the function runs after CoinProp has returned and its parameters
    // are gone.
    return [metal, large](QPainter& p) {
        if (!large) {
            Coin(p, QPointF(17, 17), 9, metal.light, metal.dark);
            return;
        }
        Coin(p, QPointF(12, 21), 9, metal.light, metal.dark);
        Coin(p, QPointF(22, 21), 9, metal.light, metal.dark);
        // The upper coin comes last and is slightly larger, so it overlaps the two below it.
        Coin(p, QPointF(17, 12), 10, metal.light, metal.dark);
    };
}

Painter DiamondProp(bool large)
{
    return [large](QPainter& p) {
        if (!large) {
            Diamond(p, QPointF(17, 17), 18);
            return;
        }
        Diamond(p, QPointF(11, 21), 14);
        Diamond(p, QPointF(23, 21), 14);
        Diamond(p, QPointF(17, 13), 18);
    };
}

// An eraser over a zero: the score wiped.
void CleanScore(QPainter& p)
{
    p.setPen(QPen(QColor(0xC0, 0x39, 0x2B), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(6, 5, 14, 22));
    // The eraser is drawn around the origin, then placed and tilted by the painter. The transform
    // stays in force, so anything meant to be upright has to be drawn before this line.
    p.translate(22, 20);
    p.rotate(-35);
    p.setPen(QPen(QColor(0x6A, 0x4A, 0x5A), 1));
    p.setBrush(QColor(0xF6, 0x9C, 0xB4));
    p.drawRoundedRect(QRectF(-9, -5, 11, 10), 2, 2);
    p.setBrush(QColor(0x4C, 0x8E, 0xD8));
    p.drawRoundedRect(QRectF(2, -5, 7, 10), 2, 2);
}

// A magnifier over a head.
void FindPlayer(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5A, 0x7F, 0xB0));
    p.drawEllipse(QRectF(9, 7, 10, 10));
    p.drawChord(QRectF(5, 17, 18, 16), 0, 180 * 16);
    // The handle comes before the lens, so the rim lies over its inner end.
    p.setPen(QPen(QColor(0x8B, 0x5A, 0x2B), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 24), QPointF(31, 31));
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2.5));
    // The glass is translucent, which lets the head show through it.
    p.setBrush(QColor(200, 230, 255, 110));
    p.drawEllipse(QRectF(12, 10, 15, 15));
}

Painter Arrow(bool right)
{
    return [right](QPainter& p) {
        // The two triangles mirror each other within the 11-pixel cell: 8.5 and 2.5 add up to 11.
        const QPolygonF left{QPointF(8.5, 4), QPointF(2.5, 9.5), QPointF(8.5, 15)};
        const QPolygonF rightward{QPointF(2.5, 4), QPointF(8.5, 9.5), QPointF(2.5, 15)};
        p.setPen(QPen(QColor(0x1E, 0x5B, 0xA6), 1));
        p.setBrush(QColor(0x3C, 0x8D, 0xE0));
        p.drawPolygon(right ? rightward : left);
    };
}

QImage PropsBackground()
{
    QImage image(275, 86, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 0, 86);
    fill.setColorAt(0, QColor(0xF5, 0xF9, 0xFE));
    fill.setColorAt(1, QColor(0xDC, 0xEA, 0xF8));
    // The opaque fill covers the whole image, which has undefined pixels until then.
    p.fillRect(image.rect(), fill);
    p.setPen(QColor(0xB8, 0xCE, 0xE8));
    p.drawLine(0, 43, 274, 43);
    return image;
}

QImage SlotFrame()
{
    return Drawn(36, 36, [](QPainter& p) {
        p.setPen(QColor(0x9D, 0xB9, 0xDA));
        p.setBrush(QColor(255, 255, 255, 190));
        // The half-pixel inset puts the one-pixel outline on whole pixels, so its straight sides
        // stay sharp.
        p.drawRoundedRect(QRectF(0.5, 0.5, 35, 35), 4, 4);
    });
}

}  // namespace

bool WriteCardSkin(const std::string& resourceFolder)
{
    const std::string prop = resourceFolder + "Prop/";
    struct Button {
        const char* name;
        Painter draw;
    };
    const Button buttons[] = {
        {"btn_cleanscore.png", CleanScore},
        {"btn_findplayer.png", FindPlayer},
        {"btn_scopper.png", CoinProp(kCopper, false)},
        {"btn_bcopper.png", CoinProp(kCopper, true)},
        {"btn_ssliver.png", CoinProp(kSilver, false)},
        {"btn_bsliver.png", CoinProp(kSilver, true)},
        {"btn_sgold.png", CoinProp(kGold, false)},
        {"btn_bgold.png", CoinProp(kGold, true)},
        {"btn_sdiamond.png", DiamondProp(false)},
        {"btn_bdiamond.png", DiamondProp(true)},
    };
    // From here each Save is called before the old result is combined, so one failure does not
    // stop the others.
    bool ok = Save(PropsBackground(), prop + "bkgnd.png");
    ok = Save(SlotFrame(), prop + "propframe.png") && ok;
    ok = Save(ButtonStates(11, 19, Arrow(false)), prop + "btn_left.png") && ok;
    ok = Save(ButtonStates(11, 19, Arrow(true)), prop + "btn_right.png") && ok;
    for (const Button& button : buttons)
        ok = Save(ButtonStates(34, 34, button.draw), prop + button.name) && ok;
    return ok;
}
