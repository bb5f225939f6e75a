// What the skinned service dialogs of a room share: their template, frame and close button, and their controls' place.
#include "ServiceDialog.h"

#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/MessageBox.h"

namespace {

// Gives the derived service dialogs their shared frame and a close button that only hides the
// window. The constructor registers the template under its id, OpenFrame then loads the skin and
// adds the button, and MoveIntoContent shifts the controls into the area inside the frame. A click
// comes back through OnButtonClick.
constexpr int kServiceCloseButton = 1000;

}  // namespace

CServiceDialog::CServiceDialog(UINT templateId, CWnd* parent, const DialogTemplate& t) : CSkinDialog(templateId, parent)
{
    RegisterDialogTemplate(templateId, t);
    m_canMaximize = false;
    m_maximized = false;
}

CServiceDialog::~CServiceDialog()
{
    // Still null when OpenFrame never ran or failed on the skin; deleting null does nothing.
    delete m_closeBar;
}

void CServiceDialog::OnButtonClick(int)
{
    ShowWindow(SW_HIDE);
}

bool CServiceDialog::OpenFrame(long skin, int width, int height)
{
    if (!LoadSkin(skin)) {
        AfxMessageBox("平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", MB_ICONERROR);
        Log(LOG_ERROR, "边框图片装载失败...");
        ShowWindow(SW_HIDE);
        return false;
    }
    SetFrameSize(width, height);
    m_closeBar = CreateButtonBarWithButton(this, this, 5, 0, kServiceCloseButton,
                                           LoadBitmapFile((ResourceFolder() + "sys-dcls.bmp").c_str(), 0), true, false,
                                           true);
    return true;
}

void CServiceDialog::MoveIntoContent(std::initializer_list<int> ids)
{
    // Each call adds the content's offset to where a control stands now, so a control may be moved
    // once only: with the content at (4, 30), one at (40, 90) goes to (44, 120), and a second call
    // would shift it again. Ids without a control are skipped.
    const CPoint origin = GetContentRect().TopLeft();
    for (int id : ids) {
        CWnd* control = GetDlgItem(id);
        if (!control)
            continue;
        CRect place;
        control->GetWindowRect(&place);
        ScreenToClient(&place);
        place.OffsetRect(origin.x, origin.y);
        control->MoveWindow(&place);
    }
}
