// A number box whose lone "0" gives way to what is typed or pasted.
#include "NumberEdit.h"

namespace {
// A key that types part of a number: a digit or a minus sign, without Shift, Ctrl or Alt.
bool TypesNumber(WPARAM key)
{
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return false;
    return (key >= '0' && key <= '9') || key == VK_OEM_MINUS;
}
}  // namespace

// Selected, the 0 is replaced by what comes in, wherever the caret stood.
void CNumberEdit::SelectLoneZero()
{
    std::string text;
    GetWindowText(text);
    if (text == "0")
        SetSel(0, -1);
}

LRESULT CNumberEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_KEYDOWN && TypesNumber(wParam)) || message == WM_PASTE)
        SelectLoneZero();
    return CEdit::WindowProc(message, wParam, lParam);
}
