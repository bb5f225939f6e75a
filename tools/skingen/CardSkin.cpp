// The player card's and the room props bar's pictures of the default skin, and the default avatars.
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

#include <cmath>
#include <functional>

namespace {

using Painter = std::function<void(QPainter&)>;

QImage Transparent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage Drawn(int width, int height, const Painter& draw)
{
    QImage image = Transparent(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

bool Save(const QImage& image, const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return image.save(file, "PNG");
}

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
    QImage strip = Transparent(width * 4, height);
    QPainter painter(&strip);
    painter.drawImage(0, 0, face);
    painter.drawImage(width, 0, face);
    painter.drawImage(width * 2 + 1, 1, face);
    painter.drawImage(width * 3, 0, Grey(face));
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRect(width, 0, width, height), QColor(255, 255, 255, 70));
    painter.fillRect(QRect(width * 2, 0, width, height), QColor(0, 0, 0, 40));
    return strip;
}

void Coin(QPainter& p, QPointF centre, double radius, QColor light, QColor dark)
{
    QRadialGradient fill(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(130), 1.2));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(light.lighter(115), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius * 0.62, radius * 0.62);
}

void Diamond(QPainter& p, QPointF centre, double size)
{
    const double w = size, h = size * 0.9;
    const QPolygonF gem{centre + QPointF(-w / 2, -h / 6), centre + QPointF(-w / 4, -h / 2),
                        centre + QPointF(w / 4, -h / 2),  centre + QPointF(w / 2, -h / 6),
                        centre + QPointF(0, h / 2)};
    QLinearGradient fill(centre - QPointF(0, h / 2), centre + QPointF(0, h / 2));
    fill.setColorAt(0, QColor(0xD8, 0xF6, 0xFF));
    fill.setColorAt(1, QColor(0x38, 0xA8, 0xE0));
    p.setPen(QPen(QColor(0x1C, 0x6E, 0xA8), 1.2));
    p.setBrush(fill);
    p.drawPolygon(gem);
    p.drawLine(centre + QPointF(-w / 2, -h / 6), centre + QPointF(w / 2, -h / 6));
}

struct Metal {
    QColor light, dark;
};
const Metal kCopper{QColor(0xF2, 0xB0, 0x7A), QColor(0xA8, 0x58, 0x22)};
const Metal kSilver{QColor(0xFA, 0xFC, 0xFF), QColor(0x8A, 0x94, 0xA2)};
const Metal kGold{QColor(0xFF, 0xF0, 0x9A), QColor(0xD0, 0x90, 0x10)};

// A small prop is one coin; a large one is a stack of three.
Painter CoinProp(const Metal& metal, bool large)
{
    return [metal, large](QPainter& p) {
        if (!large) {
            Coin(p, QPointF(17, 17), 9, metal.light, metal.dark);
            return;
        }
        Coin(p, QPointF(12, 21), 9, metal.light, metal.dark);
        Coin(p, QPointF(22, 21), 9, metal.light, metal.dark);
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
    p.setPen(QPen(QColor(0x8B, 0x5A, 0x2B), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 24), QPointF(31, 31));
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2.5));
    p.setBrush(QColor(200, 230, 255, 110));
    p.drawEllipse(QRectF(12, 10, 15, 15));
}

Painter Arrow(bool right)
{
    return [right](QPainter& p) {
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
        p.drawRoundedRect(QRectF(0.5, 0.5, 35, 35), 4, 4);
    });
}

void Sun(QPainter& p)
{
    p.setPen(QPen(QColor(0xF0, 0x8A, 0x10), 1.5));
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(8 + 5 * std::cos(a), 8 + 5 * std::sin(a)), QPointF(8 + 7.5 * std::cos(a), 8 + 7.5 * std::sin(a)));
    }
    p.setBrush(QColor(0xFF, 0xB8, 0x20));
    p.drawEllipse(QPointF(8, 8), 4, 4);
}

void Moon(QPainter& p)
{
    QPainterPath moon;
    moon.addEllipse(QPointF(8, 8), 6.5, 6.5);
    QPainterPath bite;
    bite.addEllipse(QPointF(11.5, 5.5), 5.5, 5.5);
    p.setPen(QPen(QColor(0xC8, 0x96, 0x10), 1));
    p.setBrush(QColor(0xFF, 0xD8, 0x40));
    p.drawPath(moon.subtracted(bite));
}

void Star(QPainter& p)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 3 : 7;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
    }
    p.setPen(QPen(QColor(0xC8, 0x8A, 0x10), 1));
    p.setBrush(QColor(0xFF, 0xD0, 0x30));
    p.drawPolygon(star);
}

void House(QPainter& p)
{
    p.setPen(QPen(QColor(0x1E, 0x5B, 0xA6), 1));
    p.setBrush(QColor(0x3C, 0x8D, 0xE0));
    p.drawPolygon(QPolygonF{QPointF(1.5, 8), QPointF(8, 1.5), QPointF(14.5, 8)});
    p.setBrush(QColor(0xF4, 0xF8, 0xFF));
    p.drawRect(QRectF(3.5, 8, 9, 6.5));
    p.setBrush(QColor(0xC8, 0x7A, 0x3A));
    p.drawRect(QRectF(6.5, 10, 3, 4.5));
}

QImage IconStrip()
{
    const Painter icons[] = {Sun, Moon, Star};
    QImage strip = Transparent(16 * 14, 16);
    QPainter p(&strip);
    for (int i = 0; i < 3; ++i)
        p.drawImage(16 * i, 0, Drawn(16, 16, icons[i]));
    p.drawImage(16 * 7, 0, Drawn(16, 16, House));
    return strip;
}

QImage Bean()
{
    return Drawn(16, 16, [](QPainter& p) {
        QRadialGradient fill(QPointF(6, 6), 10);
        fill.setColorAt(0, QColor(0xFF, 0xE2, 0x7A));
        fill.setColorAt(1, QColor(0xE0, 0x8A, 0x10));
        p.setPen(QPen(QColor(0xA8, 0x62, 0x08), 1));
        p.setBrush(fill);
        p.drawEllipse(QRectF(1.5, 3.5, 13, 10));
        p.setPen(QPen(QColor(0xA8, 0x62, 0x08), 1.2));
        p.drawArc(QRectF(5, 6, 6, 5), 200 * 16, 140 * 16);
    });
}

QImage Heart()
{
    return Drawn(16, 16, [](QPainter& p) {
        QPainterPath heart(QPointF(8, 14));
        heart.cubicTo(QPointF(1, 9), QPointF(0, 4), QPointF(4, 2.5));
        heart.cubicTo(QPointF(6, 2), QPointF(7.5, 3.5), QPointF(8, 5));
        heart.cubicTo(QPointF(8.5, 3.5), QPointF(10, 2), QPointF(12, 2.5));
        heart.cubicTo(QPointF(16, 4), QPointF(15, 9), QPointF(8, 14));
        p.setPen(QPen(QColor(0xB0, 0x10, 0x30), 1));
        p.setBrush(QColor(0xF0, 0x30, 0x50));
        p.drawPath(heart);
    });
}

// A head and shoulders on a coloured ground; the colours follow the number.
QImage Avatar(int number)
{
    static const QColor grounds[] = {QColor(0xCF, 0xE6, 0xF8), QColor(0xF8, 0xE0, 0xC8), QColor(0xD8, 0xF0, 0xD4),
                                     QColor(0xEC, 0xDC, 0xF6)};
    static const QColor shirts[] = {QColor(214, 76, 64),  QColor(58, 126, 204), QColor(236, 168, 52),
                                    QColor(60, 150, 170), QColor(150, 92, 190), QColor(232, 112, 150)};
    static const QColor hairs[] = {QColor(34, 26, 22), QColor(92, 58, 34), QColor(150, 96, 48)};
    static const QColor skins[] = {QColor(248, 214, 180), QColor(236, 196, 158), QColor(222, 176, 136)};
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(grounds[number % 4]);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shirts[number % 6]);
    p.drawEllipse(QRectF(10, 44, 44, 40));
    p.setBrush(skins[number % 3]);
    p.drawEllipse(QRectF(19, 14, 26, 30));
    p.setBrush(hairs[number % 3]);
    if (number % 2)  // long hair falls past the ears
        p.drawChord(QRectF(16, 9, 32, 44), 0, 180 * 16);
    else
        p.drawChord(QRectF(18, 10, 28, 20), 0, 180 * 16);
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QPointF(27, 30), 1.8, 1.8);
    p.drawEllipse(QPointF(37, 30), 1.8, 1.8);
    p.setPen(QPen(QColor(160, 70, 60), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(27, 32, 10, 6), 200 * 16, 140 * 16);
    return image;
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
        {"btn_cleanscore.png", CleanScore},         {"btn_findplayer.png", FindPlayer},
        {"btn_scopper.png", CoinProp(kCopper, false)}, {"btn_bcopper.png", CoinProp(kCopper, true)},
        {"btn_ssliver.png", CoinProp(kSilver, false)}, {"btn_bsliver.png", CoinProp(kSilver, true)},
        {"btn_sgold.png", CoinProp(kGold, false)},     {"btn_bgold.png", CoinProp(kGold, true)},
        {"btn_sdiamond.png", DiamondProp(false)},      {"btn_bdiamond.png", DiamondProp(true)},
    };
    bool ok = Save(Bean(), resourceFolder + "coin3.png");
    ok = Save(Heart(), resourceFolder + "charm.png") && ok;
    ok = Save(IconStrip(), resourceFolder + "ico.png") && ok;
    ok = Save(PropsBackground(), prop + "bkgnd.png") && ok;
    ok = Save(SlotFrame(), prop + "propframe.png") && ok;
    ok = Save(ButtonStates(11, 19, Arrow(false)), prop + "btn_left.png") && ok;
    ok = Save(ButtonStates(11, 19, Arrow(true)), prop + "btn_right.png") && ok;
    for (const Button& button : buttons)
        ok = Save(ButtonStates(34, 34, button.draw), prop + button.name) && ok;
    return ok;
}

bool WriteDefaultAvatars(const std::string& avatarFolder)
{
    bool ok = true;
    for (int number = 0; number < kDefaultAvatarCount; ++number)
        ok = Save(Avatar(number), avatarFolder + std::to_string(number) + ".png") && ok;
    return ok;
}
