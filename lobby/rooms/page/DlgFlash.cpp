// The room's loading window: the animated "loading" picture, alone on the screen.
#include "DlgFlash.h"

#include "controls/ResourceFolder.h"
#include "platform/win/Cursor.h"
#include "platform/win/DialogTemplate.h"

namespace {

// Without its picture the window keeps the size of its template, all of it the key colour.
constexpr int kEmptySize = 32;

}  // namespace

CDlgFlash::CDlgFlash(CWnd* parent) : CDialog(IDD, parent)
{
    DialogTemplate flash;
    flash.width = kEmptySize;
    flash.height = kEmptySize;
    flash.style = WS_POPUP | WS_VISIBLE;
    flash.controls.push_back({"Static", kPictureId, "", SS_OWNERDRAW | WS_VISIBLE, 0, 0, kEmptySize, kEmptySize});
    RegisterDialogTemplate(IDD, flash);
}

BOOL CDlgFlash::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_picture.SubclassDlgItem(kPictureId, this);
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(kKeyColour, 0, LWA_COLORKEY);
    ShowWindow(SW_HIDE);
    int width = 0, height = 0;
    if (m_picture.Load((ResourceFolder() + "EnterRoom\\loading.gif").c_str(), &width, &height)) {
        m_picture.MoveWindow(0, 0, width, height);
        MoveWindow(0, 0, width, height);
    }
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CDlgFlash::Show(bool show)
{
    SetCursor(LoadCursor(nullptr, show ? IDC_WAIT : IDC_ARROW));
    if (show)
        m_picture.Start();
    else
        m_picture.Stop();
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}
