// The base of the controls with an owner-drawn form: they draw on the WM_DRAWITEM reflected to them.
#include "OwnerDrawCtrl.h"

void COwnerDrawCtrl::DrawItem(DRAWITEMSTRUCT*) {}

BOOL COwnerDrawCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    if (result)
        *result = TRUE;
    return TRUE;
}
