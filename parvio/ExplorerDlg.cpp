// The child dialog that holds the advert panel's web page.
#include "ExplorerDlg.h"

#include "platform/win/DialogTemplate.h"

// Hosts a browser control in a child dialog. Create must come before ShowBrowser, because
// OnInitDialog makes the control, which then stays hidden until ShowBrowser sizes and shows it.
CExplorerDlg::CExplorerDlg(CWnd* parent) : CDialog(kExplorerTemplate, parent)
{
    DialogTemplate page;
    page.style = WS_CHILD;
    RegisterDialogTemplate(kExplorerTemplate, page);
}

CExplorerDlg::~CExplorerDlg()
{
    // The control's window goes first, while the dialog window that holds it still exists.
    m_explorer.DestroyWindow();
    DestroyWindow();
}

BOOL CExplorerDlg::Create(CWnd* parent)
{
    return CDialog::Create(kExplorerTemplate, parent);
}

BOOL CExplorerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect area;
    GetClientRect(&area);
    // WS_VISIBLE is absent, so the control starts hidden.
    m_explorer.Create(nullptr, "", WS_CHILD, area, this, kBrowserId);
    return TRUE;
}

BOOL CExplorerDlg::ShowBrowser(RECT rect)
{
    // Only the size of the rectangle counts: (10, 20, 310, 220) gives a 300 x 200 browser at the
    // dialog's origin.
    m_explorer.MoveWindow(0, 0, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    m_explorer.ShowWindow(SW_SHOW);
    m_explorer.Navigate("");
    return TRUE;
}
