// A white child page of a service dialog (the bank's, the user centre's): its face, its button, its dialog's message
// box.
#include "WhitePage.h"

#include "platform/win/PaintDC.h"

CWhitePage::CWhitePage(UINT templateId) : CDialog(templateId, nullptr) {}

CWhitePage::~CWhitePage()
{
    DestroyWindow();
}

LRESULT CWhitePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(255, 255, 255));
        PaintFace(&dc);
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
            return 0;
        break;
    case WM_DESTROY:
        delete m_buttonBar;
        m_buttonBar = nullptr;
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CWhitePage::OnMessageResult(int, int userValue)
{
    if (userValue == 1 || userValue == 2)
        return;
    if (CWnd* control = GetDlgItem(userValue))
        control->SetFocus();
}
