// The user centre's identity page: legal name, card, mobile and QQ numbers, e-mail, each given once (message 25070).
#include "DlgMePage2.h"

#include <cstdio>

#include "ResultMessage.h"
#include "ServiceRules.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/core/IdentitySink.h"
#include "lobby/core/MainDialog.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Static.h"

namespace {

// Collects five identity items, each of which can be filled in only while the server holds none.
// m_confirmed is the record as the server has it; m_working is the copy about to be sent.
// SetIdentityInfo loads both and locks the boxes already filled, Submit checks the new texts and
// adds them to m_working, and OnMessageResult sends it once the player agrees. A successful answer
// makes m_working the confirmed record. The table kIdentityItems drives these steps.
enum IdentityControl { kLegalName = 1053, kIdCard = 1054, kMobile = 1055, kQq = 1034, kEmail = 1035 };

// One item: its box, its field in the record, the longest text the box takes and its mask kind.
struct IdentityItem {
    int id;
    char* (*field)(IdentityRecord&);
    UINT limit;
    int mask;
};
// The order is shared with the labels and styles in IdentityControls and with m_edits, which are
// indexed by the same n; a new or moved item has to change in each of them.
const IdentityItem kIdentityItems[] = {
    {kLegalName, [](IdentityRecord& r) { return r.legalname; }, 20, 1},
    {kIdCard, [](IdentityRecord& r) { return r.idcard; }, 18, 2},
    {kMobile, [](IdentityRecord& r) { return r.mobile; }, 11, 3},
    {kQq, [](IdentityRecord& r) { return r.qq; }, 14, 4},
    {kEmail, [](IdentityRecord& r) { return r.email; }, 29, 5},
};

std::vector<DialogControl> IdentityControls()
{
    std::vector<DialogControl> controls;
    const char* labels[] = {"真实姓名：", "身份证号：", "手机号码：", "QQ：", "电子邮箱："};
    for (int n = 0; n < 5; ++n)
        controls.push_back({"Static", 1110 + n, labels[n], SS_LEFT | WS_VISIBLE, 10, 39 + 29 * n, 80, 15});
    constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
    const DWORD styles[] = {kEdit, kEdit, kEdit | ES_NUMBER, kEdit | ES_NUMBER, kEdit};
    for (int n = 0; n < 5; ++n)
        controls.push_back({"Edit", kIdentityItems[n].id, "", styles[n], 125, 34 + 29 * n, 200, 23});
    controls.push_back({"Static", 1115,
                        "注意：身份信息将作为官方活动发送奖品、确认身份以及找回密码的重要依据，请认真填写并请妥善保管，"
                        "提交后不能修改。",
                        SS_LEFT | WS_VISIBLE, 48, 194, 300, 50});
    return controls;
}

}  // namespace

CDlgMePage2::CDlgMePage2() : CMePage(IDD)
{
    // Zeroed records count as five empty items until SetIdentityInfo brings the player's own.
    std::memset(&m_working, 0, sizeof m_working);
    std::memset(&m_confirmed, 0, sizeof m_confirmed);
}

BOOL CDlgMePage2::Create(CWnd* parent, IIdentitySink* sink, CMessageDlg* messageDlg)
{
    m_sink = sink;
    return CreatePage(parent, messageDlg, IdentityControls());
}

BOOL CDlgMePage2::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int n = 0; n < 5; ++n) {
        m_edits[n].SubclassDlgItem(kIdentityItems[n].id, this);
        m_edits[n].LimitText(kIdentityItems[n].limit);
    }
    m_buttonBar = CreatePageButton(287, kSubmitButton, "submit.bmp");
    return TRUE;
}

void CDlgMePage2::SetIdentityInfo(const IdentityRecord* record)
{
    if (!record)
        return;
    // The record is copied, so the sender's pointer need not outlive the message.
    m_working = *record;
    m_confirmed = *record;
    // The digest comes from the signed-in player, not from the received record.
    CopyField(m_working.pwddigest, g_localPlayer.GetSelf().pwddigest);
    bool anyEmpty = false;
    for (int n = 0; n < 5; ++n) {
        const std::string item = kIdentityItems[n].field(m_confirmed);
        // The box holds the masked text, which must not be sent back. Submit keeps it out by
        // skipping items that are already filled in the record.
        SetDlgItemText(kIdentityItems[n].id, MaskIdentityText(item, kIdentityItems[n].mask).c_str());
        m_edits[n].EnableWindow(item.empty());
        anyEmpty |= item.empty();
    }
    // With five items filled there is nothing left to submit, and the button is disabled.
    m_buttonBar->EnableButton(kSubmitButton, anyEmpty);
}

void CDlgMePage2::ClearEmptyFields()
{
    for (const IdentityItem& item : kIdentityItems)
        if (*item.field(m_confirmed) == '\0')
            SetDlgItemText(item.id, "");
}

LRESULT CDlgMePage2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DialogMessage::kResult:
        return OnResultMessage(static_cast<int32_t>(wParam));
    case DialogMessage::kSetIdentityInfo:
        SetIdentityInfo(reinterpret_cast<const IdentityRecord*>(lParam));
        return 1;
    default:
        return CMePage::WindowProc(message, wParam, lParam);
    }
}

void CDlgMePage2::OnButtonClick(int id)
{
    if (id == kSubmitButton)
        Submit();
}

// Each submit starts from what the server holds, so an item corrected after a refused or
// declined submit is sent as it now reads: identity items cannot be changed once sent.
void CDlgMePage2::Submit()
{
    m_working = m_confirmed;
    CopyField(m_working.pwddigest, g_localPlayer.GetSelf().pwddigest);
    bool added = false;
    for (const IdentityItem& item : kIdentityItems) {
        // Already on the server: its box shows a mask, not the real value.
        if (*item.field(m_working) != '\0')
            continue;
        std::string text;
        GetDlgItemText(item.id, text);
        if (text.empty())
            continue;
        const char* failure = nullptr;
        switch (item.id) {
        case kLegalName:
            // The size counts bytes, not characters. One Chinese character in a two-byte code page
            // has size 2 and is refused, as are two Latin letters.
            failure = text.size() <= 2 ? "真实姓名不能只有一个字哦!" : nullptr;
            break;
        case kIdCard:
            // Only the length is tested: 15 and 18 pass, 17 does not.
            failure = text.size() != 15 && text.size() != 18 ? "身份证号只能为15位或者18位!" : nullptr;
            break;
        case kMobile:
            failure = text.size() != 11 ? "手机号只能为11位!" : nullptr;
            break;
        case kQq:
            // Together with the box's limit this allows 5 to 14 digits.
            failure = text.size() < 5 ? "QQ号填写有误!" : nullptr;
            break;
        case kEmail:
            failure = !IsEmailAddress(text) ? "邮箱格式有误,请重新填写" : nullptr;
            break;
        default:
            break;
        }
        if (failure) {
            // The item's id goes along as userValue. Items copied into m_working before the
            // failure do no harm, as the next submit starts again from m_confirmed.
            m_messageDlg->ShowMessage(failure, 0x10, this, item.id, 0, 1);
            return;
        }
        char* field = item.field(m_working);
        std::memcpy(field, text.data(), std::min<size_t>(text.size(), item.limit));
        added = true;
    }
    // Nothing is sent yet: the question carries kConfirmBox, and OnMessageResult sends on a result
    // of 1.
    if (m_sink && added)
        m_messageDlg->ShowMessage("身份信息提交后将不能修改，您确定提交吗？", 0x21, this, kConfirmBox, 0, 1);
    else
        m_messageDlg->ShowMessage("您未做修改，请修改后再提交。", 0x40, this, kLegalName, 0, 1);
}

void CDlgMePage2::OnMessageResult(int result, int userValue)
{
    // Answers to the page's other messages are left to the base class; only the confirmation may
    // send.
    if (userValue != kConfirmBox) {
        CMePage::OnMessageResult(result, userValue);
        return;
    }
    if (result == 1 && m_sink) {
        // Sends what Submit prepared, without reading the boxes again.
        m_sink->Send25070(&m_working);
        m_buttonBar->EnableButton(kSubmitButton, FALSE);
    }
}

LRESULT CDlgMePage2::OnResultMessage(int32_t code)
{
    m_buttonBar->EnableButton(kSubmitButton, TRUE);
    if (code == 0) {
        // The sent items now count as held by the server, so ClearEmptyFields keeps them and later
        // submits skip them. After a failure m_confirmed stays as it was, and the same items can
        // be sent again.
        m_confirmed = m_working;
        m_messageDlg->ShowMessage("身份信息修改成功", 0x40, this, 1, 0, 1);
        return 0;
    }
    char text[160];
    std::snprintf(text, sizeof text, "系统繁忙，错误代码 = %ld，请稍后重试，更多信息，请联系客服",
                  static_cast<long>(code));
    m_messageDlg->ShowMessage(text, 0x10, this, 2, 0, 1);
    return 1;
}
