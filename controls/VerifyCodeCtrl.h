// The verification-code picture: four random digits, each in a tilted font of its own; a click draws a new code.
#pragma once

// UI thread only. The code and its fonts come from the C library's rand(); constructing a
// control reseeds it with the current second. Colours are drawn anew at every paint.

#include "platform/win/Font.h"
#include "platform/win/Wnd.h"

#include <string>

class CVerifyCodeCtrl : public CWnd {
public:
    CVerifyCodeCtrl();
    ~CVerifyCodeCtrl() override;

    // A visible child at rect (parent's client coordinates) showing a first code; FALSE and no
    // code when the window cannot be made.
    BOOL Create(CWnd* parent, const RECT& rect);
    // rand() % 10000 as four digits ("%04d").
    void NewCode();
    // Stores the code, makes its four fonts and repaints. A code not four characters long is
    // not drawn (white ground and frame only).
    void SetCode(const std::string& code);
    std::string GetCode() const { return m_code; }
    const CFont& GetCharFont(int i) const { return m_fonts[i]; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The next digit colour: blue, green and red from three rand() values, each % 255 halved
    // (dark on the white ground).
    static COLORREF NextTextColor();

private:
    void MakeFonts();
    void Paint(CDC* dc);

    std::string m_code;
    CFont m_fonts[4];
};
