// The in-place editor windows of the tree-list: an edit box, or a combo box for choices.
#pragma once

// The editor sends its parent (the control) WM_COMMAND (id, TLEN_RETURN) for Return and
// (id, TLEN_ESCAPE) for Escape instead of handling them, answers WM_GETDLGCODE with
// DLGC_WANTALLKEYS, and reports the loss of focus as EN_KILLFOCUS (edit box) or CBN_KILLFOCUS
// (combo box). The combo box is a Qt combo box in the window: its list drops down as a pop-up of
// its own, so the window is only as high as its edit field. UI thread only.

#include "platform/win/Wnd.h"

#include <memory>

constexpr UINT CB_GETEDITSEL = 0x0140, CB_SETEDITSEL = 0x0142, CB_ADDSTRING = 0x0143, CB_GETCURSEL = 0x0147,
               CB_SETCURSEL = 0x014E;

// kind 0 edit box, 1 editable drop-down combo box, 2 drop-down list; hidden until shown.
std::unique_ptr<CWnd> CreateTreeListEditor(CWnd* control, int kind, UINT id);
// Types the character of a key (a letter or digit) into the editor, replacing its selection.
void TypeIntoEditor(CWnd* editor, UINT key, bool shift);
