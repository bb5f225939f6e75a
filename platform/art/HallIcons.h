// The hall's small pictures: logo, advert, card, the 16-pixel icon strip, chat kinds and pictograms.
#pragma once

#include <QImage>

class QPainter;
class QRectF;
class QColor;

// What the pictures show, drawn in a 16 x 16 box (scaled for larger ones).
enum class Glyph {
    kSun,
    kMoon,
    kStar,
    kCard,
    kTrophy,
    kBubble,
    kGear,
    kHouse,
    kGift,
    kBag,
    kCoin,
    kPerson,
    kQuestion,
    kGlobe,
    kInfo,
    kBell,
    kPeople,
    kCrown,
    kFlower,
    kMegaphone,
    kHeart,
    kShield,
    kDice,
    kBolt,
    kFlag,
    kEnvelope,
    kBank,
    kGem,
};

// The glyph in its own colours inside the box.
void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box);
// The glyph's shape in one colour (the function buttons' white pictograms).
void DrawGlyphInk(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink);

// The hall's logo with alpha, size x size: a red badge with a gold rim and the character 乐.
QImage LogoPicture(int size);
// "ico.png": 14 glyphs of 16 x 16 with alpha. 0-2 are the level signs the player card draws
// (0 sixteen levels, 1 four, 2 one), 7 the home page's tab; the others are page icons.
QImage SmallIconStrip();
// "msg.bmp": the 17 chat-kind icons, 42 x 16 each on the key colour 0xFF00FF, smoothed against
// the chat's background 0xF9F4F4.
QImage ChatKindStrip();
// The advert band's own picture (320 x 50), shown when no advert page is set.
QImage AdvertPicture();
// The player card's background (364 x 101) with the avatar's frame at (11, 11, 64 x 64).
QImage CardBackground();
// The card's bean ("coin3.png") and charm ("charm.png") signs, 16 x 16 with alpha.
QImage BeanIcon();
QImage CharmIcon();
// A game's tab icon (game/<name>/<name>.png, 16 x 16): the sample game's board with its marks.
QImage SampleGameIcon();
