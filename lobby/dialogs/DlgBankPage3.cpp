// The bank's password page: the bank password set or changed (message 25080, kind 1).
#include "DlgBankPage3.h"

#include <cstdio>
#include <cstring>

#include "ServiceRecords.h"
#include "ServiceRules.h"
#include "common/protocol/ResultCode.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/config/PasswordDigest.h"
#include "lobby/core/PasswordSink.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"

namespace {

// Sets or changes the bank password, in two modes kept in m_hasBankPassword: with 1 the current
// password is asked, otherwise a hint covers its place. OnOk checks the boxes, fills m_request
// with digests and the player's ids, sends it and disables OK. OnResultMessage enables OK again,
// and success switches the page to the mode that asks for the current password.
constexpr int32_t kBankPasswordKind = 1;

DialogTemplate BankPasswordTemplate()
{
    const DWORD label = SS_LEFT | WS_VISIBLE;
    const DWORD password = ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
    // kCurrent and kHint share one rectangle, so just one of them may be shown at a time;
    // SetHasBankPassword does the switching.
    return BankPageTemplate({
        {"Static", 1110, "当前银行密码：", label, 19, 32, 110, 15},
        {"Static", 1111, "新银行密码：", label, 19, 68, 110, 15},
        {"Static", 1112, "确定银行密码：", label, 19, 104, 110, 15},
        {"Static", 1113, "注意：初始密码为580247", label, 19, 140, 380, 50},
        {"Edit", CDlgBankPage3::kCurrent, "", password, 157, 26, 160, 23},
        {"Edit", CDlgBankPage3::kHint, "", ES_AUTOHSCROLL | WS_BORDER, 157, 26, 160, 23},
        {"Edit", CDlgBankPage3::kNew, "", password, 157, 62, 160, 23},
        {"Edit", CDlgBankPage3::kRepeat, "", password, 157, 98, 160, 23},
        {"Static", 158, "忘记银行密码", SS_LEFT, 0, 0, 0, 0},
    });
}

}  // namespace

CDlgBankPage3::CDlgBankPage3(IPasswordSink* sink) : CBankPage(IDD), m_sink(sink)
{
    // The record lives as long as the page and is reused for each send. OnOk never writes the
    // kind, so it is set here, after the clearing.
    std::memset(&m_request, 0, sizeof m_request);
    m_request.kind = kBankPasswordKind;
    RegisterDialogTemplate(IDD, BankPasswordTemplate());
}

BOOL CDlgBankPage3::OnInitDialog()
{
    CBankPage::OnInitDialog();
    // A flag given before the window existed was only stored; this applies it to the controls.
    SetHasBankPassword(m_hasBankPassword);
    return TRUE;
}

void CDlgBankPage3::SetHasBankPassword(int flag)
{
    m_hasBankPassword = flag;
    // Without a window there are no controls to switch, so keeping the flag is enough until
    // OnInitDialog.
    if (!GetSafeHwnd())
        return;
    CWnd* current = GetDlgItem(kCurrent);
    CWnd* hint = GetDlgItem(kHint);
    if (flag == 1) {
        current->EnableWindow(TRUE);
        current->ShowWindow(SW_SHOW);
        hint->ShowWindow(SW_HIDE);
        return;
    }
    hint->EnableWindow(FALSE);
    hint->SetWindowText("<初次设置密码无需填写>");
    hint->ShowWindow(SW_SHOW);
    current->ShowWindow(SW_HIDE);
    // The current-password box has just been hidden, so typing starts in the new one.
    GetDlgItem(kNew)->SetFocus();
}

void CDlgBankPage3::ClearFields()
{
    for (int id : {kCurrent, kNew, kRepeat})
        SetDlgItemText(id, "");
}

void CDlgBankPage3::OnPageShown()
{
    GetDlgItem(m_hasBankPassword == 1 ? kCurrent : kNew)->SetFocus();
}

void CDlgBankPage3::OnOk()
{
    std::string current, password, repeat;
    // In first-setting mode the box is hidden and its text is ignored, leaving current empty.
    if (m_hasBankPassword == 1)
        GetDlgItemText(kCurrent, current);
    GetDlgItemText(kNew, password);
    GetDlgItemText(kRepeat, repeat);
    // An empty current password passes this check and is sent as an empty digest; one of 3
    // characters is refused.
    if (!current.empty() && !IsPasswordLength(current)) {
        ShowMessage("当前密码长度不正确，应由6-16个字符组成，请重新输入", 0x10, kCurrent);
        return;
    }
    // Written even when empty, so that a digest from an earlier send does not stay in the reused
    // record.
    CopyField(m_request.pwddigest, current.empty() ? std::string() : PasswordDigestString(current));
    if (!IsPasswordLength(password)) {
        ShowMessage("新密码长度不正确，应由6-16个字符组成，请重新输入", 0x10, kNew);
        return;
    }
    if (repeat != password) {
        ShowMessage("两次密码输入不一致，请重新输入", 0x10, kRepeat);
        return;
    }
    CopyField(m_request.newdigest, PasswordDigestString(password));
    if (IsShortDigitsOnly(password)) {
        ShowMessage("密码不能为9位以下纯数字，请重新输入", 0x10, kNew);
        return;
    }
    const RoomPlayer self = g_localPlayer.GetSelf();
    m_request.numberid = self.numberid;
    m_request.areaid = self.areaid;
    // Leaves before OK is disabled, since without a sink no answer would come to enable it again.
    if (!m_sink)
        return;
    m_sink->Send25080(&m_request);
    EnableOk(false);
}

LRESULT CDlgBankPage3::OnResultMessage(WPARAM wParam, LPARAM)
{
    // Done before the code is looked at, so that OK works again after any answer.
    EnableOk(true);
    const auto code = static_cast<int32_t>(wParam);
    switch (code) {
    case 0:
        ClearFields();
        ShowMessage("银行密码修改成功", 0x40, kNoFocus);
        // After a first setting a password exists, so the next change has to ask for it.
        SetHasBankPassword(1);
        return 0;
    case ResultCode::PasswordChanged:
        ShowMessage("银行密码修改成功", 0x40, kNoFocus);
        break;
    case ResultCode::WrongBankPassword:
        ShowMessage("银行密码修改失败，当前银行密码错误", 0x10, kCurrent);
        break;
    default: {
        char text[192];
        std::snprintf(text, sizeof text,
                      "系统繁忙，不能为您修改银行密码，错误代码 = %ld，请稍后重试，更多信息，请联系客服",
                      static_cast<long>(code));
        ShowMessage(text, 0x10, kNoFocus);
        break;
    }
    }
    return 1;
}
