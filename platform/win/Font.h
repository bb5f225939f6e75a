// A font made from a LOGFONT: face, pixel height, weight, style and escapement.
#pragma once

// Stands in for the class library's font class. Faces the system lacks ("宋体" and the other
// Chinese faces, "System") are drawn with the installed "WenQuanYi Micro Hei".
// Used on one thread at a time; fonts need the application object.

#include "GdiObject.h"

class CDC;

class CFont : public CGdiObject {
public:
    CFont() = default;

    BOOL CreateFontIndirect(const LOGFONT* logFont);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const char* face);
    // Point size in tenths of a point, at 96 pixels per inch.
    BOOL CreatePointFont(int pointSize, const char* face, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* logFont) const;

    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font) { return FromHandleOf<CFont>(font); }

    // The Qt font for a LOGFONT (pixel size |height|, 12 when 0).
    static QFont MakeQFont(const LOGFONT& logFont);
    static void FillLogFontFace(LOGFONT* logFont, const char* face);
};
