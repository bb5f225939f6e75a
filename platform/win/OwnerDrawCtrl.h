// The base of the controls with an owner-drawn form: they draw on the WM_DRAWITEM reflected to them.
#pragma once

// A control whose owner-drawn form (BS_OWNERDRAW, SS_OWNERDRAW, HDF_OWNERDRAW, LVS_OWNERDRAWFIXED)
// sends WM_DRAWITEM to its parent, which reflects it back: the control draws it in DrawItem and
// answers TRUE. Every other notification goes on as CWnd's. UI thread only.

#include "Wnd.h"

class COwnerDrawCtrl : public CWnd {
public:
    // Draws one owner-drawn item (the control itself for a button or a static); nothing here.
    virtual void DrawItem(DRAWITEMSTRUCT* item);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
