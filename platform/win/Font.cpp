// A font made from a LOGFONT: face, pixel height, weight, style and escapement.
#include "Font.h"

#include "GbkText.h"

#include <cstring>
#include <mutex>

namespace {
// Every font here goes through MakeQFont, which turns a LOGFONT into a Qt font; an empty face gets
// this family directly, and the listed faces reach it through Qt's substitution table.
const char kCjkFamily[] = "WenQuanYi Micro Hei";

void AddSubstitutions()
{
    // The substitution table is shared by the whole process, so the entries go in once, however
    // many fonts are made.
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* face : {"宋体", "新宋体", "黑体", "微软雅黑", "楷体", "仿宋", "System"})
            QFont::insertSubstitution(FromGbk(face), kCjkFamily);
        QFont::insertSubstitution("SimSun", kCjkFamily);
    });
}
}  // namespace

QFont CFont::MakeQFont(const LOGFONT& logFont)
{
    AddSubstitutions();
    // A face that fills all 32 bytes has no terminator, so the length is bounded.
    QString face = FromGbk(std::string(logFont.lfFaceName, strnlen(logFont.lfFaceName, 32)));
    QFont font(face.isEmpty() ? QString(kCjkFamily) : face);
    // The sign is dropped: -16 and 16 both give 16 pixels.
    int height = logFont.lfHeight < 0 ? -logFont.lfHeight : logFont.lfHeight;
    font.setPixelSize(height > 0 ? height : 12);
    int weight = logFont.lfWeight <= 0 ? FW_NORMAL : logFont.lfWeight;
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

void CFont::FillLogFontFace(LOGFONT* logFont, const char* face)
{
    // Clearing first and copying at most one byte less than the field keeps the name terminated; a
    // null face leaves it empty.
    std::memset(logFont->lfFaceName, 0, sizeof logFont->lfFaceName);
    if (face)
        std::strncpy(logFont->lfFaceName, face, sizeof logFont->lfFaceName - 1);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont)
        return FALSE;
    auto* font = new HFONT__;
    // The record is kept beside the Qt font so that GetLogFont can return it as given, with the
    // fields MakeQFont doesn't read, such as the escapement.
    font->logFont = *logFont;
    font->font = MakeQFont(*logFont);
    return Attach(font);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, const char* face)
{
    LOGFONT lf{height,    width,   escapement,   orientation,   weight,  italic,         underline,
               strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily, {}};
    FillLogFontFace(&lf, face);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, const char* face, CDC*)
{
    LOGFONT lf{};
    // Adding 360, half the divisor, rounds to the nearest pixel: 110 (11 points) gives 10920 / 720
    // = 15, so the height is -15.
    lf.lfHeight = -((pointSize * 96 + 360) / 720);
    lf.lfCharSet = DEFAULT_CHARSET;
    FillLogFontFace(&lf, face);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* logFont) const
{
    if (!m_hObject || !logFont)
        return 0;
    *logFont = static_cast<HFONT>(m_hObject)->logFont;
    return sizeof(LOGFONT);
}
