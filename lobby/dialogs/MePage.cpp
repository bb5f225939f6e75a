// What the user centre's pages share: their template, their button's picture, Enter, and labels on the face.
#include "MePage.h"

#include <string>

#include "controls/ResourceFolder.h"
#include "platform/draw/DrawingHelpers.h"

CMePage::CMePage(UINT templateId) : CWhitePage(templateId) {}

BOOL CMePage::CreatePage(CWnd* parent, CMessageDlg* messageDlg, std::vector<DialogControl> controls)
{
    m_messageDlg = messageDlg;
    DialogTemplate t;
    t.width = 440;
    t.height = 340;
    t.style = WS_CHILD;
    t.controls = std::move(controls);
    RegisterDialogTemplate(m_nIDHelp, t);
    return CDialog::Create(m_nIDHelp, parent);
}

IButtonBar* CMePage::CreatePageButton(int top, int id, const char* picture)
{
    const std::string path = ResourceFolder() + "PersonalCenter/" + picture;
    return CreateButtonBarWithButton(this, this, 155, top, id, LoadBitmapFile(path.c_str(), 0), true, true, true);
}

BOOL CMePage::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        // A disabled button means a request is out: Enter may no more send a second than a click.
        const CWnd* button = GetDlgItem(kSubmitButton);
        if (!button || button->IsWindowEnabled())
            OnButtonClick(kSubmitButton);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// A control that colours itself (a link) is asked first; the other labels and buttons of the
// face get no ground.
LRESULT CMePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORBTN)
        return CWhitePage::WindowProc(message, wParam, lParam);
    LRESULT coloured = 0;
    if (Reflect(message, wParam, lParam, &coloured))
        return coloured;
    if (IsOnFace(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))->GetDlgCtrlID())) {
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    }
    return CWhitePage::WindowProc(message, wParam, lParam);
}
