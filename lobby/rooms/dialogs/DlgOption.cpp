// The system settings dialog: binds the account to this machine or unbinds it.
#include "DlgOption.h"

#include <cstdio>
#include <cstring>

#include "controls/ResourceFolder.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/util/MacAddress.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/Button.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/GdiHandles.h"
#include "platform/win/MessageBox.h"
#include "lobby/core/LobbyMessages.h"

namespace {

// Shows one of two buttons, lock or unlock, according to m_locked, and turns a click into a
// request for the server. SendRequest fills m_request from the signed-in player and this machine's
// MAC address and hands it to the sink. The answer comes back later as a window message;
// OnLockAnswer flips m_locked when the code is 0 and reports the outcome in m_messageDlg. The
// value given to ShowMessage returns in OnMessageResult, which closes the dialog with OK or Cancel
// accordingly.
enum MessageCode { kEndOk = 1, kEndCancel = 2 };

DialogTemplate OptionTemplate()
{
    DialogTemplate t;
    t.width = 500;
    t.height = 200;
    t.style = WS_POPUP;
    t.caption = "系统设置";
    t.controls = {
        {"Button", 1095, "绑定机器", BS_GROUPBOX | WS_VISIBLE, 20, 60, 460, 92},
        {"Static", 1096, "注意：锁定后，被锁定账号只能在本机上使用，并只能在本台机器上解除锁定。", WS_VISIBLE, 40, 85,
         420, 18},
    };
    return t;
}

// Copies at most N - 1 bytes and terminates the field: with N = 4, "abcdef" is stored as "abc".
// The cut counts bytes, not characters.
template <size_t N> void CopyCut(char (&field)[N], const std::string& text)
{
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

}  // namespace

// The template has to be registered under IDD before the window is created, because the dialog is
// built from code and not from a resource.
CDlgOption::CDlgOption(CWnd* parent, IMachineLockSink* sink) : CSkinDialog(IDD, parent), m_sink(sink)
{
    RegisterDialogTemplate(IDD, OptionTemplate());
    m_canMaximize = false;
    m_maximized = false;
}

CDlgOption::~CDlgOption()
{
    // The message box and both bars were created with this dialog as their parent, so they are
    // released before its window is destroyed.
    m_messageDlg.reset();
    m_closeBar.reset();
    m_lockBar.reset();
    DestroyWindow();
}

BOOL CDlgOption::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetTitle("系统设置");
    if (!LoadSkin(1)) {
        ::MessageBox(m_hWnd, "平台运行所需文件可能有损坏，请重新安装大厅，更多信息，请联系客服。", nullptr,
                     MB_ICONSTOP);
        OnCancel();
        return FALSE;
    }
    SetFrameSize(500, 200);
    const std::string folder = ResourceFolder();
    m_closeBar.reset(CreateButtonBarWithButton(
        this, this, 0, 0, kCloseButton, LoadBitmapFile((folder + "sys-dcls.bmp").c_str(), 0), true, false, true));
    m_lockBar.reset(CreateButtonBar(this, this, 350, 75, 0, true, true));
    if (m_lockBar) {
        m_lockBar->AddButton(kLockButton, 0, LoadBitmapFile((folder + "Option/lock.bmp").c_str(), 0), true);
        m_lockBar->AddButton(kUnlockButton, 1, LoadBitmapFile((folder + "Option/unlock.bmp").c_str(), 0), true);
        // Both buttons take the same place and start hidden; ShowButtonsForState then shows the
        // one that fits m_locked.
        for (int id : {kLockButton, kUnlockButton}) {
            m_lockBar->MoveButton(id, 350, 110);
            m_lockBar->ShowButton(id, FALSE);
        }
    }
    LoadImageFile(&m_bar, (folder + "Option/bar.png").c_str(), true);
    ShowButtonsForState();
    m_messageDlg = std::make_unique<CMessageDlg>(this);
    m_messageDlg->Create(this);
    return TRUE;
}

void CDlgOption::ShowButtonsForState()
{
    // A bar that could not be created is tolerated here, as in OnInitDialog.
    if (!m_lockBar)
        return;
    m_lockBar->ShowButton(kLockButton, !m_locked);
    m_lockBar->ShowButton(kUnlockButton, m_locked);
}

void CDlgOption::SendRequest()
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    m_request.numberid = self.numberid;
    m_request.areaid = self.areaid;
    // The digest may fill its 32 bytes without a terminator, so its length is bounded before the
    // string is made.
    CopyCut(m_request.digest, std::string(self.pwddigest, strnlen(self.pwddigest, 32)));
    // An empty address marks a request to unbind; a request to bind carries this machine's
    // address.
    if (m_locked) {
        m_request.mac[0] = '\0';
    } else {
        const std::string mac = GetMacAddress();
        // Without an address there is nothing to bind to: no request goes out, and answering the
        // message cancels the dialog.
        if (mac.empty()) {
            m_messageDlg->ShowMessage("获取本机MAC地址失败，请稍后再试，更多信息，请与客服联系", 0x10, this, kEndCancel,
                                      0, 1);
            return;
        }
        CopyCut(m_request.mac, mac);
    }
    if (m_sink)
        m_sink->MachineLockRequest(&m_request);
}

LRESULT CDlgOption::OnLockAnswer(int32_t code)
{
    char text[256];
    const std::string account = g_localPlayer.GetSelf().base.account;
    if (code == 0) {
        // The state changes only on the server's success code, so a refused request leaves the
        // same button on show.
        m_locked = !m_locked;
        std::snprintf(text, sizeof text,
                      m_locked ? "账号 %s 与本机绑定成功，本账号只能在本台机器上登录，也只能在本台机器上进行解绑操作"
                               : "账号 %s 与本机解绑成功，您可以在其他机器上登录本账号，请注意账号安全",
                      account.c_str());
        m_messageDlg->ShowMessage(text, 0x40, this, kEndOk, 0, 1);
        ShowButtonsForState();
        return 0;
    }
    std::snprintf(text, sizeof text, "系统繁忙，不能进行锁定/解锁操作，错误代码 = %d，请稍后重试，更多信息，请联系客服",
                  code);
    m_messageDlg->ShowMessage(text, 0x10, this, kEndCancel, 0, 1);
    ShowButtonsForState();
    return 1;
}

// Overrides the default, so that the OK command sends the request and leaves the dialog open; the
// closing call is CSkinDialog::OnOK in OnMessageResult.
void CDlgOption::OnOK()
{
    SendRequest();
}

void CDlgOption::OnButtonClick(int id)
{
    if (id == kCloseButton)
        OnCancel();
    else if (id == kLockButton || id == kUnlockButton)
        SendRequest();
}

void CDlgOption::OnMessageResult(int, int userValue)
{
    // The two end codes close the dialog; another value is taken as the id of a control that
    // should get the focus.
    if (userValue == kEndOk)
        CSkinDialog::OnOK();
    else if (userValue == kEndCancel)
        OnCancel();
    else if (CWnd* item = GetDlgItem(userValue))
        item->SetFocus();
}

void CDlgOption::DrawContent(COffscreenDC* dc)
{
    dc->FillSolidRect(&m_contentRect, RGB(255, 255, 255));
    if (!m_bar.IsNull())
        m_bar.AlphaBlend(dc, m_contentRect.left + 1, m_contentRect.top + 1, 0xFF, AC_SRC_OVER);
}

LRESULT CDlgOption::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DialogMessage::kResult:
        return OnLockAnswer(static_cast<int32_t>(wParam));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Labels and the group box are drawn without a background of their own, on the same white
        // that DrawContent fills in.
        reinterpret_cast<CDC*>(wParam)->SetBkMode(TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    default:
        return CSkinDialog::WindowProc(message, wParam, lParam);
    }
}
