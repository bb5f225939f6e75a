// Small drawing helpers the skin's pictures share.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>
#include <initializer_list>

// A picture of the size, every pixel transparent (not premultiplied).
inline QImage ClearImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// What draws a picture.
using Painter = std::function<void(QPainter&)>;

// A picture of the size drawn smoothly on a transparent ground (not premultiplied).
inline QImage Drawn(int width, int height, const Painter& draw)
{
    QImage image = ClearImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

// The skin's CJK font at a pixel size (whole pixels).
inline QFont SkinFont(qreal pixels, bool bold)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(static_cast<int>(pixels));
    font.setBold(bold);
    return font;
}

// The line through the points, in their order.
inline QPainterPath OpenPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    return path;
}

// The same line closed back to its first point.
inline QPainterPath ClosedPath(std::initializer_list<QPointF> points)
{
    QPainterPath path = OpenPath(points);
    path.closeSubpath();
    return path;
}

// One cubic piece of a curve: its two control points and its end.
struct Curve {
    QPointF control1, control2, end;
};

// The curve from the start through the pieces, in their order.
inline QPainterPath CurvePath(QPointF start, std::initializer_list<Curve> curves)
{
    QPainterPath path(start);
    for (const Curve& curve : curves)
        path.cubicTo(curve.control1, curve.control2, curve.end);
    return path;
}
