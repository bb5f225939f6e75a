// What the skinned service dialogs of a room do alike: load their frame, place their controls in it.
#include "ServiceDialogFrame.h"

#include "foundation/base/Log.h"
#include "platform/win/MessageBox.h"

bool LoadServiceSkin(CSkinDialog& dialog, long skin, int width, int height)
{
    if (!dialog.LoadSkin(skin)) {
        AfxMessageBox("平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", MB_ICONERROR);
        Log(LOG_ERROR, "边框图片装载失败...");
        return false;
    }
    dialog.SetFrameSize(width, height);
    return true;
}

void MoveIntoContent(CSkinDialog& dialog, std::initializer_list<int> ids)
{
    const CPoint origin = dialog.GetContentRect().TopLeft();
    for (int id : ids) {
        CWnd* control = dialog.GetDlgItem(id);
        if (!control)
            continue;
        CRect place;
        control->GetWindowRect(&place);
        dialog.ScreenToClient(&place);
        place.OffsetRect(origin.x, origin.y);
        control->MoveWindow(&place);
    }
}
