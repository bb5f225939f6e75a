// A number box whose lone "0" gives way to what is typed or pasted.
#pragma once

// A box that holds just "0" (the value a limit or a count starts with) is replaced by the first
// digit or minus sign typed, or by a paste, rather than keeping the 0 before it ("050" for 50).
// Bound to a dialog's edit box with SubclassDlgItem. UI thread only.

#include "Edit.h"

class CNumberEdit : public CEdit {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SelectLoneZero();
};
