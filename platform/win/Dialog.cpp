// A dialog window: modal with its own loop, or modeless.
#include "Dialog.h"

#include "DialogTemplate.h"
#include "WinApp.h"
#include "WindowHost.h"

#include <QEventLoop>

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    if (m_loop)
        m_loop->exit(IDCANCEL);
    DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(CWnd* parent, bool modal)
{
    DialogTemplate dialog = FindDialogTemplate(m_nIDHelp);
    DWORD style = (dialog.style & ~WS_CHILD) | WS_POPUP;
    if (modal)
        style &= ~WS_VISIBLE;
    m_ended = false;
    m_result = IDCANCEL;
    m_modal = modal;
    if (!CreateEx(0, "#32770", dialog.caption.c_str(), style & ~WS_VISIBLE,
                  CRect(0, 0, dialog.width, dialog.height), parent, 0))
        return FALSE;
    CenterWindow();
    SendMessage(WM_INITDIALOG, 0, 0);
    if (m_hWnd && !m_ended && (style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return m_hWnd ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDHelp = templateId;
    m_pParentWnd = parent;
    return CreateFromTemplate(parent, false);
}

intptr_t CDialog::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
    if (owner == this)
        owner = nullptr;
    if (!CreateFromTemplate(owner, true))
        return -1;
    // The owner is kept by handle: it may be destroyed while the dialog runs.
    const HWND ownerHwnd = owner ? owner->m_hWnd : nullptr;
    const bool disableOwner = ownerHwnd && owner->IsWindowEnabled();
    if (disableOwner)
        owner->EnableWindow(FALSE);
    if (!m_ended && m_hWnd) {
        ShowWindow(SW_SHOW);
        QEventLoop loop;
        m_loop = &loop;
        if (!m_ended)
            loop.exec();
        m_loop = nullptr;
    }
    // The owner comes back before the dialog goes, so it can take the activation.
    if (CWnd* stillThere = disableOwner ? CWnd::FromHandle(ownerHwnd) : nullptr)
        stillThere->EnableWindow(TRUE);
    DestroyWindow();
    m_modal = false;
    return m_result;
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_loop)
        m_loop->exit(result);
    else if (!m_modal && m_hWnd)
        ShowWindow(SW_HIDE);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND: {
        LRESULT reflected = 0;
        if (Reflect(message, wParam, lParam, &reflected))
            return reflected;
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0) {
            OnOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == 0) {
            OnCancel();
            return 0;
        }
        break;
    }
    case WM_CLOSE:
        OnCancel();
        return 0;
    case WM_DESTROY:
        // A modal dialog destroyed from outside (with its owner) ends its loop.
        if (m_loop && !m_ended) {
            m_ended = true;
            m_loop->exit(m_result);
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    if (msg->wParam == VK_RETURN) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return TRUE;
    }
    if (msg->wParam == VK_ESCAPE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return TRUE;
    }
    return FALSE;
}
