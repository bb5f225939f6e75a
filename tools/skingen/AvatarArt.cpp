// The players' avatars of the default install: head-and-shoulders portraits, one look a number.
#include "AvatarArt.h"
#include "platform/art/Shapes.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <filesystem>

namespace {

// Paints each avatar as layers of plain shapes, with the colours and styles taken from one row of
// a table. AvatarPicture picks the row and hands one painter to the drawing steps in a fixed
// order: ground, back hair, body, face, front hair, extra. Each step covers part of the one
// before, so a change of order changes what hides what. The painter also carries its pen and brush
// from step to step, which is why the steps that outline or fill shapes set both themselves.
// WriteAvatars runs this for the whole table and saves the results.
enum Hair { kShort, kSpiky, kSidePart, kLong, kBob, kBun, kPonytail, kBald };
enum Extra { kNone, kGlasses, kBow, kCap, kEarrings, kHeadband, kBeard, kFreckles };
enum Collar { kRound, kVee, kShirt, kHood };

// The rows of kLooks fill these fields by position, so a new field or a changed order must be
// carried into each row. QColor made from a QRgb drops the alpha, so an extraColour of 0 would
// paint opaque black; the rows that hold 0 use kNone, which paints nothing.
struct Look {
    QRgb background;
    QRgb skin;
    QRgb hair;
    Hair hairStyle;
    QRgb clothes;
    Collar collar;
    Extra extra;
    QRgb extraColour;
};

// Each look differs from its neighbours in hair, colouring and what it wears, so that the grids
// read as different people at 64 pixels.
constexpr Look kLooks[kMemberAvatars] = {
    {0xFFBFE3FF, 0xFFFFD9B8, 0xFF3B2A20, kShort, 0xFF2F6FD0, kRound, kNone, 0},
    {0xFFFFD6E0, 0xFFFFE0C8, 0xFF1E1A18, kLong, 0xFFE0457B, kVee, kBow, 0xFFFF5C8A},
    {0xFFD8F2C8, 0xFFE8B890, 0xFF6B3E1E, kSpiky, 0xFF3A9A48, kHood, kNone, 0},
    {0xFFFFE9B0, 0xFFFFD7B5, 0xFFB5742C, kBob, 0xFF8A4FC8, kRound, kGlasses, 0xFF303030},
    {0xFFDCD6FF, 0xFFC98E62, 0xFF141414, kSidePart, 0xFFF0F0F0, kShirt, kNone, 0xFF2F4F9F},
    {0xFFC8F0EC, 0xFFFFDCC0, 0xFF7A3B12, kPonytail, 0xFFFF8A2A, kRound, kEarrings, 0xFFFFC21A},
    {0xFFFFD2C2, 0xFFF2C29C, 0xFF444444, kBald, 0xFF5A6B7C, kShirt, kBeard, 0xFF4A4A4A},
    {0xFFE6F0FF, 0xFFFFE4CC, 0xFFE8C060, kBun, 0xFF2AA8A0, kVee, kHeadband, 0xFFE84A4A},
    {0xFFFFF0C8, 0xFFD9A07A, 0xFF2A1A10, kShort, 0xFFD83A3A, kHood, kCap, 0xFF2457B8},
    {0xFFE0FFE0, 0xFFFFE2C6, 0xFFA0401C, kLong, 0xFF3A7BD5, kRound, kFreckles, 0xFFC88060},
    {0xFFF0DCFF, 0xFFB97E55, 0xFF101010, kSpiky, 0xFF222222, kVee, kGlasses, 0xFFB02020},
    {0xFFFFE0EC, 0xFFFFDDC4, 0xFF5A2E1A, kBob, 0xFFFFC83A, kShirt, kBow, 0xFF3A8AE8},
    // Members: richer clothes, a gold rim and a crown.
    {0xFFFFF2C0, 0xFFFFDAB9, 0xFF2B1B12, kSidePart, 0xFF7A1E2E, kShirt, kGlasses, 0xFFC89B2A},
    {0xFFFFE7D0, 0xFFFFE3CC, 0xFF151515, kBun, 0xFFB0123A, kVee, kEarrings, 0xFFFFD23A},
    {0xFFE8F4FF, 0xFFD2A07A, 0xFF8A8A8A, kShort, 0xFF1F3A70, kShirt, kBeard, 0xFF8A8A8A},
    {0xFFF6E6FF, 0xFFFFE0C8, 0xFFC0561E, kPonytail, 0xFF5B2C8F, kRound, kHeadband, 0xFFFFC21A},
};

// Only Face and the shine on the bald head read these values. Hair, glasses, neck and the rest use
// literal coordinates fitted to the oval they give, x 29.5 to 66.5 and y 19.5 to 62.5, so moving
// the head means moving those by hand.
constexpr QPointF kHead(48, 41);  // centre of the face
constexpr qreal kHeadRx = 18.5, kHeadRy = 21.5;

// The factor is a percentage as QColor::darker takes it: 100 changes nothing and larger is darker.
// At 125 a brightness of 200 becomes 160.
QColor Shade(QRgb colour, int factor)
{
    return QColor(colour).darker(factor);
}

void Background(QPainter& p, const Look& look)
{
    // The light spot sits behind the head. The lower corners are about 82 pixels from it, just
    // past the radius of 80, so the darkest tone is reached only there.
    QRadialGradient ground(QPointF(48, 30), 80);
    ground.setColorAt(0, QColor(look.background).lighter(112));
    ground.setColorAt(1, QColor(look.background).darker(112));
    p.fillRect(QRectF(0, 0, kAvatarSize, kAvatarSize), ground);
}

void Body(QPainter& p, const Look& look)
{
    // The outline mirrors around x 48 (4 and 92, 34 and 62) and ends on the picture's bottom edge,
    // so no ground shows below it.
    QPainterPath shoulders;
    shoulders.moveTo(4, 96);
    shoulders.cubicTo(6, 76, 20, 68, 34, 66);
    shoulders.lineTo(62, 66);
    shoulders.cubicTo(76, 68, 90, 76, 92, 96);
    shoulders.closeSubpath();
    QLinearGradient cloth(0, 66, 0, 96);
    cloth.setColorAt(0, QColor(look.clothes).lighter(115));
    cloth.setColorAt(1, Shade(look.clothes, 125));
    p.setPen(QPen(Shade(look.clothes, 160), 1.2));
    p.setBrush(cloth);
    p.drawPath(shoulders);
    // The neck, then the collar over it.
    p.setPen(Qt::NoPen);
    p.setBrush(Shade(look.skin, 112));
    // The neck runs from y 54 to 70. Face later covers its top, and its foot lies over the cloth
    // that starts at y 66, so neither end shows a gap.
    p.drawRoundedRect(QRectF(40, 54, 16, 16), 5, 5);
    switch (look.collar) {
    case kRound:
        p.setBrush(QColor(look.skin).darker(104));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. From
        // 180 degrees over another 180 is therefore the lower half of the ellipse.
        p.drawChord(QRectF(38, 58, 20, 14), 180 * 16, 180 * 16);
        p.setPen(QPen(Shade(look.clothes, 150), 2));
        p.drawArc(QRectF(37, 58, 22, 15), 180 * 16, 180 * 16);
        break;
    case kVee:
        p.setBrush(QColor(look.skin).darker(104));
        // The pen is still off from the neck, so the triangle of skin has no outline of its own;
        // the polyline then draws the two edges of the neckline and leaves the top open.
        p.drawPath(ClosedPath({{38, 65}, {58, 65}, {48, 80}}));
        p.setPen(QPen(Shade(look.clothes, 150), 2));
        p.drawPolyline(QPolygonF({QPointF(37, 64), QPointF(48, 81), QPointF(59, 64)}));
        break;
    case kShirt:
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0xFFB8BEC8), 1));
        p.drawPath(ClosedPath({{36, 64}, {48, 74}, {42, 80}}));
        p.drawPath(ClosedPath({{60, 64}, {48, 74}, {54, 80}}));
        p.setPen(Qt::NoPen);  // a tie
        // The tie has a fixed colour and does not read extraColour, which belongs to Extras.
        p.setBrush(QColor(0xFF2F4F9F));
        p.drawPath(ClosedPath({{46, 74}, {50, 74}, {52, 92}, {48, 96}, {44, 92}}));
        break;
    case kHood:
        p.setPen(QPen(Shade(look.clothes, 150), 1.2));
        p.setBrush(QColor(look.clothes).lighter(110));
        p.drawRoundedRect(QRectF(24, 62, 48, 12), 6, 6);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(42, 72), QPointF(41, 84));
        p.drawLine(QPointF(54, 72), QPointF(55, 84));
        break;
    }
}

// Hair that falls behind the head and shoulders.
void BackHair(QPainter& p, const Look& look)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(look.hair));
    // Only these four styles have a part behind the head; the others get all their hair from
    // FrontHair. Long hair reaches y 74 and is partly covered by the shoulders that Body paints
    // next, while the bob stops at y 62, above them.
    switch (look.hairStyle) {
    case kLong:
        p.drawRoundedRect(QRectF(27, 26, 42, 48), 14, 14);
        break;
    case kBob:
        p.drawRoundedRect(QRectF(26, 22, 44, 40), 16, 16);
        break;
    case kPonytail: {
        // Both ends of the tail, (62, 30) and (60, 40), lie inside the head's oval, so Face hides
        // the root.
        const QPainterPath tail = CurvePath({62, 30}, {{{80, 30}, {82, 52}, {74, 66}}, {{72, 52}, {68, 42}, {60, 40}}});
        p.drawPath(tail);
        break;
    }
    case kBun:
        // The bun spans y 6 to 24 and the head begins at 19.5, so its lower part disappears behind
        // the head.
        p.drawEllipse(QPointF(48, 15), 10, 9);
        break;
    default:
        break;
    }
}

void Face(QPainter& p, const Look& look)
{
    p.setPen(QPen(Shade(look.skin, 130), 1));
    p.setBrush(QColor(look.skin));
    // The ear centres are one pixel inside the oval's edge, at x 30.5 and 65.5. The head is
    // painted after them and hides their inner halves.
    p.drawEllipse(QPointF(kHead.x() - kHeadRx + 1, 44), 4, 5.5);  // ears
    p.drawEllipse(QPointF(kHead.x() + kHeadRx - 1, 44), 4, 5.5);
    QRadialGradient skin(kHead - QPointF(5, 8), 28);
    skin.setColorAt(0, QColor(look.skin).lighter(106));
    skin.setColorAt(1, Shade(look.skin, 108));
    p.setBrush(skin);
    p.drawEllipse(kHead, kHeadRx, kHeadRy);
    // Eyes with a catch light, brows, a smile and rosy cheeks.
    const QColor ink(0xFF2A2020);
    // One pass a side: side mirrors the offsets, which puts the eyes at x 40.5 and 55.5.
    for (int side : {-1, 1}) {
        const QPointF eye(kHead.x() + side * 7.5, 44);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(eye, 2.4, 3.0);
        p.setBrush(Qt::white);
        // This offset is not multiplied by side, so both eyes catch the light from the same
        // direction.
        p.drawEllipse(eye + QPointF(0.8, -1.0), 0.9, 0.9);
        p.setPen(QPen(Shade(look.hair, 110), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(eye + QPointF(-3.5, -6 + side * 0.3), eye + QPointF(3.5, -6.5 - side * 0.3));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 120, 120, 70));
        // The cheek colour is mostly transparent (alpha 70 of 255), so it tints the skin instead
        // of covering it.
        p.drawEllipse(eye + QPointF(side * 2.5, 7.5), 4, 2.6);
    }
    p.setPen(QPen(QColor(0xFFB04040), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // From 200 degrees over 140 the arc ends at 340, the bottom of the ellipse without its last 20
    // degrees at either side, which reads as a smile.
    p.drawArc(QRectF(kHead.x() - 6, 47, 12, 9), 200 * 16, 140 * 16);
}

// Hair over the top of the head.
void FrontHair(QPainter& p, const Look& look)
{
    const QColor hair(look.hair);
    p.setPen(QPen(hair.darker(130), 1));
    p.setBrush(hair);
    const qreal top = kHead.y() - kHeadRy;
    switch (look.hairStyle) {
    case kShort: {
        const QPainterPath cap = CurvePath(
            {29, 42}, {{{26, 16}, {70, 12}, {67, 42}}, {{62, 30}, {52, 27}, {44, 30}}, {{38, 31}, {33, 35}, {29, 42}}});
        p.drawPath(cap);
        break;
    }
    case kSpiky: {
        QPainterPath spikes;
        spikes.moveTo(29, 40);
        // The points alternate between tips and the notches between them, and end at (67, 40),
        // level with the start at (29, 40).
        const QPointF tips[] = {{27, 24}, {34, 26}, {36, 12}, {42, 22}, {48, 8},
                                {53, 21}, {60, 12}, {62, 25}, {70, 22}, {67, 40}};
        for (const QPointF& t : tips)
            spikes.lineTo(t);
        // The hairline closes the shape from right to left. Its middle lies at y 32.5, (40 + 3 *
        // 30 + 3 * 30 + 40) / 8, which keeps it above the brows at about 38.
        spikes.cubicTo(60, 30, 38, 30, 29, 40);
        p.drawPath(spikes);
        break;
    }
    case kSidePart: {
        const QPainterPath part = CurvePath(
            {29, 44}, {{{24, 14}, {72, 12}, {67, 44}}, {{64, 32}, {58, 28}, {40, 31}}, {{34, 33}, {31, 38}, {29, 44}}});
        p.drawPath(part);
        p.setPen(QPen(hair.lighter(150), 1.2));
        p.drawLine(QPointF(40, 23), QPointF(36, 31));
        break;
    }
    // These styles share one fringe; what tells them apart was painted by BackHair.
    case kLong:
    case kBob:
    case kBun:
    case kPonytail: {
        const QPainterPath fringe = CurvePath({29, 46},
                                              {{{25, 16}, {71, 16}, {67, 46}},
                                               {{64, 36}, {60, 31}, {54, 30}},
                                               {{50, 34}, {40, 35}, {35, 33}},
                                               {{32, 37}, {30, 41}, {29, 46}}});
        p.drawPath(fringe);
        break;
    }
    case kBald:
        p.setPen(Qt::NoPen);
        p.setBrush(hair);
        // The two chords are the outer halves of narrow ellipses, the left from 90 degrees and the
        // right from 270, and leave hair only at the sides of the head.
        p.drawChord(QRectF(28, 34, 10, 16), 90 * 16, 180 * 16);
        p.drawChord(QRectF(58, 34, 10, 16), 270 * 16, 180 * 16);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawEllipse(QPointF(42, top + 6), 5, 3);
        break;
    }
}

// The point is the top left corner of a crown 18 wide and 12 high, not its centre.
void Crown(QPainter& p, QPointF at)
{
    p.setPen(QPen(QColor(0xFF9A6A00), 1));
    QLinearGradient gold(at, at + QPointF(0, 14));
    gold.setColorAt(0, QColor(0xFFFFE680));
    gold.setColorAt(1, QColor(0xFFE0A010));
    p.setBrush(gold);
    p.drawPath(ClosedPath({at + QPointF(0, 12), at + QPointF(0, 2), at + QPointF(5, 7), at + QPointF(9, 0),
                           at + QPointF(13, 7), at + QPointF(18, 2), at + QPointF(18, 12)}));
    p.setBrush(QColor(0xFFE03040));
    p.drawEllipse(at + QPointF(9, 8), 1.8, 1.8);
}

// A look has one extra at most. It comes after the front hair, so a cap, bow or headband lies on
// top of the hair.
void Extras(QPainter& p, const Look& look)
{
    const QColor colour(look.extraColour);
    switch (look.extra) {
    case kGlasses:
        p.setPen(QPen(colour, 1.8));
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(QRectF(34, 39, 12, 10), 3, 3);
        p.drawRoundedRect(QRectF(50, 39, 12, 10), 3, 3);
        p.drawLine(QPointF(46, 43), QPointF(50, 43));
        break;
    case kBow: {
        p.setPen(QPen(colour.darker(140), 1));
        p.setBrush(colour);
        const QPointF c(63, 22);
        p.drawPath(ClosedPath({c, c + QPointF(-9, -7), c + QPointF(-9, 7)}));
        p.drawPath(ClosedPath({c, c + QPointF(9, -7), c + QPointF(9, 7)}));
        p.drawEllipse(c, 2.6, 2.6);
        break;
    }
    case kCap: {
        p.setPen(QPen(colour.darker(140), 1));
        p.setBrush(colour);
        p.drawChord(QRectF(28, 14, 40, 34), 0, 180 * 16);
        // The brim reaches x 74, past the head's edge at 66.5, so the cap points to the right.
        p.drawRoundedRect(QRectF(44, 28, 30, 5), 2.5, 2.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(48, 15), 2.5, 2.5);
        break;
    }
    case kEarrings:
        p.setPen(QPen(colour.darker(130), 0.8));
        p.setBrush(colour);
        p.drawEllipse(QPointF(29.5, 52), 2.4, 2.4);
        p.drawEllipse(QPointF(66.5, 52), 2.4, 2.4);
        break;
    case kHeadband:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Starting at 10 degrees and spanning 160 cuts the ellipse above its middle, which leaves
        // a band from y 22 to about 28.6.
        p.drawChord(QRectF(29, 22, 38, 16), 10 * 16, 160 * 16);
        break;
    case kBeard: {
        p.setPen(QPen(colour.darker(120), 1));
        p.setBrush(colour);
        const QPainterPath beard = CurvePath(
            {31, 47}, {{{32, 66}, {64, 66}, {65, 47}}, {{60, 54}, {56, 53}, {48, 53}}, {{40, 53}, {36, 54}, {31, 47}}});
        p.drawPath(beard);
        // The beard's fill covers the smile that Face drew, so a mouth is drawn again on top of
        // it.
        p.setPen(QPen(QColor(0xFFB04040), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(45, 55.5), QPointF(51, 55.5));
        break;
    }
    case kFreckles:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (const QPointF& dot :
             {QPointF(37, 51), QPointF(40, 53), QPointF(35, 54), QPointF(59, 51), QPointF(56, 53), QPointF(61, 54)})
            p.drawEllipse(dot, 0.9, 0.9);
        break;
    case kNone:
        break;
    }
}

// A member's picture: a gold rim around it and a crown at the top right.
void MemberMarks(QPainter& p)
{
    QLinearGradient gold(0, 0, kAvatarSize, kAvatarSize);
    gold.setColorAt(0, QColor(0xFFFFE27A));
    gold.setColorAt(0.5, QColor(0xFFE3A21A));
    gold.setColorAt(1, QColor(0xFFFFD24A));
    p.setPen(QPen(QBrush(gold), 4));
    p.setBrush(Qt::NoBrush);
    // A pen 4 wide is centred on its line, so with the rectangle 2 pixels in, the rim covers
    // exactly the outer 4 pixels and nothing is cut off.
    p.drawRect(QRectF(2, 2, kAvatarSize - 4, kAvatarSize - 4));
    Crown(p, QPointF(72, 6));
}

}  // namespace

QImage AvatarPicture(int number)
{
    // The number must not be negative, as % keeps the sign. One past the table wraps to a row but
    // still counts as a member below: 16 would be row 0 with a crown.
    const Look& look = kLooks[number % kMemberAvatars];
    QImage image(kAvatarSize, kAvatarSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before anything blends with it.
    image.fill(look.background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Background(p, look);
    BackHair(p, look);
    Body(p, look);
    Face(p, look);
    FrontHair(p, look);
    Extras(p, look);
    if (number >= kPlainAvatars)
        MemberMarks(p);
    return image;
}

bool WriteAvatars(const std::string& headFolder)
{
    std::error_code error;
    // The error is not looked at here: without the folder the saves below fail and turn the result
    // false.
    std::filesystem::create_directories(headFolder, error);
    bool ok = true;
    // The save stands left of &&, so the remaining pictures are still written after one has
    // failed.
    for (int number = 0; number < kMemberAvatars; ++number)
        ok = AvatarPicture(number).save(QString::fromStdString(headFolder + std::to_string(number) + ".png"), "PNG") &&
            ok;
    return ok;
}
