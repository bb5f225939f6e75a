// What the tree-list stands on: its header and tooltip child windows, and image lists.
#pragma once

// The control speaks to its header ("SysHeader32") and tooltip ("tooltips_class32") only through
// their window messages (HDM_*, HDN_*, TTM_*, TTN_*) and draws images through the ImageList_*
// calls. UI thread only.

#include "platform/win/HeaderCtrl.h"
#include "platform/win/ImageList.h"
#include "platform/win/ToolTipCtrl.h"

// The header child of the control (visible, HDS_BUTTONS), or null on failure.
HWND CreateTreeListHeader(CWnd* control, const RECT& rect, UINT id);
// The tracking tooltip owned by the control, with its one tool (the control's window, text by
// TTN_NEEDTEXTA) and a maximum tip width of 10000; null on failure.
HWND CreateTreeListTip(CWnd* control, UINT id);
// The tooltip's tool, as TTM_TRACKACTIVATE names it.
TOOLINFOA TreeListTipTool(HWND control);
// Whether the tooltip window shows a tip now.
bool TreeListTipShown(HWND tip);
// Adds a 32-bit picture's frames to a masked list; the first index or -1.
int TreeListAddPicture(HIMAGELIST list, const QImage& picture, COLORREF mask);
