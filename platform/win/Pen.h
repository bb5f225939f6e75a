// A pen: line style, width and colour.
#pragma once

// Stands in for the class library's pen class. Used on one thread at a time.

#include "GdiObject.h"

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    BOOL CreatePen(int style, int width, COLORREF color)
    {
        auto* pen = new HPEN__;
        pen->style = style;
        pen->width = width;
        pen->color = color;
        return Attach(pen);
    }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen) { return FromHandleOf<CPen>(pen); }
};
