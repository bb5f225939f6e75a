// The verification-code picture: four random digits, each in a tilted font of its own; a click draws a new code.
#include "VerifyCodeCtrl.h"

#include "platform/win/Brush.h"
#include "platform/win/DC.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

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
        const int escapement = std::rand() % 360;
        const int height = 18 + std::rand() % 4;
        font.CreateFont(height, 0, escapement, 0, weight, italic, underline, 0, DEFAULT_CHARSET, 0, 0,
                        0, 48, face);
    }
}

COLORREF CVerifyCodeCtrl::NextTextColor()
{
    const int blue = std::rand() % 255;
    const int green = std::rand() % 255;
    const int red = std::rand() % 255;
    return RGB(red, green, blue);
}

void CVerifyCodeCtrl::Paint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    if (m_code.size() == 4) {
        int x = 0;
        for (int i = 0; i < 4; ++i) {
            CFont* old = m_fonts[i].GetSafeHandle() ? dc->SelectObject(&m_fonts[i]) : nullptr;
            dc->SetTextColor(NextTextColor());
            dc->SetBkMode(TRANSPARENT);
            dc->TextOut(x, 0, &m_code[static_cast<size_t>(i)], 1);
            x += dc->GetTextExtent(&m_code[static_cast<size_t>(i)], 1).cx + 1;
            if (m_fonts[i].GetSafeHandle())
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
