// The pictures of the service dialogs: the match board and hand, the welfare banner, the flower
// exchange's arrow and the card dialog's face.
#include "ServiceDialogSkin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/art/Shapes.h"

// Paints each picture of the service dialogs in memory and returns it to the caller; nothing is
// kept between calls, so their order is free. Four pictures hand a painting lambda and their size
// to Drawn, while the banner and the card face set up their own image and painter. Shapes are
// given in pixels for one fixed size, so a change of size means new coordinates too.
QImage MatchBoard()
{
    return Drawn(640, 108, [](QPainter& painter) {
        QLinearGradient fill(0, 0, 0, 108);
        fill.setColorAt(0, QColor(0xFF, 0xFB, 0xEE));
        fill.setColorAt(1, QColor(0xFC, 0xEF, 0xCF));
        painter.setPen(QPen(QColor(0xE0, 0xB8, 0x6A), 1.5));
        painter.setBrush(fill);
        // Set in by 1 pixel, so that the outer half of the 1.5 pixel pen (0.75) stays inside the
        // picture.
        painter.drawRoundedRect(QRectF(1, 1, 638, 106), 10, 10);
        // The icon's well and a rule between the two columns of facts.
        painter.setPen(QPen(QColor(0xEB, 0xCF, 0x93), 1));
        painter.setBrush(QColor(0xFF, 0xFF, 0xFF, 0xB0));
        painter.drawRoundedRect(QRectF(28, 16, 76, 76), 8, 8);
        painter.drawLine(QPointF(400, 30), QPointF(400, 98));
    });
}

// An arrow pointing right, mirrored about y = 14: the shaft spans 9 to 19, the head 2 to 26.
QImage MatchHand()
{
    return Drawn(40, 28, [](QPainter& painter) {
        painter.setPen(QPen(QColor(0xC8, 0x6C, 0x0E), 1.2));
        painter.setBrush(QColor(0xF7, 0x9A, 0x30));
        painter.drawPath(ClosedPath({{2, 9}, {24, 9}, {24, 2}, {38, 14}, {24, 26}, {24, 19}, {2, 19}}));
    });
}

QImage MatchIcon()
{
    return Drawn(64, 64, [&](QPainter& painter) {
        // Rows below 44 keep the end colour, so the foot at 46 to 52 is plain dark gold.
        QLinearGradient gold(0, 6, 0, 44);
        gold.setColorAt(0, QColor(0xFF, 0xE0, 0x7A));
        gold.setColorAt(1, QColor(0xE3, 0x9A, 0x12));
        painter.setPen(QPen(QColor(0xB0, 0x70, 0x0A), 1.5));
        painter.setBrush(gold);
        QPainterPath cup;
        cup.moveTo(16, 8);
        cup.lineTo(48, 8);
        // The two curves mirror each other about x = 32 and meet at (32, 38), where the stem
        // begins; the second ends at the starting point and so closes the cup.
        cup.cubicTo(48, 30, 40, 38, 32, 38);
        cup.cubicTo(24, 38, 16, 30, 16, 8);
        painter.drawPath(cup);
        painter.drawRect(QRectF(28, 38, 8, 8));
        painter.drawRoundedRect(QRectF(20, 46, 24, 6), 2, 2);
    });
}

QImage WelfareBanner(bool withText)
{
    QImage image(392, 50, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 392, 0);
    fill.setColorAt(0, QColor(0xFF, 0xF3, 0xD6));
    fill.setColorAt(1, QColor(0xFF, 0xDE, 0x9E));
    // The fill is opaque and covers every pixel, which a new QImage needs as its contents start
    // undefined.
    painter.fillRect(image.rect(), fill);
    // A few beans along the right edge.
    painter.setPen(QPen(QColor(0xB8, 0x6A, 0x10), 1));
    for (int i = 0; i < 5; ++i) {
        painter.setBrush(QColor(0xF2, 0xA7, 0x2E));
        // Odd beans sit 16 lower. The last one ends at x = 300 + 64 + 14 = 378 and the lower ones
        // at y = 42, inside the 392 x 50 picture; the texts' boxes stop at x = 300, where the
        // beans begin.
        painter.drawEllipse(QRectF(300 + i * 16, 8 + (i % 2) * 16, 14, 18));
    }
    if (withText) {
        painter.setFont(SkinFont(18, true));
        painter.setPen(QColor(0xC0, 0x3A, 0x0A));
        painter.drawText(QRect(20, 2, 280, 28), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(u8"每日免费领取欢乐豆"));
        painter.setFont(SkinFont(12, false));
        painter.setPen(QColor(0x7A, 0x4A, 0x12));
        painter.drawText(QRect(20, 28, 280, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(u8"欢乐豆不足时，每天可以免费领取几次"));
    }
    return image;
}

QImage ExchangeArrow()
{
    return Drawn(44, 100, [](QPainter& painter) {
        QLinearGradient fill(0, 0, 44, 0);
        fill.setColorAt(0, QColor(0xFF, 0xC8, 0xDC));
        fill.setColorAt(1, QColor(0xE8, 0x4C, 0x84));
        painter.setBrush(fill);
        painter.setPen(QPen(QColor(0xC8, 0x3A, 0x6E), 1));
        // Mirrored about y = 50, with the tip at x = 42; the fill darkens towards it.
        painter.drawPath(ClosedPath({{4, 34}, {22, 34}, {22, 18}, {42, 50}, {22, 82}, {22, 66}, {4, 66}}));
    });
}

QImage NoviceCardFace()
{
    QImage image(430, 196, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient face(0, 0, 0, image.height());
    face.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    face.setColorAt(1, QColor(0xE4, 0xEF, 0xFB));
    painter.fillRect(image.rect(), face);
    QLinearGradient band(0, 0, 0, 27);
    band.setColorAt(0, QColor(0x5C, 0xA8, 0xF0));
    band.setColorAt(1, QColor(0x2A, 0x7C, 0xD6));
    painter.fillRect(QRect(0, 0, image.width(), 27), band);
    painter.setPen(QColor(0xB9, 0xD2, 0xEE));
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
    // The codes' panel: its top line runs between the "没有充值卡？" link (300, 38, 100 x 15) and
    // the prompt (60, 55), and it holds the four boxes (y 74, 21 high).
    painter.drawRoundedRect(QRectF(40.5, 53.5, 350, 57), 6, 6);
    painter.setPen(QColor(0x1F, 0x5B, 0xA8));
    // Without this the white brush of the panel would fill the frame and cover all that was
    // painted before.
    painter.setBrush(Qt::NoBrush);
    // The pen adds a pixel to the right and at the bottom, so one less in each direction puts the
    // line on the picture's last column and row.
    painter.drawRect(QRect(0, 0, image.width() - 1, image.height() - 1));
    return image;
}
