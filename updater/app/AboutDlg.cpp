// The updater's about box: the program icon, its name and version.
#include "AboutDlg.h"

#include "platform/win/Button.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Static.h"

namespace {

// 170 x 62 dialog units at 9 points: the icon, two lines of text and the OK button.
void RegisterAboutTemplate()
{
    DialogTemplate about;
    about.width = 170;
    about.height = 62;
    about.dialogUnits = true;
    about.font = "宋体";
    about.fontPoints = 9;
    about.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    about.caption = "关于 Update";
    about.controls = {
        {"Static", CAboutDlg::IDC_ICON, "", SS_ICON | WS_VISIBLE, 14, 14, 21, 20},
        {"Static", CAboutDlg::IDC_VERSION, "Update Version 1.0", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 42, 14, 114, 8},
        {"Static", CAboutDlg::IDC_LINE, "游戏大厅的更新程序", SS_LEFT | WS_VISIBLE, 42, 26, 114, 8},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 113, 41, 50, 14},
    };
    RegisterDialogTemplate(IDD_ABOUTBOX, about);
}

}  // namespace

CAboutDlg::CAboutDlg(HICON icon, CWnd* parent) : CDialog(IDD, parent), m_icon(icon)
{
    RegisterAboutTemplate();
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendDlgItemMessage(IDC_ICON, STM_SETICON, reinterpret_cast<WPARAM>(m_icon));
    return TRUE;
}
