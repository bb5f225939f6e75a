// What the tree-list stands on: its header and tooltip child windows, and image lists.
#include "TreeListParts.h"

#include "platform/win/GdiObject.h"

namespace {

constexpr LPARAM kTipMaxWidth = 10000;  // pixels: a tip's text is never wrapped

}  // namespace

HWND CreateTreeListHeader(CWnd* control, const RECT& rect, UINT id)
{
    return CreateHeaderWindow(WS_VISIBLE | HDS_BUTTONS, rect, control, id);
}

// TTM_TRACKACTIVATE finds the tool by hwnd and uId together, so later calls must build it here to
// match the one added in CreateTreeListTip.
TOOLINFOA TreeListTipTool(HWND control)
{
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = control;
    tool.uId = reinterpret_cast<uintptr_t>(control);
    // With no stored text, the tooltip asks the control through TTN_NEEDTEXTA when it needs some.
    tool.lpszText = LPSTR_TEXTCALLBACK;
    return tool;
}

HWND CreateTreeListTip(CWnd* control, UINT id)
{
    HWND tip = CreateToolTipWindow(control, 0);
    if (!tip)
        return nullptr;
    CWnd* wnd = CWnd::FromHandle(tip);
    wnd->SetDlgCtrlID(static_cast<int>(id));
    TOOLINFOA tool = TreeListTipTool(control->GetSafeHwnd());
    wnd->SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    wnd->SendMessage(TTM_SETMAXTIPWIDTH, 0, kTipMaxWidth);
    return tip;
}

bool TreeListTipShown(HWND tip)
{
    return tip && ::IsWindow(tip) && CWnd::FromHandle(tip)->IsWindowVisible();
}

int TreeListAddPicture(HIMAGELIST list, const QImage& picture, COLORREF mask)
{
    // RGB32 carries no alpha, so transparency comes from the mask colour alone.
    HBITMAP bitmap = CreateBitmapFromImage(picture.convertToFormat(QImage::Format_RGB32), 32);
    int first = ImageList_AddMasked(list, bitmap, mask);
    // The list keeps its own copy of the pixels, so the bitmap is deleted whether or not adding
    // succeeded.
    DeleteObject(bitmap);
    return first;
}
