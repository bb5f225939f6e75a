// The verification-code picture: four random digits, each in a tilted font of its own; a click draws a new code.
#include "VerifyCodeCtrl.h"

#include "platform/win/Brush.h"
#include "platform/win/DC.h"

#include <QFontMetricsF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The most a digit is tilted, in tenths of a degree: the drawn tilt (0 to 359) is scaled into 0 to
// this. Tilted further, a 7 reads as a 1 and a 9 as a 0 at the picture's size.
constexpr int kMaxTilt = 120;

// Where a digit goes in its cell: the font height that lets it fit there tilted, and the box its
// ink covers, tilted, from the point the text is drawn at.
struct DigitFit {
    int height;
    QRectF box;
};

QRectF TiltedInk(const LOGFONT& font, char digit)
{
    const QFontMetricsF metrics(CFont::MakeQFont(font));
    const QString text(QChar::fromLatin1(digit));
    QRectF ink = metrics.tightBoundingRect(text).translated(0, metrics.ascent());
    if (font.lfUnderline)
        ink |= QRectF(0, metrics.ascent() + metrics.underlinePos(), metrics.horizontalAdvance(text),
                      metrics.lineWidth());
    QTransform tilt;
    tilt.rotate(-font.lfEscapement / 10.0);  // as the text is drawn: counter-clockwise round its origin
    return tilt.mapRect(ink);
}

// The font's own height when the tilted digit fits in width x height; else the largest that does.
DigitFit FitDigit(LOGFONT font, char digit, double width, double height)
{
    QRectF box = TiltedInk(font, digit);
    for (int tries = 0; tries < 8 && (box.width() > width || box.height() > height) && font.lfHeight > 6; ++tries) {
        const double scale = std::min(width / box.width(), height / box.height());
        font.lfHeight = std::max(6, std::min(font.lfHeight - 1, static_cast<int>(std::floor(font.lfHeight * scale))));
        box = TiltedInk(font, digit);
    }
    return DigitFit{font.lfHeight, box};
}

}  // namespace

CVerifyCodeCtrl::CVerifyCodeCtrl()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

CVerifyCodeCtrl::~CVerifyCodeCtrl()
{
    DestroyWindow();
    for (CFont& font : m_fonts)
        font.DeleteObject();
}

BOOL CVerifyCodeCtrl::Create(CWnd* parent, const RECT& rect)
{
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, 0))
        return FALSE;
    NewCode();
    return TRUE;
}

// Never the code shown again: a code once typed (refused or used) is good no more.
void CVerifyCodeCtrl::NewCode()
{
    char code[8];
    do
        std::snprintf(code, sizeof code, "%04d", std::rand() % 10000);
    while (m_code == code);
    SetCode(code);
}

void CVerifyCodeCtrl::SetCode(const std::string& code)
{
    m_code = code;
    MakeFonts();
    if (m_hWnd)
        Invalidate(TRUE);
}

// Six rand() values a font, in this order: face, underline, italic, weight, tilt, height.
void CVerifyCodeCtrl::MakeFonts()
{
    for (CFont& font : m_fonts) {
        font.DeleteObject();
        const char* face = std::rand() % 2 == 0 ? "Arial" : "Times New Roman";
        const BYTE underline = static_cast<BYTE>(std::rand() % 2);
        const BYTE italic = static_cast<BYTE>(std::rand() % 2);
        const int weight = 300 + 100 * (std::rand() % 4);
        const int escapement = std::rand() % 360 * kMaxTilt / 360;
        const int height = 18 + std::rand() % 4;
        font.CreateFont(height, 0, escapement, 0, weight, italic, underline, 0, DEFAULT_CHARSET, 0, 0, 0, 48, face);
    }
}

// Dark enough to read on the white ground: each component at most 127.
COLORREF CVerifyCodeCtrl::NextTextColor()
{
    const int blue = std::rand() % 255 / 2;
    const int green = std::rand() % 255 / 2;
    const int red = std::rand() % 255 / 2;
    return RGB(red, green, blue);
}

// Four cells of equal width inside the frame, a digit in the middle of each, tilted round its own
// middle; a digit too large to fit its cell tilted is drawn smaller, so that none covers another
// or is cut by the picture's edges.
void CVerifyCodeCtrl::Paint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    if (m_code.size() == 4) {
        constexpr int kMargin = 2;  // the frame and a pixel of white inside it
        const double cell = (client.Width() - 2.0 * kMargin) / 4;
        const double inner = client.Height() - 2.0 * kMargin;
        for (int i = 0; i < 4; ++i) {
            LOGFONT logFont{};
            const bool hasFont = m_fonts[i].GetSafeHandle() && m_fonts[i].GetLogFont(&logFont);
            CFont fitted;
            QRectF box(0, 0, 0, 0);
            if (hasFont) {
                const DigitFit fit = FitDigit(logFont, m_code[static_cast<size_t>(i)], cell - 1, inner);
                box = fit.box;
                if (fit.height != logFont.lfHeight) {
                    logFont.lfHeight = fit.height;
                    fitted.CreateFontIndirect(&logFont);
                }
            }
            CFont* font = fitted.GetSafeHandle() ? &fitted : hasFont ? &m_fonts[i] : nullptr;
            CFont* old = font ? dc->SelectObject(font) : nullptr;
            dc->SetTextColor(NextTextColor());
            dc->SetBkMode(TRANSPARENT);
            const double middleX = kMargin + cell * i + cell / 2, middleY = kMargin + inner / 2;
            dc->TextOut(static_cast<int>(std::lround(middleX - box.center().x())),
                        static_cast<int>(std::lround(middleY - box.center().y())), &m_code[static_cast<size_t>(i)], 1);
            if (font)
                dc->SelectObject(old);
        }
    }
    CBrush frame(0xB99D7F);
    dc->FrameRect(&client, &frame);
}

LRESULT CVerifyCodeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        Paint(reinterpret_cast<CDC*>(wParam));
        return TRUE;
    case WM_LBUTTONDOWN:
        NewCode();
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_DESTROY: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        for (CFont& font : m_fonts)
            font.DeleteObject();
        return result;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
