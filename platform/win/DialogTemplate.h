// The dialog templates: a dialog's size, style and caption by its template id.
#pragma once

// Stands in for the dialog resources of the programs. Safe from any thread.

#include "WinDefs.h"

#include <string>

struct DialogTemplate {
    int width = 400;    // pixels
    int height = 300;
    DWORD style = WS_POPUP;  // add WS_VISIBLE for a modeless dialog shown at once; WS_CHILD
                             // makes a modeless dialog with a parent a page inside it
    std::string caption;     // GBK
};

void RegisterDialogTemplate(UINT id, const DialogTemplate& dialog);
// The registered template, or the default one for an unknown id.
DialogTemplate FindDialogTemplate(UINT id);
