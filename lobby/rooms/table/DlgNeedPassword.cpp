// The table password dialog: asks for the password of a locked table before the player sits down.
#include "DlgNeedPassword.h"

#include "controls/ButtonBar.h"
#include "controls/ResourceFolder.h"
#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/MessageBox.h"

namespace {

// Asks for a table's password in a skinned dialog whose controls are made in code. The constructor
// registers the template, and OnInitDialog loads the frame, sets its size and then creates the
// controls inside it. TakePassword copies the edit's text into m_password and runs at the start,
// after each change and again on OK, so the OK button's state follows the text. The title bar's
// close button ends the dialog the same way as Cancel.
constexpr int kFrameWidth = 400;
constexpr int kFrameHeight = 150;
constexpr int kCloseButton = 1000;
constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

CDlgNeedPassword::CDlgNeedPassword(CWnd* parent) : CSkinDialog(IDD, parent)
{
    DialogTemplate dialog;
    dialog.width = kFrameWidth;
    dialog.height = kFrameHeight;
    dialog.caption = "输入密码";
    RegisterDialogTemplate(IDD, dialog);
    // Made once and kept as a member, because WindowProc hands it out for the static controls and
    // it must outlive each message.
    m_white.CreateSolidBrush(kWhite);
}

CDlgNeedPassword::~CDlgNeedPassword() = default;

BOOL CDlgNeedPassword::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetTitle("输入密码");
    // Without the frame pictures the dialog reports the error and ends as cancelled, before any of
    // its controls exist.
    if (!LoadSkin(1)) {
        ::MessageBox(m_hWnd, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", nullptr,
                     MB_OK | MB_ICONSTOP);
        Log(LOG_ERROR, "边框图片装载失败...");
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_maximized = false;
    // The size must be set before CreateControls, which lays everything out from the content
    // rectangle.
    SetFrameSize(kFrameWidth, kFrameHeight);
    CreateControls();
    m_closeBar.reset(CreateButtonBarWithButton(this, this, 0, 0, kCloseButton,
                                               LoadBitmapFile((ResourceFolder() + "sys-dcls.bmp").c_str()), true, false,
                                               true));
    TakePassword();
    m_edit.SetFocus();
    return TRUE;
}

// Template 174: the prompt, the hidden password edit (148), OK (1, the default) and Cancel (2).
void CDlgNeedPassword::CreateControls()
{
    // Everything is placed from the content's edges with a margin of 24. The buttons are 72 wide
    // and 12 apart: OK ends at right - 84 and Cancel starts at right - 72.
    const CRect content = GetContentRect();
    const int left = content.left + 24, right = content.right - 24;
    m_prompt.Create("该桌已被锁定，请输入密码：", WS_CHILD | WS_VISIBLE,
                    CRect(left, content.top + 12, right, content.top + 30), this);
    m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                  CRect(left, content.top + 36, right, content.top + 58), this, kPasswordEdit);
    m_ok.Create("确定", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                CRect(right - 156, content.bottom - 34, right - 84, content.bottom - 10), this, IDOK);
    m_cancel.Create("取消", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                    CRect(right - 72, content.bottom - 34, right, content.bottom - 10), this, IDCANCEL);
}

void CDlgNeedPassword::TakePassword()
{
    m_edit.GetWindowText(m_password);
    // An empty password cannot be confirmed, and since the edit starts empty, OK starts disabled.
    m_ok.EnableWindow(!m_password.empty());
}

void CDlgNeedPassword::OnOK()
{
    // Reads the edit once more before the base class closes the dialog.
    TakePassword();
    CSkinDialog::OnOK();
}

void CDlgNeedPassword::OnButtonClick(int id)
{
    if (id == kCloseButton)
        OnCancel();
}

void CDlgNeedPassword::DrawContent(COffscreenDC* dc)
{
    const CRect content = GetContentRect();
    dc->FillSolidRect(&content, kWhite);
}

LRESULT CDlgNeedPassword::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Only the edit's change notice is handled here; OK, Cancel and other commands go on to
        // the base class.
        if (LOWORD(wParam) == kPasswordEdit && HIWORD(wParam) == EN_CHANGE) {
            TakePassword();
            return 0;
        }
        break;
    // The prompt's text is drawn without a background of its own, on the same white that
    // DrawContent fills in. wParam is used as a CDC pointer here, not as a device handle.
    case WM_CTLCOLORSTATIC: {
        auto* dc = reinterpret_cast<CDC*>(wParam);
        dc->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(m_white));
    }
    default:
        break;
    }
    return CSkinDialog::WindowProc(message, wParam, lParam);
}
