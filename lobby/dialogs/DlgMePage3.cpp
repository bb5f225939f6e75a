// The user centre's password page: the login password changed, proved against the digest kept at login (message 25080).
#include "DlgMePage3.h"

#include <cstdio>

#include "ResultMessage.h"
#include "ServiceRules.h"
#include "common/protocol/ResultCode.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/core/MainDialog.h"
#include "foundation/config/PasswordDigest.h"
#include "lobby/core/PasswordSink.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Static.h"

namespace {

// Runs a password change from three password boxes and one button. The button leads to Submit,
// which digests the typed texts, has CheckPasswordChange judge them against the digest held in
// g_localPlayer, fills m_request and hands it to the sink. The answer comes back as
// DialogMessage::kResult and ends in OnResultMessage, which takes the new digest out of the same
// m_request. The button is disabled between the two, so a click cannot overwrite the record while
// its answer is awaited.
enum PasswordControl { kCurrent = 1056, kNew = 1057, kConfirm = 1058 };
constexpr int kPasswordBoxes[] = {kCurrent, kNew, kConfirm};

std::vector<DialogControl> PasswordControls()
{
    std::vector<DialogControl> controls;
    const char* labels[] = {"当前登录密码：", "新登录密码：", "确定新登录密码："};
    // Row n has its label at 81 + 30n and its box 5 higher: 81 and 76 for the first row, 141 and
    // 136 for the third.
    for (int n = 0; n < 3; ++n) {
        controls.push_back({"Static", 1110 + n, labels[n], SS_LEFT | WS_VISIBLE, 10, 81 + 30 * n, 120, 15});
        controls.push_back({"Edit", kPasswordBoxes[n], "",
                            ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 160, 76 + 30 * n, 200,
                            23});
    }
    controls.push_back({"Static", 1113, "注意：银行密码修改在银行模块中。", SS_LEFT | WS_VISIBLE, 34, 171, 300, 15});
    return controls;
}

}  // namespace

CDlgMePage3::CDlgMePage3() : CMePage(IDD)
{
    std::memset(&m_request, 0, sizeof m_request);
}

BOOL CDlgMePage3::Create(CWnd* parent, IPasswordSink* sink, CMessageDlg* messageDlg)
{
    m_sink = sink;
    return CreatePage(parent, messageDlg, PasswordControls());
}

BOOL CDlgMePage3::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int n = 0; n < 3; ++n) {
        m_edits[n].SubclassDlgItem(kPasswordBoxes[n], this);
        m_edits[n].LimitText(16);
    }
    m_buttonBar = CreatePageButton(287, kSubmitButton, "ok.bmp");
    return TRUE;
}

void CDlgMePage3::ResetFields()
{
    // Works on the created page only: the boxes must exist and OnInitDialog must have set
    // m_buttonBar.
    for (int id : kPasswordBoxes)
        SetDlgItemText(id, "");
    m_buttonBar->EnableButton(kSubmitButton, TRUE);
}

LRESULT CDlgMePage3::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == DialogMessage::kResult)
        return OnResultMessage(static_cast<int32_t>(wParam));
    return CMePage::WindowProc(message, wParam, lParam);
}

void CDlgMePage3::OnButtonClick(int id)
{
    if (id == kSubmitButton)
        Submit();
}

void CDlgMePage3::Submit()
{
    std::string current, password, confirm;
    GetDlgItemText(kCurrent, current);
    GetDlgItemText(kNew, password);
    GetDlgItemText(kConfirm, confirm);
    const RoomPlayer self = g_localPlayer.GetSelf();
    const std::string currentDigest = PasswordDigestString(current);
    const std::string newDigest = PasswordDigestString(password);
    // A failure converts to true and carries both the text and the box at fault. The current
    // password is passed as a digest beside the stored one; the new password goes in as typed,
    // with its repetition and its digest.
    if (const FieldFailure failure = CheckPasswordChange(currentDigest, self.pwddigest, password, confirm, newDigest)) {
        m_messageDlg->ShowMessage(failure.text, 0x10, this, failure.control, 0, 1);
        return;
    }
    CopyField(m_request.pwddigest, currentDigest);
    CopyField(m_request.newdigest, newDigest);
    m_request.numberid = self.numberid;
    m_request.areaid = self.areaid;
    // Without a sink the record is filled but not sent, and the button stays enabled because no
    // answer would come to enable it again.
    if (!m_sink)
        return;
    m_sink->Send25080(&m_request);
    m_buttonBar->EnableButton(kSubmitButton, FALSE);
}

LRESULT CDlgMePage3::OnResultMessage(int32_t code)
{
    m_buttonBar->EnableButton(kSubmitButton, TRUE);
    switch (code) {
    case 0:
        m_messageDlg->ShowMessage("密码修改成功", 0x40, nullptr, 0, 0, 1);
        // Without this the next change in the same session would still be checked against the old
        // password's digest.
        g_localPlayer.UpdateSelf([&](RoomPlayer& self) { CopyField(self.pwddigest, m_request.newdigest, 32); });
        ResetFields();
        return 0;
    case ResultCode::PasswordChanged:
        m_messageDlg->ShowMessage("密码修改成功", 0x40, nullptr, 0, 0, 1);
        return 1;
    case ResultCode::PasswordLength:
        m_messageDlg->ShowMessage("修改密码长度有误", 0x10, nullptr, 0, 0, 1);
        return 1;
    default: {
        char text[192];
        std::snprintf(text, sizeof text, "系统繁忙，不能为您修改密码，错误代码 = %ld，请稍后重试，更多信息，请联系客服",
                      static_cast<long>(code));
        m_messageDlg->ShowMessage(text, 0x10, this, kNew, 0, 1);
        return 1;
    }
    }
}
