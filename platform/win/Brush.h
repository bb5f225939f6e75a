// A brush: a solid colour or nothing (hollow).
#pragma once

// Stands in for the class library's brush class. Used on one thread at a time.

#include "GdiObject.h"

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }

    BOOL CreateSolidBrush(COLORREF color)
    {
        auto* brush = new HBRUSH__;
        brush->color = color;
        return Attach(brush);
    }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush) { return FromHandleOf<CBrush>(brush); }
};
