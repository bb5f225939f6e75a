// A plain edit box that shows no context menu.
#include "InputEdit.h"

CInputEdit::~CInputEdit()
{
    DestroyWindow();
}

LRESULT CInputEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU)
        return 0;  // handled: no menu
    return CEdit::WindowProc(message, wParam, lParam);
}
