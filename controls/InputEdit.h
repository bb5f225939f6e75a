// A plain edit box that shows no context menu.
#pragma once

// UI thread only.

#include "Edit.h"

class CInputEdit : public CEdit {
public:
    CInputEdit() = default;
    ~CInputEdit() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
