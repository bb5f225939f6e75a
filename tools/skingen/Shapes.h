// Small drawing helpers the skin's pictures share.
#pragma once

#include <QPainterPath>
#include <QPolygonF>

#include <initializer_list>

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
