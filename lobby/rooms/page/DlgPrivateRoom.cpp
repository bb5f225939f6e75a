// The room page's private-room page: an empty child dialog.
#include "DlgPrivateRoom.h"

#include "platform/win/DialogTemplate.h"

CDlgPrivateRoom::CDlgPrivateRoom() : CDialog(IDD, nullptr)
{
    DialogTemplate page;
    page.style = WS_CHILD;  // a child window without controls
    RegisterDialogTemplate(IDD, page);
}
