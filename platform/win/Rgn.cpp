// A region: a set of pixels made of rectangles, combined and moved.
#include "Rgn.h"

#include <QPolygon>

namespace {
// Turns exclusive edges into Qt's corner form, whose bottom-right point is the last pixel inside:
// 0 to 10 becomes 0 to 9, still 10 wide.
QRect ToQRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
}  // namespace

HRGN CreateRegionHandle(const QRegion& region)
{
    auto* handle = new HRGN__;
    handle->region = region;
    return handle;
}

BOOL CRgn::Create(QRegion region)
{
    return Attach(CreateRegionHandle(region));
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    // Edges given in reverse are put in order, so 10 to 0 covers the same pixels as 0 to 10.
    // SetRectRgn treats such edges as empty instead.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return Create(QRegion(ToQRect(left, top, right, bottom)));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    // Fewer than three points enclose no area, so no region is made.
    if (!points || count < 3)
        return FALSE;
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(points[i].x, points[i].y);
    // Fill mode 1 is ALTERNATE (odd-even), 2 WINDING.
    return Create(QRegion(polygon, fillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill));
}

BOOL CRgn::CreateFromRects(const std::vector<RECT>& rects)
{
    std::vector<QRect> qrects;
    qrects.reserve(rects.size());
    // Rectangles without area are left out. An empty list still creates a region, one without
    // pixels.
    for (const RECT& r : rects)
        if (r.right > r.left && r.bottom > r.top)
            qrects.push_back(ToQRect(r.left, r.top, r.right, r.bottom));
    QRegion region;
    region.setRects(qrects.data(), static_cast<int>(qrects.size()));
    return Create(region);
}

// Returns a copy, so changing it leaves the handle's region alone. A missing handle reads as an
// empty region, so callers that must tell the two apart test m_hObject themselves.
QRegion CRgn::Region() const
{
    auto* handle = static_cast<HRGN>(m_hObject);
    return handle ? handle->region : QRegion();
}

int CRgn::KindOf(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CRgn::GetRegionKind() const
{
    return m_hObject ? KindOf(Region()) : ERROR;
}

// This region needs a handle beforehand, since only the pixels behind it are replaced. src2 may be
// null for RGN_COPY alone, and a source without a handle counts as empty. ERROR leaves the pixels
// unchanged.
int CRgn::CombineRgn(const CRgn* src1, const CRgn* src2, int mode)
{
    auto* handle = static_cast<HRGN>(m_hObject);
    if (!handle || !src1 || (mode != RGN_COPY && !src2))
        return ERROR;
    // Both operands are read before the result is stored, so this region may also be src1 or src2.
    QRegion a = src1->Region();
    switch (mode) {
    case RGN_AND:
        handle->region = a & src2->Region();
        break;
    case RGN_OR:
        handle->region = a | src2->Region();
        break;
    case RGN_XOR:
        handle->region = a ^ src2->Region();
        break;
    // Order matters here: what remains is src1 without the pixels of src2.
    case RGN_DIFF:
        handle->region = a - src2->Region();
        break;
    case RGN_COPY:
        handle->region = a;
        break;
    default:
        return ERROR;
    }
    return KindOf(handle->region);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    auto* handle = static_cast<HRGN>(m_hObject);
    if (!handle)
        return ERROR;
    handle->region.translate(dx, dy);
    return KindOf(handle->region);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    // Reuses the existing handle, and does nothing when there is none.
    if (auto* handle = static_cast<HRGN>(m_hObject))
        handle->region = right > left && bottom > top ? QRegion(ToQRect(left, top, right, bottom)) : QRegion();
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return Region().contains(QPoint(x, y)) ? TRUE : FALSE;
}

int CRgn::GetRgnBox(RECT* box) const
{
    if (!m_hObject || !box)
        return ERROR;
    // Qt's right() and bottom() name the last pixel inside, so one is added to get exclusive edges
    // back: 0 to 9 is reported as 0 to 10.
    QRect r = Region().boundingRect();
    *box = r.isEmpty() ? RECT{0, 0, 0, 0} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return GetRegionKind();
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    return other && Region() == other->Region() ? TRUE : FALSE;
}
