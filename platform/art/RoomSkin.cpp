// The room pictures of the default skin: the seated players, chairs, the table, the lock and the raised hand.
#include "RoomSkin.h"
#include "Shapes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <filesystem>

namespace {

// Paints the room's pictures with QPainter and writes them as PNG files under a resource folder.
// WriteRoomSkin drives it: each picture is rendered into a transparent image, then handed to Save.
// RoomAvatarStrip turns a number into a Look and paints one cell per direction and playing state,
// where DrawFigure builds a figure from torso, limbs and head. Later shapes cover earlier ones, so
// the order of the drawing calls is part of the picture. Figures use fixed pixel positions inside
// the 76 x 146 cell, while chairs scale with their frame.
constexpr int kAvatarWidth = 76;
constexpr int kAvatarHeight = 146;
constexpr int kAvatarCount = 12;  // the lobby's avatars 0 .. 11

// How one avatar looks: skin, hair, shirt and trousers, and long or short hair.
struct Look {
    QColor skin, hair, shirt, trousers;
    bool longHair;
};

// Each trait cycles through its table at its own pace, so looks repeat only after 24 numbers.
// Number 9, for example, gives skins[0], hairs[0], shirts[1], the blue trousers and short hair.
// The number must not be negative, since the remainders are used as indexes.
Look LookOf(int number)
{
    static const QColor shirts[] = {QColor(214, 76, 64),  QColor(58, 126, 204), QColor(236, 168, 52),
                                    QColor(84, 168, 96),  QColor(150, 92, 190), QColor(232, 112, 150),
                                    QColor(60, 170, 176), QColor(120, 124, 138)};
    static const QColor hairs[] = {QColor(34, 26, 22), QColor(92, 58, 34), QColor(52, 40, 30), QColor(150, 96, 48)};
    static const QColor skins[] = {QColor(248, 214, 180), QColor(236, 196, 158), QColor(222, 176, 136)};
    // Halving the number first gives neighbours the same hair colour: 4 and 5 both take hairs[2],
    // 4 with long hair and 5 with short.
    return Look{skins[number % 3], hairs[(number / 2) % 4], shirts[number % 8],
                number % 3 == 1 ? QColor(70, 60, 52) : QColor(46, 56, 84), number % 2 == 0};
}

QImage Transparent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A QImage of a given size starts with undefined pixels, so without the fill the unpainted
    // parts would hold garbage.
    image.fill(Qt::transparent);
    return image;
}

// A left-to-right shade, lighter at x1 and darker at x2. Both are in the painter's coordinates,
// not relative to the shape, so callers pass the shape's own edges.
QLinearGradient Shade(const QColor& colour, qreal x1, qreal x2)
{
    QLinearGradient gradient(x1, 0, x2, 0);
    gradient.setColorAt(0, colour.lighter(118));
    gradient.setColorAt(1, colour.darker(125));
    return gradient;
}

// A playing piece held in the fingers: a small stone with a light spot.
void Stone(QPainter& p, QPointF at, bool light)
{
    // The centre sits up and to the left of the stone's, which makes the light spot. The far edge
    // is about 6.6 from it, beyond the radius of 5, so the lower right rim is plain in the second
    // colour.
    QRadialGradient stone(at - QPointF(1.5, 1.5), 5);
    stone.setColorAt(0, light ? QColor(255, 255, 255) : QColor(120, 120, 130));
    stone.setColorAt(1, light ? QColor(200, 200, 206) : QColor(20, 20, 26));
    p.setPen(QPen(QColor(0, 0, 0, 90), 0.8));
    p.setBrush(stone);
    p.drawEllipse(at, 4.5, 4.5);
}

// Strokes the path twice, first wider and darker, then in its own colour, which leaves a rim of
// 0.8 on each side: a width of 8 lies over a stroke of 9.6. The brush is cleared because drawPath
// would otherwise fill the bent path with whatever brush was set last.
void Limb(QPainter& p, const QColor& colour, qreal width, const QPainterPath& path)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour.darker(130), width + 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// The body from the shoulders to the seat, shirt and trousers; turn moves the near shoulder.
void Torso(QPainter& p, const Look& look, qreal turn)
{
    p.setPen(QPen(look.trousers.darker(140), 1));
    p.setBrush(Shade(look.trousers, 18, 58));
    p.drawRoundedRect(QRectF(19, 98, 38, 22), 7, 7);
    QPainterPath shirt;
    // Both shoulder points shift with turn, while the neck point and the hem stay put: a turn of 3
    // puts the shoulders at 19 and 63 above a hem from 19 to 57.
    shirt.moveTo(16 + turn, 58);
    shirt.cubicTo(18 + turn, 50, 28, 48, 38, 48);
    shirt.cubicTo(48, 48, 58 + turn, 50, 60 + turn, 58);
    shirt.lineTo(57, 104);
    shirt.quadTo(38, 110, 19, 104);
    shirt.closeSubpath();
    p.setPen(QPen(look.shirt.darker(150), 1.2));
    p.setBrush(Shade(look.shirt, 16, 60));
    p.drawPath(shirt);
}

// A face turned by turn pixels (positive: to the viewer's right).
void FrontHead(QPainter& p, const Look& look, qreal turn)
{
    // Long hair goes down before the neck and face, which cover its middle and leave it showing at
    // the sides.
    if (look.longHair) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.hair.darker(110));
        p.drawRoundedRect(QRectF(21, 24, 34, 36), 10, 10);
    }
    p.setPen(QPen(look.skin.darker(135), 1));
    p.setBrush(look.skin);
    p.drawRect(QRectF(33, 40, 10, 10));  // the neck
    QRadialGradient face(QPointF(35 + turn, 28), 18);
    face.setColorAt(0, look.skin.lighter(108));
    face.setColorAt(1, look.skin.darker(112));
    p.setBrush(face);
    // The outline of the face stays fixed for every turn; only its highlight, eyes, cheeks, mouth
    // and fringe move, and that alone makes the head look turned.
    p.drawEllipse(QRectF(24, 16, 28, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QPointF(33 + turn, 31), 1.8, 2.2);
    p.drawEllipse(QPointF(43 + turn, 31), 1.8, 2.2);
    p.setBrush(QColor(230, 120, 110, 120));
    p.drawEllipse(QPointF(30 + turn, 37), 2.6, 1.6);
    p.drawEllipse(QPointF(46 + turn, 37), 2.6, 1.6);
    p.setPen(QPen(QColor(150, 70, 60), 1.2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 200 to
    // 340 degrees is the lower part of the ellipse: a smile.
    p.drawArc(QRectF(35 + turn, 36, 6, 4), 200 * 16, 140 * 16);
    QPainterPath hair;
    hair.moveTo(23, 30);
    hair.cubicTo(22, 12, 54, 10, 53, 30);
    hair.cubicTo(48, 22, 36 + turn, 20, 30 + turn, 24);
    hair.quadTo(26, 24, 23, 30);
    p.setPen(QPen(look.hair.darker(130), 1));
    p.setBrush(look.hair);
    p.drawPath(hair);
}

void BackHead(QPainter& p, const Look& look)
{
    p.setPen(QPen(look.skin.darker(135), 1));
    p.setBrush(look.skin);
    p.drawRect(QRectF(33, 40, 10, 10));
    // The ears come before the hair, which hides their inner parts and leaves about 2 pixels on
    // each side.
    p.drawEllipse(QRectF(22, 26, 6, 9));  // the ears
    p.drawEllipse(QRectF(48, 26, 6, 9));
    QRadialGradient hair(QPointF(34, 24), 20);
    hair.setColorAt(0, look.hair.lighter(135));
    hair.setColorAt(1, look.hair.darker(115));
    p.setPen(QPen(look.hair.darker(140), 1));
    p.setBrush(hair);
    p.drawEllipse(QRectF(24, 15, 28, 31));
    // Seen from behind, long hair lies over the neck, so it is drawn last, with the pen and
    // gradient still set from the head.
    if (look.longHair)
        p.drawRoundedRect(QRectF(23, 30, 30, 26), 9, 9);
}

// A player at the back of a table, facing the viewer; turn is -3, 0 or 3.
void FrontFigure(QPainter& p, const Look& look, qreal turn, bool playing)
{
    // Legs under the table: seen from the front, the knees come towards the viewer.
    Limb(p, look.trousers, 9, OpenPath({{29, 112}, {27, 132}, {27, 140}}));
    Limb(p, look.trousers, 9, OpenPath({{47, 112}, {49, 132}, {49, 140}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 34, 30));
    p.drawRoundedRect(QRectF(21, 138, 12, 7), 3, 3);
    p.drawRoundedRect(QRectF(43, 138, 12, 7), 3, 3);
    // The torso follows the legs so that the trouser block, which reaches down to 120, hides the
    // leg tops at 112.
    Torso(p, look, turn);
    Limb(p, look.shirt, 8, OpenPath({{19, 60}, {15, 82}, {22, 100}}));
    if (playing) {
        // The forearm folds back up from the elbow at (63, 80), bringing the hand in front of the
        // chest with the stone just above it.
        Limb(p, look.shirt, 8, OpenPath({{57, 60}, {63, 80}, {54, 70}}));
        Limb(p, look.skin, 5, OpenPath({{54, 70}, {50, 66}}));
        Stone(p, QPointF(49, 63), true);
    } else {
        Limb(p, look.shirt, 8, OpenPath({{57, 60}, {61, 82}, {54, 100}}));
        Limb(p, look.skin, 5, OpenPath({{54, 100}, {50, 102}}));
    }
    Limb(p, look.skin, 5, OpenPath({{22, 100}, {26, 102}}));
    p.setPen(QPen(look.shirt.darker(160), 1.2));
    p.drawLine(QPointF(34, 50), QPointF(38, 58));  // the collar
    p.drawLine(QPointF(42, 50), QPointF(38, 58));
    FrontHead(p, look, turn);
}

// A player at the front of a table, seen from behind; lean is -3, 0 or 3.
void BackFigure(QPainter& p, const Look& look, qreal lean, bool playing)
{
    // The torso is always drawn straight here; lean only shifts the reaching arm, so it changes
    // nothing when the player is not playing.
    Torso(p, look, 0);
    p.setPen(QPen(look.shirt.darker(150), 1));
    p.drawLine(QPointF(38, 52), QPointF(38, 100));  // the seam
    Limb(p, look.shirt, 8, OpenPath({{18, 60}, {14, 82}, {18, 98}}));
    if (playing) {
        // The arm reaches over the table to put a stone down.
        Limb(p, look.shirt, 8, OpenPath({{58, 60}, {64, 48}, {58 + lean, 34}}));
        Limb(p, look.skin, 5, OpenPath({{58 + lean, 34}, {57 + lean, 28}}));
        Stone(p, QPointF(57 + lean, 24), false);
    } else {
        Limb(p, look.shirt, 8, OpenPath({{58, 60}, {62, 82}, {58, 98}}));
    }
    BackHead(p, look);
}

// Figures on the left get 3 and those on the right -3, so both face the middle. Any value without
// a case of its own falls to default and gives a straight figure from behind.
void DrawFigure(QPainter& p, int direction, bool playing, const Look& look)
{
    switch (direction) {
    case kBackLeft:
        FrontFigure(p, look, 3, playing);
        break;
    case kBackCentre:
        FrontFigure(p, look, 0, playing);
        break;
    case kBackRight:
        FrontFigure(p, look, -3, playing);
        break;
    case kFrontLeft:
        BackFigure(p, look, 3, playing);
        break;
    case kFrontRight:
        BackFigure(p, look, -3, playing);
        break;
    default:
        BackFigure(p, look, 0, playing);
        break;
    }
}

const QColor kWood(156, 98, 52);

// A chair facing the viewer (its back behind the player), or seen from behind (its back in
// front); backOnly draws only the back and the legs under it, the piece that covers a player.
void Chair(QPainter& p, qreal w, qreal h, bool seenFromBehind, bool backOnly)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(kWood.darker(170), 1.2);
    // From the front the back ends at 0.54 of the height, exactly where the seat begins. From
    // behind it reaches 0.60 and overlaps the seat: at a height of 96 it ends at 57.6, over a seat
    // top at 51.84.
    const QRectF back(w * 0.16, h * 0.04, w * 0.68, h * (seenFromBehind ? 0.56 : 0.5));
    const QRectF seat(w * 0.08, h * 0.54, w * 0.84, h * 0.14);
    // The legs end at 0.97 of the height whatever their top, so the same code serves the full
    // chair and the shorter covering piece.
    const auto legs = [&](qreal top) {
        p.setPen(outline);
        p.setBrush(kWood.darker(125));
        for (qreal x : {w * 0.14, w * 0.78})
            p.drawRect(QRectF(x, top, w * 0.08, h * 0.97 - top));
    };
    if (!backOnly) {
        // Starting 2 pixels above the seat's lower edge lets the seat, drawn next, hide the joint.
        legs(seat.bottom() - 2);
        p.setPen(outline);
        p.setBrush(Shade(kWood, seat.left(), seat.right()));
        p.drawRoundedRect(seat, 4, 4);
    }
    if (seenFromBehind && backOnly)
        legs(back.bottom() - 2);
    p.setPen(outline);
    p.setBrush(Shade(seenFromBehind ? kWood.darker(110) : kWood, back.left(), back.right()));
    p.drawRoundedRect(back, w * 0.12, w * 0.12);
    p.setPen(QPen(kWood.lighter(130), 1.4));
    p.drawLine(QPointF(back.left() + 6, back.top() + 6), QPointF(back.right() - 6, back.top() + 6));
}

QImage RaisedHand()
{
    QImage image = Transparent(22, 26);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(4, 10, 14, 14), 4, 4);
    // The fingers are 3.4 wide at steps of 3.6. The outer two start 3 lower, at 4 instead of 1,
    // and all four run into the palm, which begins at 10.
    for (int i = 0; i < 4; ++i)
        hand.addRoundedRect(QRectF(4 + i * 3.6, 1 + (i == 0 || i == 3 ? 3 : 0), 3.4, 13), 1.7, 1.7);
    hand.addRoundedRect(QRectF(0.5, 12, 6, 4), 2, 2);  // the thumb
    p.setPen(QPen(QColor(150, 90, 20), 1.4));
    QLinearGradient fill(0, 0, 0, 26);
    fill.setColorAt(0, QColor(255, 236, 150));
    fill.setColorAt(1, QColor(246, 182, 50));
    p.setBrush(fill);
    // simplified() merges the overlapping parts into one outline. Without it the pen would trace
    // every finger inside the palm, and the path's default odd-even fill would leave holes where
    // two parts overlap.
    p.drawPath(hand.simplified());
    return image;
}

QImage Lock()
{
    QImage image = Transparent(20, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 124, 136), 3));
    p.setBrush(Qt::NoBrush);
    // The half circle ends at 8.5, where the two straight lines take over. They run to 11, just
    // inside the body, which is painted afterwards and covers their ends.
    p.drawArc(QRectF(4.5, 1.5, 11, 14), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 8.5), QPointF(4.5, 11));
    p.drawLine(QPointF(15.5, 8.5), QPointF(15.5, 11));
    QLinearGradient body(0, 10, 0, 24);
    body.setColorAt(0, QColor(255, 222, 110));
    body.setColorAt(1, QColor(206, 138, 24));
    p.setPen(QPen(QColor(130, 80, 10), 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 10.5, 17, 12.5), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 50, 10));
    p.drawEllipse(QPointF(10, 15.5), 2, 2);
    p.drawRect(QRectF(9.2, 16, 1.6, 4));
    return image;
}

// The table of the avatar picker: a round green table for four seen from the front.
QImage Table()
{
    QImage image = Transparent(158, 76);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kWood.darker(160), 1.4));
    p.setBrush(kWood.darker(120));
    p.drawRect(QRectF(72, 34, 14, 40));
    p.drawEllipse(QRectF(50, 66, 58, 9));
    // The top is painted after the post and foot, so it hides the post's upper end, from 34 down
    // to the rim.
    p.setBrush(Shade(kWood, 0, 158));
    p.drawEllipse(QRectF(2, 6, 154, 46));
    QRadialGradient felt(QPointF(70, 22), 80);
    felt.setColorAt(0, QColor(70, 160, 96));
    felt.setColorAt(1, QColor(28, 106, 60));
    p.setBrush(felt);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(10, 9, 138, 38));
    return image;
}

bool Save(const QImage& image, const std::string& path)
{
    // The folder error can be dropped because a folder that could not be made shows up as a failed
    // save below.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace

QImage RoomAvatarStrip(int number)
{
    const Look look = LookOf(number);
    QImage strip = Transparent(kAvatarWidth * 2 * kDirectionCount, kAvatarHeight);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int direction = 1; direction <= kDirectionCount; ++direction)
        for (int playing = 0; playing < 2; ++playing) {
            p.save();
            // Directions count from 1 and each takes two cells, resting then playing: direction 3
            // while playing starts at 2 * 2 * 76 + 76 = 380.
            p.translate((direction - 1) * 2 * kAvatarWidth + playing * kAvatarWidth, 0);
            // The clip is set after the move, so it is in the cell's own coordinates and keeps
            // strokes out of the neighbouring cells. The save and restore around it stop moves and
            // clips from adding up.
            p.setClipRect(0, 0, kAvatarWidth, kAvatarHeight);
            DrawFigure(p, direction, playing != 0, look);
            p.restore();
        }
    return strip;
}

QImage RoomChairStrip(int frameWidth, int frameHeight)
{
    QImage strip = Transparent(frameWidth * 8, frameHeight);
    QPainter p(&strip);
    for (int frame = 1; frame <= 8; ++frame) {
        // Frames up to 6 are compared with the direction codes: the front places show the chair
        // from behind, the others face the viewer. Frames 7 and 8 are two equal pictures of the
        // back alone, to be laid over a player.
        const bool behind = frame == kFrontLeft || frame == kFrontRight || frame == kFrontCentre || frame > 6;
        p.save();
        p.translate((frame - 1) * frameWidth, 0);
        p.setClipRect(0, 0, frameWidth, frameHeight);
        Chair(p, frameWidth, frameHeight, behind, frame > 6);
        p.restore();
    }
    return strip;
}

// The folder name must end with a separator, because "Room/" is appended directly. Existing
// pictures of the same names are overwritten.
bool WriteRoomSkin(const std::string& resourceFolder)
{
    const std::string room = resourceFolder + "Room/";
    // The cast is needed where u8 literals have type char8_t, as in C++20. The bytes stay UTF-8,
    // which is what QString::fromStdString expects in Save.
    bool ok = Save(RaisedHand(), room + reinterpret_cast<const char*>(u8"举手.png"));
    // Save stands to the left of && so that it runs even after an earlier failure; every picture
    // is tried, and one failure makes the result false.
    ok = Save(Lock(), room + "lock.png") && ok;
    ok = Save(Table(), room + "table.png") && ok;
    ok = Save(RoomChairStrip(65, 96), room + "chair.png") && ok;
    for (int number = 0; number < kAvatarCount; ++number)
        ok = Save(RoomAvatarStrip(number), room + "Avatar/player" + std::to_string(number) + ".png") && ok;
    return ok;
}
