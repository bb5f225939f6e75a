// A region: a set of pixels made of rectangles, combined and moved.
#pragma once

// Stands in for the class library's region class. Used on one thread at a time.

#include "GdiObject.h"
#include "Rect.h"

#include <vector>

class CRgn : public CGdiObject {
public:
    CRgn() = default;

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    // The union of the rectangles (the region-data form of a region).
    BOOL CreateFromRects(const std::vector<RECT>& rects);

    // Sets this region to src1 (mode) src2; the result kind (NULLREGION ...) or ERROR.
    int CombineRgn(const CRgn* src1, const CRgn* src2, int mode);
    int OffsetRgn(int dx, int dy);
    void SetRectRgn(int left, int top, int right, int bottom);
    BOOL PtInRegion(int x, int y) const;
    int GetRgnBox(RECT* box) const;
    int GetRegionKind() const;
    BOOL EqualRgn(const CRgn* other) const;

    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN region) { return FromHandleOf<CRgn>(region); }

    // The region's pixels; an empty region when there is no handle.
    QRegion Region() const;
    static int KindOf(const QRegion& region);

private:
    BOOL Create(QRegion region);
};

// A new region handle (owned by the caller) with the given pixels.
HRGN CreateRegionHandle(const QRegion& region);
