// The hall's small pictures: logo, advert, card, the 16-pixel icon strip, chat kinds and pictograms.
#include "HallIcons.h"
#include "Shapes.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRectF>
#include <QString>

#include <cmath>
#include <functional>

namespace {

// Draws the hall's small pictures with QPainter. Every glyph is laid out in a 16 x 16 box;
// DrawGlyph and DrawGlyphInk both go through PaintGlyph, which scales that box to the wanted
// rectangle and has CGlyphPainter build the glyph from filled shapes and details. The picture
// functions combine glyphs, paths, gradients and text on a QImage. For the chat kinds, OnKey then
// turns the transparent drawing into opaque pixels, with a key colour where nothing was drawn.
constexpr QRgb kKey = 0xFFFF00FF;
constexpr QRgb kChatGround = 0xFFF9F4F4;  // the chat view's background

// Reads the bytes of a u8 literal as char. No length is passed, so the text must end with a null.
QString Text(const char8_t* utf8)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// Qt needs a QGuiApplication for fonts. With no application, or only a QCoreApplication, the cast
// gives null and the pictures leave out their text.
bool CanDrawText()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Sets 2 * points corners round the centre, by turns at the outer and inner radius, starting
// straight up because y grows downwards. Five points give a corner every 36 degrees, ten in all;
// eight points with close radii serve as sun rays or gear teeth.
QPainterPath Star(QPointF centre, qreal outer, qreal inner, int points = 5)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const qreal r = i % 2 ? inner : outer;
        const qreal a = -M_PI / 2 + i * M_PI / points;
        const QPointF p = centre + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// The numbers are laid out for a size of 16 and scaled from there: at 16 the tip lies 6 below the
// centre and the notch 3.5 above it. The size is thus a scale, not the exact width. The first
// curve is the left half, the second its mirror image.
QPainterPath Heart(QPointF centre, qreal size)
{
    const qreal s = size / 16;
    QPainterPath path;
    path.moveTo(centre + QPointF(0, 6 * s));
    path.cubicTo(centre + QPointF(-9 * s, 0), centre + QPointF(-7 * s, -8 * s), centre + QPointF(0, -3.5 * s));
    path.cubicTo(centre + QPointF(7 * s, -8 * s), centre + QPointF(9 * s, 0), centre + QPointF(0, 6 * s));
    return path;
}

// Draws one glyph in a 16 x 16 box at the origin. With an ink, every part takes the ink and
// details are cut out of the shape (the painter's image must have alpha); without one, the
// glyph's own colours with a darker outline.
class CGlyphPainter {
public:
    // Keeps a reference and a pointer, so painter and ink must outlive the object; PaintGlyph uses
    // it for a single Draw. A null ink selects the glyph's own colours.
    CGlyphPainter(QPainter& p, const QColor* ink) : m_p(p), m_ink(ink) {}

    void Draw(Glyph glyph);

private:
    // A filled shape: its colour (or the ink), with an outline of its darker shade.
    void Fill(const QPainterPath& path, QRgb colour, qreal outline = 1.0)
    {
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (m_ink) {
            m_p.setPen(Qt::NoPen);
            m_p.setBrush(*m_ink);
        } else {
            // An outline of 0 needs NoPen, since a QPen of width 0 would still draw a line one
            // pixel wide.
            m_p.setPen(outline > 0 ? QPen(QColor(colour).darker(160), outline) : QPen(Qt::NoPen));
            // The gradient spans the shape's own bounds, so a small part runs from light to dark
            // just as fully as a large one.
            QLinearGradient shade(path.boundingRect().topLeft(), path.boundingRect().bottomLeft());
            shade.setColorAt(0, QColor(colour).lighter(125));
            shade.setColorAt(1, QColor(colour).darker(108));
            m_p.setBrush(shade);
        }
        m_p.drawPath(path);
    }
    // A detail over a shape: its colour, or cut out of the ink.
    void Detail(const QPainterPath& path, QRgb colour)
    {
        m_p.setPen(Qt::NoPen);
        if (m_ink) {
            // Clear empties the covered pixels whatever the brush colour is; a brush is set only
            // so that the path gets filled.
            m_p.setCompositionMode(QPainter::CompositionMode_Clear);
            m_p.setBrush(Qt::black);
        } else {
            m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            m_p.setBrush(QColor(colour));
        }
        m_p.drawPath(path);
        // Without this, whatever is drawn next with the painter would cut pixels away too.
        m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Turns the line into the shape it covers, so that it can be filled or cut out like any other.
    // As a detail it is cut from the ink; otherwise it is filled without an outline, which would
    // thicken it.
    void Stroke(const QPainterPath& path, QRgb colour, qreal width, bool detail = false)
    {
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        const QPainterPath outline = stroker.createStroke(path);
        if (detail)
            Detail(outline, colour);
        else
            Fill(outline, colour, 0);
    }
    static QPainterPath Ellipse(QPointF c, qreal rx, qreal ry)
    {
        QPainterPath path;
        path.addEllipse(c, rx, ry);
        return path;
    }
    static QPainterPath Rect(QRectF r, qreal radius = 0)
    {
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    // The path ends at b, so callers can continue it with lineTo, as the shield's tick and the
    // envelope's fold do.
    static QPainterPath Line(QPointF a, QPointF b)
    {
        QPainterPath path(a);
        path.lineTo(b);
        return path;
    }

    QPainter& m_p;
    const QColor* m_ink;
};

// Parts are painted from back to front, so their order matters. With an ink, overlapping fills
// melt into one silhouette and only what goes through Detail still shows inside it; a mark that
// must remain visible there has to be a detail.
void CGlyphPainter::Draw(Glyph glyph)
{
    switch (glyph) {
    case Glyph::kSun: {
        QPainterPath rays = Star(QPointF(8, 8), 7.8, 4.6, 8);
        Fill(rays, 0xFFFF9A1A, 0.8);
        Fill(Ellipse(QPointF(8, 8), 4.3, 4.3), 0xFFFFD23A, 0.8);
        break;
    }
    case Glyph::kMoon: {
        // A disc less a smaller one shifted up and to the right leaves a crescent open on that
        // side.
        QPainterPath moon = Ellipse(QPointF(8, 8), 6.8, 6.8).subtracted(Ellipse(QPointF(11, 5.6), 5.6, 5.6));
        Fill(moon, 0xFF7FB2FF);
        break;
    }
    case Glyph::kStar:
        Fill(Star(QPointF(8, 8.6), 7.4, 3.2), 0xFFFFC619);
        break;
    case Glyph::kCard:
        Fill(Rect(QRectF(3.5, 1.5, 9, 13), 1.6), 0xFFFFFFFF);
        Detail(Heart(QPointF(8, 8.5), 9), 0xFFE0323A);
        break;
    case Glyph::kTrophy: {
        // The ring goes first: the cup covers its middle, and only the two ends stay visible as
        // handles.
        Stroke(Ellipse(QPointF(8, 6), 6, 3.4), 0xFFE39A12, 1.6);
        Fill(ClosedPath({{3.5, 2}, {12.5, 2}, {11.5, 7.5}, {9, 9.5}, {7, 9.5}, {4.5, 7.5}}), 0xFFFFC629);
        Fill(Rect(QRectF(7, 9.5, 2, 2.5)), 0xFFE39A12, 0);
        Fill(Rect(QRectF(4.5, 12, 7, 2.5), 0.8), 0xFFB8770A);
        break;
    }
    case Glyph::kBubble: {
        QPainterPath bubble = Rect(QRectF(1.5, 2, 13, 9.5), 3);
        bubble.addPath(ClosedPath({{4, 10}, {8, 10}, {3.5, 14.5}}));
        // Box and tail are merged into one path first, so that their two outlines do not cross.
        Fill(bubble.simplified(), 0xFF3C8DE0);
        // The dots sit at x = 4.8, 8 and 11.2, even about the middle.
        for (int i = 0; i < 3; ++i)
            Detail(Ellipse(QPointF(4.8 + i * 3.2, 6.8), 1.1, 1.1), 0xFFFFFFFF);
        break;
    }
    case Glyph::kGear: {
        QPainterPath gear = Star(QPointF(8, 8), 7.4, 5.6, 8);
        Fill(gear, 0xFF7C8A9A);
        // The hub is a detail, so with an ink it becomes a real hole that shows the ground.
        Detail(Ellipse(QPointF(8, 8), 2.4, 2.4), 0xFFFFFFFF);
        break;
    }
    case Glyph::kHouse: {
        Fill(ClosedPath({{8, 1.2}, {15, 7.8}, {12.8, 7.8}, {12.8, 14.5}, {3.2, 14.5}, {3.2, 7.8}, {1, 7.8}}),
             0xFFFF8A2A);
        Detail(Rect(QRectF(6.5, 9.5, 3, 5)), 0xFF8A4A10);
        break;
    }
    case Glyph::kGift: {
        Fill(Rect(QRectF(2, 6.5, 12, 8.5), 1), 0xFFE8413C);
        Fill(Rect(QRectF(1.2, 4.2, 13.6, 3.4), 1), 0xFFF25A50);
        Detail(Rect(QRectF(7, 4.2, 2, 10.8)), 0xFFFFD23A);
        QPainterPath bow = Ellipse(QPointF(5.6, 3), 2.4, 1.6);
        bow.addEllipse(QPointF(10.4, 3), 2.4, 1.6);
        Fill(bow, 0xFFFFC629, 0.7);
        break;
    }
    case Glyph::kBag: {
        // The handle comes before the bag, which then hides its lower part.
        Stroke(Rect(QRectF(5, 1.8, 6, 7), 3), 0xFFB86A12, 1.6);
        Fill(ClosedPath({{2, 5.5}, {14, 5.5}, {13, 15}, {3, 15}}), 0xFFFFA63A);
        Detail(Ellipse(QPointF(5.5, 8), 0.9, 0.9), 0xFF8A4A10);
        Detail(Ellipse(QPointF(10.5, 8), 0.9, 0.9), 0xFF8A4A10);
        break;
    }
    case Glyph::kCoin: {
        Fill(Ellipse(QPointF(8, 8), 7, 7), 0xFFFFC629);
        // A yen sign: two strokes meeting, a stem and two bars.
        QPainterPath yen = Line(QPointF(5, 3.8), QPointF(8, 8));
        yen.lineTo(QPointF(11, 3.8));
        yen.moveTo(8, 8);
        yen.lineTo(8, 12.6);
        yen.moveTo(5.4, 8.6);
        yen.lineTo(10.6, 8.6);
        yen.moveTo(5.4, 10.8);
        yen.lineTo(10.6, 10.8);
        // The last argument makes the sign a detail; as a plain fill it would vanish into the coin
        // when an ink is used.
        Stroke(yen, 0xFFB8770A, 1.5, true);
        break;
    }
    case Glyph::kPerson: {
        Fill(Ellipse(QPointF(8, 4.8), 3.6, 3.8), 0xFF3C8DE0);
        QPainterPath body;
        body.moveTo(1.5, 15);
        body.cubicTo(1.5, 9.5, 5, 8.8, 8, 8.8);
        body.cubicTo(11, 8.8, 14.5, 9.5, 14.5, 15);
        body.closeSubpath();
        Fill(body, 0xFF3C8DE0);
        break;
    }
    case Glyph::kQuestion: {
        Fill(Ellipse(QPointF(8, 8), 7, 7), 0xFF2AA8A0);
        const QPainterPath q = CurvePath({5.6, 6},
                                         {{{5.6, 2.6}, {10.6, 2.6}, {10.6, 5.8}}, {{10.6, 7.8}, {8, 7.8}, {8, 9.8}}});
        Stroke(q, 0xFFFFFFFF, 1.9, true);
        Detail(Ellipse(QPointF(8, 12.2), 1.2, 1.2), 0xFFFFFFFF);
        break;
    }
    case Glyph::kGlobe: {
        Fill(Ellipse(QPointF(8, 8), 7, 7), 0xFF3A9AE0);
        // The ellipse is a meridian, and each moveTo starts a separate line. Stroke takes the
        // whole path, so the ellipse becomes a thin ring rather than a filled patch.
        QPainterPath lines = Ellipse(QPointF(8, 8), 3, 6.6);
        lines.moveTo(1.4, 8);
        lines.lineTo(14.6, 8);
        lines.moveTo(2.6, 4.6);
        lines.lineTo(13.4, 4.6);
        lines.moveTo(2.6, 11.4);
        lines.lineTo(13.4, 11.4);
        Stroke(lines, 0xFFD8F0FF, 0.9, true);
        break;
    }
    case Glyph::kInfo:
        Fill(Ellipse(QPointF(8, 8), 7, 7), 0xFF2E7BD6);
        Detail(Ellipse(QPointF(8, 4.4), 1.4, 1.4), 0xFFFFFFFF);
        Detail(Rect(QRectF(6.8, 6.6, 2.4, 6.4), 0.8), 0xFFFFFFFF);
        break;
    case Glyph::kBell: {
        QPainterPath bell;
        bell.moveTo(2, 12.5);
        bell.cubicTo(4, 10.5, 3, 3, 8, 2.6);
        bell.cubicTo(13, 3, 12, 10.5, 14, 12.5);
        bell.closeSubpath();
        Fill(bell, 0xFFFFB11A);
        Fill(Ellipse(QPointF(8, 14), 1.8, 1.6), 0xFFC8820A);
        Fill(Ellipse(QPointF(8, 2), 1.2, 1.2), 0xFFC8820A, 0);
        break;
    }
    case Glyph::kPeople: {
        Fill(Ellipse(QPointF(5.4, 5), 2.8, 3), 0xFF3AAA58);
        Fill(Ellipse(QPointF(11, 4.2), 2.6, 2.8), 0xFF2C8A46);
        QPainterPath back;
        back.moveTo(7.5, 13);
        back.cubicTo(7.5, 8.5, 9.5, 7.6, 11, 7.6);
        back.cubicTo(13, 7.6, 15.2, 8.6, 15.2, 13);
        back.closeSubpath();
        Fill(back, 0xFF2C8A46);
        // The front figure's body comes last, so it covers the back one where they overlap,
        // between x = 7.5 and 10.
        QPainterPath front;
        front.moveTo(0.8, 15);
        front.cubicTo(0.8, 9.6, 3.4, 8.6, 5.4, 8.6);
        front.cubicTo(7.4, 8.6, 10, 9.6, 10, 15);
        front.closeSubpath();
        Fill(front, 0xFF3AAA58);
        break;
    }
    case Glyph::kCrown:
        Fill(ClosedPath({{1.5, 13}, {1.5, 4}, {5, 8}, {8, 2.5}, {11, 8}, {14.5, 4}, {14.5, 13}}), 0xFFFFC619);
        Detail(Ellipse(QPointF(8, 10), 1.4, 1.4), 0xFFE0323A);
        break;
    case Glyph::kFlower: {
        QPainterPath petals;
        for (int i = 0; i < 5; ++i) {
            // Petals stand 72 degrees apart, starting at the top. Neighbouring centres are about 4
            // apart with a radius of 2.5, so the petals overlap and are merged before the fill.
            const qreal a = -M_PI / 2 + i * 2 * M_PI / 5;
            petals.addEllipse(QPointF(8 + 3.4 * std::cos(a), 5.8 + 3.4 * std::sin(a)), 2.5, 2.5);
        }
        QPainterPath stem = Rect(QRectF(7.4, 8, 1.2, 7.6));
        stem.addEllipse(QPointF(10.6, 12.6), 2.4, 1.2);  // a leaf
        // Stem and leaf are drawn before the petals, which then cover the stem's upper end.
        Fill(stem.simplified(), 0xFF3AAA58, 0);
        Fill(petals.simplified(), 0xFFFF6FA5);
        Fill(Ellipse(QPointF(8, 5.8), 1.8, 1.8), 0xFFFFD23A, 0.6);
        break;
    }
    case Glyph::kMegaphone: {
        Fill(ClosedPath({{2, 6}, {6, 6}, {13.5, 2}, {13.5, 14}, {6, 10}, {2, 10}}), 0xFFF0642A);
        Fill(Rect(QRectF(4, 10, 2.6, 4.6), 1), 0xFFC04A18);
        break;
    }
    case Glyph::kHeart:
        Fill(Heart(QPointF(8, 8.4), 17), 0xFFE8323E);
        break;
    case Glyph::kShield: {
        QPainterPath shield;
        shield.moveTo(8, 1.2);
        shield.lineTo(14.2, 3.4);
        shield.cubicTo(14.2, 10, 11.5, 13, 8, 15);
        shield.cubicTo(4.5, 13, 1.8, 10, 1.8, 3.4);
        shield.closeSubpath();
        Fill(shield, 0xFF1FA39A);
        QPainterPath tick = Line(QPointF(5, 8), QPointF(7.3, 10.4));
        tick.lineTo(QPointF(11.2, 5.6));
        Stroke(tick, 0xFFFFFFFF, 1.8, true);
        break;
    }
    case Glyph::kDice:
        Fill(Rect(QRectF(1.8, 1.8, 12.4, 12.4), 2.6), 0xFFFFFFFF);
        for (const QPointF& pip : {QPointF(5, 5), QPointF(11, 5), QPointF(8, 8), QPointF(5, 11), QPointF(11, 11)})
            Detail(Ellipse(pip, 1.3, 1.3), 0xFF303848);
        break;
    case Glyph::kBolt:
        Fill(ClosedPath({{9.5, 0.8}, {2.8, 9}, {7.4, 9}, {6, 15.2}, {13.2, 6.6}, {8.6, 6.6}}), 0xFFFFD21A);
        break;
    case Glyph::kFlag:
        Fill(Rect(QRectF(2, 1.2, 1.8, 14.2), 0.6), 0xFF6A5A4A, 0);
        Fill(ClosedPath({{3.8, 1.8}, {14.2, 4.6}, {3.8, 8.8}}), 0xFF2EB05A);
        break;
    case Glyph::kEnvelope: {
        Fill(Rect(QRectF(1, 3, 14, 10), 1.4), 0xFF4AA8F0);
        QPainterPath fold = Line(QPointF(1.8, 4), QPointF(8, 9));
        fold.lineTo(QPointF(14.2, 4));
        Stroke(fold, 0xFFFFFFFF, 1.3, true);
        break;
    }
    case Glyph::kGem: {
        Fill(ClosedPath({{4, 2}, {12, 2}, {15, 6}, {8, 14.8}, {1, 6}}), 0xFF3AC0E8);
        QPainterPath facets = Line(QPointF(1.6, 6), QPointF(14.4, 6));
        facets.moveTo(5.5, 2.4);
        facets.lineTo(8, 14);
        facets.lineTo(10.5, 2.4);
        Stroke(facets, 0xFFD8F6FF, 0.8, true);
        break;
    }
    case Glyph::kBank: {
        Fill(ClosedPath({{8, 0.8}, {15.2, 5}, {0.8, 5}}), 0xFF7C8A9A);
        QPainterPath columns;
        // Four columns, with left edges at x = 2.2, 5.6, 9 and 12.4.
        for (int i = 0; i < 4; ++i)
            columns.addRect(QRectF(2.2 + i * 3.4, 6.2, 1.9, 6.2));
        Fill(columns, 0xFF7C8A9A, 0);
        Fill(Rect(QRectF(0.8, 13, 14.4, 2.2), 0.5), 0xFF7C8A9A, 0);
        // The gable gets its round opening only with an ink. The colour 0 is never used, because
        // Detail cuts in that case.
        if (m_ink)
            Detail(Ellipse(QPointF(8, 3.6), 1.1, 1.1), 0);
        break;
    }
    }
}

// A 32 x 32 box gives a scale of 2, which widens the outlines as well; a box that is not square
// stretches the glyph. Save and restore keep the changed transform, pen, brush and mode away from
// the caller's later drawing.
void PaintGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor* ink)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / 16, box.height() / 16);
    CGlyphPainter(painter, ink).Draw(glyph);
    painter.restore();
}

QImage Transparent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be filled before anything is drawn over
    // it.
    image.fill(Qt::transparent);
    return image;
}

// A picture drawn smoothly on a transparent ground and handed out straight (not premultiplied).
QImage Painted(int width, int height, const std::function<void(QPainter&)>& draw)
{
    QImage image = Transparent(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // The painter is ended before the conversion, so the drawing is complete and no longer in use
    // when it is copied.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Opaque pixels stay, smoothed edges are laid over the ground, the rest becomes the key colour.
QImage OnKey(const QImage& drawn, QRgb ground)
{
    QImage out(drawn.size(), QImage::Format_ARGB32);
    // The mix below multiplies by alpha itself, so it needs straight colours.
    const QImage straight = drawn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = straight.pixel(x, y);
            const int a = qAlpha(c);
            // Below 24 of 255, under a tenth, a pixel counts as empty. The others come out fully
            // opaque, because a key colour knows no half-transparent edge.
            if (a < 24) {
                out.setPixel(x, y, kKey);
                continue;
            }
            // Weighs the drawing against the ground by alpha: black at alpha 128 over a ground
            // value of 244 gives 244 * 127 / 255 = 121. An opaque pixel keeps its colour.
            const auto mix = [a](int over, int under) { return (over * a + under * (255 - a)) / 255; };
            out.setPixel(
                x, y, qRgb(mix(qRed(c), qRed(ground)), mix(qGreen(c), qGreen(ground)), mix(qBlue(c), qBlue(ground))));
        }
    return out;
}

}  // namespace

void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box)
{
    PaintGlyph(painter, glyph, box, nullptr);
}

// The ink is needed only until the call returns, so a temporary colour will do.
void DrawGlyphInk(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink)
{
    PaintGlyph(painter, glyph, box, &ink);
}

QImage LogoPicture(int size)
{
    QImage image = Transparent(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Everything below is laid out for 64 x 64; a logo of 32 halves it all, text included.
    p.scale(size / 64.0, size / 64.0);
    // A soft shadow, a gold rim, a red face with a highlight, the character and a card suit.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // The shadow has the rim's radius but lies 1.5 lower, so only a thin sickle shows beneath it.
    p.drawEllipse(QPointF(32, 33.5), 30, 30);
    QLinearGradient rim(0, 2, 0, 62);
    rim.setColorAt(0, QColor(0xFFFFEBA0));
    rim.setColorAt(0.5, QColor(0xFFE7A21C));
    rim.setColorAt(1, QColor(0xFFB8740A));
    p.setBrush(rim);
    p.drawEllipse(QPointF(32, 32), 30, 30);
    // The light centre lies above and left of the middle, which makes the face look domed. Its
    // disc of radius 25.5 leaves a rim 4.5 wide.
    QRadialGradient face(QPointF(26, 22), 36);
    face.setColorAt(0, QColor(0xFFFF6A4A));
    face.setColorAt(1, QColor(0xFFC0181E));
    p.setBrush(face);
    p.drawEllipse(QPointF(32, 32), 25.5, 25.5);
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawEllipse(QRectF(14, 9, 36, 20));
    if (CanDrawText()) {
        p.setFont(SkinFont(34, true));
        p.setPen(QColor(0, 0, 0, 70));
        // The dark copy goes first, 1.5 to the right of and below the light one, as its shadow.
        p.drawText(QRectF(1.5, 0.5, 64, 62), Qt::AlignCenter, Text(u8"乐"));
        p.setPen(QColor(0xFFFFF4D0));
        p.drawText(QRectF(0, -1, 64, 62), Qt::AlignCenter, Text(u8"乐"));
    }
    p.setPen(QPen(QColor(0xFFB8740A), 0.8));
    p.setBrush(QColor(0xFFFFE27A));
    p.drawPath(Star(QPointF(32, 51.5), 4.6, 2));
    return image;
}

QImage SmallIconStrip()
{
    // The place in this list is the icon's index in the strip: the gear, at 6, starts at x = 96.
    // Moving an entry changes the picture that an index shows; adding one at the end widens the
    // strip by 16.
    const Glyph glyphs[] = {Glyph::kSun,    Glyph::kMoon,   Glyph::kStar,     Glyph::kCard, Glyph::kTrophy,
                            Glyph::kBubble, Glyph::kGear,   Glyph::kHouse,    Glyph::kGift, Glyph::kBag,
                            Glyph::kCoin,   Glyph::kPerson, Glyph::kQuestion, Glyph::kGlobe};
    constexpr int kCount = sizeof glyphs / sizeof glyphs[0];
    QImage image = Transparent(16 * kCount, 16);
    QPainter p(&image);
    for (int i = 0; i < kCount; ++i)
        DrawGlyph(p, glyphs[i], QRectF(i * 16, 0, 16, 16));
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage ChatKindStrip()
{
    // By image index: 0 the system's lines, 1 notices to every room, 2 lines to a room, 9 the
    // loudspeaker, 10 chat, 11 wishes, the others for kinds the rooms do not show today.
    const Glyph glyphs[17] = {Glyph::kInfo,   Glyph::kBell,    Glyph::kPeople, Glyph::kCrown,  Glyph::kStar,
                              Glyph::kGift,   Glyph::kGem,     Glyph::kTrophy, Glyph::kFlower, Glyph::kMegaphone,
                              Glyph::kBubble, Glyph::kHeart,   Glyph::kShield, Glyph::kDice,   Glyph::kBolt,
                              Glyph::kFlag,   Glyph::kEnvelope};
    QImage drawn = Transparent(42 * 17, 16);
    QPainter p(&drawn);
    for (int i = 0; i < 17; ++i)
        DrawGlyph(p, glyphs[i], QRectF(i * 42 + 13, 0, 16, 16));
    p.end();
    // Smoothed edges are blended with the chat view's background, so no fringe of the key colour
    // appears round the glyphs on it.
    return OnKey(drawn, kChatGround);
}

QImage AdvertPicture()
{
    QImage image(320, 50, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient ground(0, 0, 320, 50);
    ground.setColorAt(0, QColor(0xFFFF7A2A));
    ground.setColorAt(1, QColor(0xFFFFC23A));
    // Covers the whole picture, so the undefined pixels of the new image need no clearing first.
    p.fillRect(image.rect(), ground);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // Both ellipses reach past the picture's edge and are cut off there, leaving pale arcs in the
    // background.
    p.drawEllipse(QPointF(300, 0), 50, 40);
    p.drawEllipse(QPointF(250, 56), 30, 22);
    // Three cards fanned out at the left.
    for (int i = 0; i < 3; ++i) {
        p.save();
        // The move comes before the turn, so each card tilts about its own place: x = 24, 33 and
        // 42 at -18, 0 and 18 degrees. Save and restore stop these steps from adding up from card
        // to card.
        p.translate(24 + i * 9, 27);
        p.rotate(-18 + i * 18);
        p.setPen(QPen(QColor(0xFFB0B8C4), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(-9, -14, 18, 26), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(i == 1 ? 0xFF202830 : 0xFFE0323A));
        // The middle card bears a dark star, the outer two red hearts.
        p.drawPath(i == 1 ? Star(QPointF(0, -1), 5.5, 2.4) : Heart(QPointF(0, -1), 12));
        p.restore();
    }
    if (CanDrawText()) {
        p.setFont(SkinFont(18, true));
        p.setPen(QColor(0, 0, 0, 60));
        p.drawText(QRectF(63, 5, 250, 24), Qt::AlignLeft | Qt::AlignVCenter, Text(u8"井字棋快乐赛 天天开赛"));
        p.setPen(Qt::white);
        p.drawText(QRectF(62, 4, 250, 24), Qt::AlignLeft | Qt::AlignVCenter, Text(u8"井字棋快乐赛 天天开赛"));
        p.setFont(SkinFont(12, false));
        p.setPen(QColor(0xFF7A2A00));
        p.drawText(QRectF(62, 28, 250, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   Text(u8"每10分钟一场 · 冠军得欢乐豆大奖"));
    }
    return image;
}

QImage CardBackground()
{
    return Painted(364, 101, [](QPainter& p) {
        QLinearGradient ground(0, 0, 0, 101);
        ground.setColorAt(0, QColor(0xFFFFFDF6));
        ground.setColorAt(1, QColor(0xFFFCEBD0));
        p.setPen(QPen(QColor(0xFFE6C690), 1));
        p.setBrush(ground);
        // The half-pixel inset puts the 1-wide pen on pixel centres, so the border is sharp and
        // stays inside the 364 x 101 picture.
        p.drawRoundedRect(QRectF(0.5, 0.5, 363, 100), 6, 6);
        // The avatar's frame: a white mat with a soft shadow around the 64 x 64 picture.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(160, 110, 40, 45));
        p.drawRoundedRect(QRectF(7, 8, 72, 72), 6, 6);
        p.setPen(QPen(QColor(0xFFE0C08A), 1));
        p.setBrush(Qt::white);
        // The mat is 71 wide, which leaves 3.5 on each side of a centred avatar.
        p.drawRoundedRect(QRectF(7.5, 7.5, 71, 71), 5, 5);
        // Thin rules between the value lines.
        p.setPen(QPen(QColor(0xFFEAD6B0), 1, Qt::DotLine));
        // The rules start at x = 86, clear of the avatar's mat, which ends at 78.5.
        p.drawLine(QPointF(86, 33.5), QPointF(356, 33.5));
        p.drawLine(QPointF(86, 80.5), QPointF(356, 80.5));
    });
}

QImage BeanIcon()
{
    return Painted(16, 16, [](QPainter& p) {
        QRadialGradient bean(QPointF(6, 5), 10);
        bean.setColorAt(0, QColor(0xFFFFF0A0));
        bean.setColorAt(1, QColor(0xFFE8A010));
        p.setPen(QPen(QColor(0xFFA06A08), 0.9));
        p.setBrush(bean);
        // The last curve ends at the starting point (3, 9), so the outline closes without a gap.
        p.drawPath(CurvePath({3, 9},
                             {{{1, 3}, {9, -0.5}, {13, 4}},
                              {{15.5, 7}, {13, 9.5}, {10.5, 10}},
                              {{8.5, 10.5}, {9, 15}, {5.5, 14.5}},
                              {{3.8, 14.2}, {3.2, 11.5}, {3, 9}}}));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QPointF(6.2, 5.4), 1.8, 1.2);
    });
}

QImage CharmIcon()
{
    return Painted(16, 16, [](QPainter& p) {
        // DrawGlyph restores the painter, so the highlight below is again placed in plain picture
        // coordinates.
        DrawGlyph(p, Glyph::kHeart, QRectF(0, 0, 16, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(QPointF(5.2, 5.6), 1.5, 1.1);
    });
}

QImage SampleGameIcon()
{
    return Painted(16, 16, [](QPainter& p) {
        p.setPen(QPen(QColor(0xFF8A5A2A), 1));
        p.setBrush(QColor(0xFFF2D9A8));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.setPen(QPen(QColor(0xFF8A5A2A), 1.1));
        // Each value draws one upright and one level line, and together they divide the board into
        // three by three cells.
        for (qreal at : {5.5, 10.5}) {
            p.drawLine(QPointF(at, 2.5), QPointF(at, 13.5));
            p.drawLine(QPointF(2.5, at), QPointF(13.5, at));
        }
        p.setPen(QPen(QColor(0xFFD0302A), 1.5, Qt::SolidLine, Qt::RoundCap));
        // The crosses stand in the top left and bottom right cells, two strokes each; round caps
        // soften their ends.
        p.drawLine(QPointF(1.8, 1.8), QPointF(4.2, 4.2));
        p.drawLine(QPointF(4.2, 1.8), QPointF(1.8, 4.2));
        p.drawLine(QPointF(11.8, 11.8), QPointF(14.2, 14.2));
        p.drawLine(QPointF(14.2, 11.8), QPointF(11.8, 14.2));
        p.setPen(QPen(QColor(0xFF2A5ACF), 1.4));
        // The board's fill is still the current brush; without this the ring would be filled with
        // it instead of staying hollow.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
    });
}
