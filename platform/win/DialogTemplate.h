// The dialog templates: a dialog's size, style, caption, font and controls by its template id.
#pragma once

// Stands in for the dialog resources of the programs: a template is a table in C++, one line a
// control, in the order the controls are made (their tab order). Safe from any thread.

#include "WinDefs.h"

#include <string>
#include <vector>

// One control of a template.
struct DialogControl {
    std::string className;  // "Button", "Edit", "Static" or "ComboBox" (any case); another class
                            // gives a plain window that keeps the id and the place
    int id = 0;
    std::string text;  // GBK
    DWORD style = 0;  // WS_CHILD is added; WS_VISIBLE shows it, as in a compiled template
    int x = 0, y = 0, cx = 0, cy = 0;  // in dialog units, or pixels for a template in pixels
    DWORD exStyle = 0;
};

struct DialogTemplate {
    int width = 400;  // pixels, or dialog units with dialogUnits
    int height = 300;
    DWORD style = WS_POPUP;  // add WS_VISIBLE for a modeless dialog shown at once; WS_CHILD
                             // makes a modeless dialog with a parent a page inside it
    std::string caption;  // GBK
    std::vector<DialogControl> controls{};  // made in this order, before WM_INITDIALOG
    bool dialogUnits = false;  // sizes and places in dialog units of the dialog's font
    std::string font{};  // the font of the dialog and its controls (GBK face), and its
    int fontPoints = 0;  // size in points; none when 0
};

void RegisterDialogTemplate(UINT id, const DialogTemplate& dialog);
// The registered template, or the default one for an unknown id.
DialogTemplate FindDialogTemplate(UINT id);
