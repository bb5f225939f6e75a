// A short text of digits drawn with glyphs cut from one image strip.
#include "LevelCtrl.h"

#include "platform/win/PaintDC.h"
#include "platform/win/WindowHost.h"

// Draws a text as a row of equally wide glyphs from a strip it does not own. Create checks and
// stores its input, then makes the window; WM_PAINT goes through the virtual Paint to DrawGlyphs,
// so a derived class can add its own ground and say so through PaintsItsGround.
CLevelCtrl::CLevelCtrl() = default;

CLevelCtrl::~CLevelCtrl()
{
    DestroyWindow();
}

BOOL CLevelCtrl::Create(CImage* strip, int glyphCount, const std::string& text, int spacing, int x, int y, int, int,
                        CWnd* parent)
{
    if (!strip || strip->IsNull() || glyphCount <= 0 || text.empty())
        return FALSE;
    m_strip = strip;
    m_glyphCount = glyphCount;
    m_text = text;
    m_spacing = spacing;
    // The division comes first and drops any remainder: a 105-pixel strip of 10 glyphs and the
    // text "25" give 10 * 2 = 20.
    m_width = strip->GetWidth() / glyphCount * static_cast<int>(text.size());
    m_height = strip->GetHeight();
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(x, y, x + m_width, y + m_height), parent,
                      0))
        return FALSE;
    // Only the glyphs are drawn: around them and through their translucent edges the parent shows.
    if (CWindowHost* host = CWindowHost::FromHwnd(m_hWnd); host && !PaintsItsGround())
        host->SetSeeThrough(true);
    return TRUE;
}

void CLevelCtrl::DrawGlyphs(CDC* dc)
{
    if (!m_strip || m_strip->IsNull())
        return;
    const int glyphWidth = m_strip->GetWidth() / m_glyphCount;
    const int height = m_strip->GetHeight();
    int x = 0;
    for (char c : m_text) {
        const int v = c >= '0' && c <= '9' ? c - '0' : 0;
        // The source starts v glyph widths into the strip: with 10-pixel glyphs, '7' is cut from x
        // = 70.
        if (v < m_glyphCount)
            m_strip->AlphaBlend(dc, x, 0, glyphWidth, height, v * glyphWidth, 0, glyphWidth, height);
        x += glyphWidth + m_spacing;
    }
}

void CLevelCtrl::Paint(CDC* dc)
{
    DrawGlyphs(dc);
}

LRESULT CLevelCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return TRUE;  // Paint draws what shows
    if (message == WM_PAINT) {
        // Constructed even without a strip, because it validates the update region; otherwise
        // WM_PAINT would keep coming.
        CPaintDC dc(this);
        if (m_strip)
            Paint(&dc);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
