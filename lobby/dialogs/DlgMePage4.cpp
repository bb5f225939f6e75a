// The user centre's settings page: the security question reset (25200) and the personal signature (25201).
#include "DlgMePage4.h"

#include <cstdio>

#include "ServiceRules.h"
#include "common/protocol/ResultCode.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/config/PasswordDigest.h"
#include "lobby/core/MainDialog.h"
#include "lobby/core/PersonalInfoSink.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Static.h"

namespace {

// Lets the player reset the security question and set a signature, two independent requests that
// share one course. A button leads to AskReset or AskSignature, which checks the input, fills
// m_reset or m_signature and asks for confirmation. OnMessageResult then sends the record that the
// returned user value names, so the boxes are not read again after the question. Both answers
// arrive as DialogMessage::kPage4Result and are worded by OnResult.
enum SettingsControl {
    kQuestion = 1032,
    kAnswer = 1094,
    kLoginPassword = 1178,
    kBankPassword = 1012,
    kSignature = 1031
};
constexpr int kSettingsBoxes[] = {kAnswer, kLoginPassword, kBankPassword, kSignature};
// Runs parallel to kSettingsBoxes, so both must change together. A 0 means that no limit is set on
// the box: the signature's length is left to CheckSignature.
constexpr UINT kSettingsBoxLimits[] = {20, 16, 16, 0};

std::vector<DialogControl> SettingsControls()
{
    constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
    return {
        {"Static", 1110, "密保问题：", SS_LEFT | WS_VISIBLE, 40, 24, 70, 15},
        {"ComboBox", kQuestion, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 117, 20, 200, 200},
        {"Static", 1111, "密保答案：", SS_LEFT | WS_VISIBLE, 40, 54, 70, 15},
        {"Edit", kAnswer, "", kEdit, 117, 50, 200, 23},
        {"Static", 1112, "登录密码：", SS_LEFT | WS_VISIBLE, 40, 84, 70, 15},
        {"Edit", kLoginPassword, "", kEdit | ES_PASSWORD, 117, 80, 200, 23},
        {"Static", 1113, "银行密码：", SS_LEFT | WS_VISIBLE, 40, 114, 70, 15},
        {"Edit", kBankPassword, "", kEdit | ES_PASSWORD, 117, 110, 200, 23},
        {"Static", 1114, "个性签名：", SS_LEFT | WS_VISIBLE, 40, 200, 70, 15},
        {"Edit", kSignature, "", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 117, 196, 260,
         92},
    };
}

}  // namespace

CDlgMePage4::CDlgMePage4() : CMePage(IDD)
{
    std::memset(&m_signature, 0, sizeof m_signature);
    std::memset(&m_reset, 0, sizeof m_reset);
}

BOOL CDlgMePage4::Create(CWnd* parent, IPersonalInfoSink* sink, CMessageDlg* messageDlg)
{
    m_sink = sink;
    return CreatePage(parent, messageDlg, SettingsControls());
}

BOOL CDlgMePage4::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (size_t n = 0; n < std::size(kSettingsBoxes); ++n) {
        m_edits[n].SubclassDlgItem(kSettingsBoxes[n], this);
        if (kSettingsBoxLimits[n])
            m_edits[n].LimitText(kSettingsBoxLimits[n]);
    }
    m_questions.SubclassDlgItem(kQuestion, this);
    // The prompt takes index 0, so the questions count from 1 and GetCurSel gives 0 while none is
    // chosen. AskReset passes that number on as it is, which ties the order of kSecurityQuestions
    // to the numbers sent.
    m_questions.AddString("请选择...");
    for (const char* question : kSecurityQuestions)
        m_questions.AddString(question);
    m_questions.SetCurSel(0);
    m_resetBar = CreatePageButton(150, kResetButton, "resetprotecte.bmp");
    m_buttonBar = CreatePageButton(300, kSignatureButton, "confirmmodify.bmp");
    return TRUE;
}

LRESULT CDlgMePage4::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DialogMessage::kPage4Result:
        OnResult(static_cast<int32_t>(wParam));
        return 0;
    case WM_DESTROY:
        // The reset button's bar is the page's own second bar and is deleted here. The message
        // still goes on to CMePage, which has its own part in the destruction.
        delete m_resetBar;
        m_resetBar = nullptr;
        break;
    default:
        break;
    }
    return CMePage::WindowProc(message, wParam, lParam);
}

void CDlgMePage4::OnButtonClick(int id)
{
    if (id == kSignatureButton)
        AskSignature();
    else if (id == kResetButton)
        AskReset();
}

void CDlgMePage4::AskSignature()
{
    std::string text;
    GetDlgItemText(kSignature, text);
    const RoomPlayer self = g_localPlayer.GetSelf();
    if (const FieldFailure failure = CheckSignature(self, text)) {
        m_messageDlg->ShowMessage(failure.text, 0x10, nullptr, 0, 0, 1);
        return;
    }
    // Clearing first leaves value3 at 0 and the rest of the text field zeroed. The profile dialog
    // uses the same record with value3 = 1 to ask for a signature instead of setting one.
    std::memset(&m_signature, 0, sizeof m_signature);
    m_signature.value1 = self.areaid;
    m_signature.value2 = self.numberid;
    CopyField(m_signature.text, text, 200);
    // Nothing is sent yet: kConfirmSignature comes back as userValue in OnMessageResult, which
    // sends m_signature as filled here.
    m_messageDlg->ShowMessage("您确定设置个性签名吗？", 0x21, this, kConfirmSignature, 0, 1);
}

void CDlgMePage4::AskReset()
{
    std::string loginPassword, bankPassword, answer;
    GetDlgItemText(kLoginPassword, loginPassword);
    GetDlgItemText(kBankPassword, bankPassword);
    GetDlgItemText(kAnswer, answer);
    const int question = m_questions.GetCurSel();
    // One check covers question, answer and both passwords, so the message has to list the
    // possible causes instead of naming one box.
    if (!IsSecurityResetValid(question, answer, loginPassword, bankPassword)) {
        m_messageDlg->ShowMessage(
            "重置密保有误，可能是如下的原因：\n(1) 没有正确选择问题或者问题答案长度不正确（6-20个字符）\n(2) "
            "登录或者银行密码长度不正确",
            0x10, nullptr, 0, 0, 1);
        return;
    }
    const RoomPlayer self = g_localPlayer.GetSelf();
    std::memset(&m_reset, 0, sizeof m_reset);
    m_reset.areaid = self.areaid;
    m_reset.numberid = self.numberid;
    // The record takes digests, not the typed passwords. It is complete before the question is
    // asked, which is why OnMessageResult can empty the password boxes before sending it.
    CopyField(m_reset.pwddigest, PasswordDigestString(loginPassword));
    CopyField(m_reset.bankdigest, PasswordDigestString(bankPassword));
    m_reset.question = question;
    CopyField(m_reset.answer, answer, 23);
    m_messageDlg->ShowMessage("您确定重置密保吗？", 0x21, this, kConfirmReset, 0, 1);
}

// The typed passwords go once the question is answered, sent or not.
void CDlgMePage4::OnMessageResult(int result, int userValue)
{
    // Stands before the test of the result so that a cancelled reset empties the boxes too. A
    // signature question leaves them alone.
    if (userValue == kConfirmReset)
        ClearPasswords();
    // Result 1 is the consent; with another result, or without a sink, the filled record stays
    // unsent.
    if (result != 1 || !m_sink)
        return;
    if (userValue == kConfirmSignature)
        m_sink->Send25201(&m_signature);
    else if (userValue == kConfirmReset)
        m_sink->Send25200(&m_reset);
}

void CDlgMePage4::ClearPasswords()
{
    SetDlgItemText(kLoginPassword, "");
    SetDlgItemText(kBankPassword, "");
}

void CDlgMePage4::OnResult(int32_t code)
{
    // The code does not tell which of the two requests it answers. A text that stays null after
    // the switch means a code without wording of its own, which falls through to the general
    // message with the number in it.
    const char* text = nullptr;
    switch (code) {
    case 0:
        m_messageDlg->ShowMessage("更新成功", 0x40, nullptr, 0, 0, 1);
        return;
    case ResultCode::NotEnoughCoins:
        text = "您的欢乐豆不够更新个性签名";
        break;
    case ResultCode::StillSeated:
        text = "您现在在座位上，请站起后再更新个性签名";
        break;
    case ResultCode::MembersOnly:
        text = "必须会员以上的玩家才能更新个性签名";
        break;
    case ResultCode::WrongLoginPassword:
    case ResultCode::WrongPassword:
    case ResultCode::WrongBankPassword:
        text = "登录密码或者银行密码不正确，请输入正确的密码";
        break;
    default:
        break;
    }
    if (text) {
        m_messageDlg->ShowMessage(text, 0x10, nullptr, 0, 0, 1);
        return;
    }
    char busy[96];
    std::snprintf(busy, sizeof busy, "系统繁忙，不能为您进行操作，错误代码 = %ld", static_cast<long>(code));
    m_messageDlg->ShowMessage(busy, 0x10, nullptr, 0, 0, 1);
}
