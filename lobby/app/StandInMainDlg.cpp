// A plain main window that loads the UI packages, standing in until the lobby's own main window exists.
#include "lobby/app/StandInMainDlg.h"

#include "foundation/config/GlobalConfig.h"
#include "foundation/util/TextConv.h"
#include "lobby/startup/LobbyUiKit.h"
#include "platform/win/DialogTemplate.h"

CStandInMainDlg::CStandInMainDlg() : CDialog(IDD, nullptr)
{
    DialogTemplate frame;
    frame.width = 1024;
    frame.height = 768;
    frame.caption = Utf8ToAnsi(CGlobalConfig::GetString("config.hall.title"));
    RegisterDialogTemplate(IDD, frame);
}

BOOL CStandInMainDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!LoadUiPackages())
        EndDialog(IDCANCEL);
    return FALSE;
}
