// A short text of digits drawn with glyphs cut from one image strip.
#pragma once

// UI thread only. The strip belongs to the owner and must outlive the control.

#include "platform/win/Image.h"
#include "platform/win/Wnd.h"

#include <string>

class CLevelCtrl : public CWnd {
public:
    CLevelCtrl();
    ~CLevelCtrl() override;

    // A visible child at (x, y), (strip width / glyphCount) x text length wide and as high as
    // the strip. FALSE (no window) for a strip not loaded, a count not above 0 or an empty text.
    BOOL Create(CImage* strip, int glyphCount, const std::string& text, int spacing, int x, int y, int unused1,
                int unused2, CWnd* parent);
    std::string GetText() const { return m_text; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Glyph v for each digit v (other characters count as 0; a glyph the strip lacks is left
    // out, its place kept), left to right from the client's top-left corner.
    void DrawGlyphs(CDC* dc);
    virtual void Paint(CDC* dc);
    // Whether Paint covers the whole control; else the parent shows around the glyphs.
    virtual bool PaintsItsGround() const { return false; }

    int m_glyphCount = 0;
    CImage* m_strip = nullptr;
    std::string m_text;
    int m_spacing = 0;
    int m_width = 0;
    int m_height = 0;
};
