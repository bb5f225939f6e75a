// The bank's transfer page ("赠送"): beans given from the bank to another player, whose nickname is
// looked up while the ids are typed (messages 25040 kind 24, 25180, 25181 and 25182).
#include "DlgBankPage5.h"

#include <cstdio>
#include <cstring>

#include "ServiceRecords.h"
#include "common/protocol/LobbyMsgId.h"
#include "common/protocol/ResultCode.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/config/PasswordDigest.h"
#include "lobby/core/LobbyRequestSink.h"
#include "lobby/core/MainDialog.h"
#include "lobby/core/TransferSink.h"
#include "platform/win/DC.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Edit.h"
#include "platform/win/Messaging.h"
#include "platform/win/Static.h"

namespace {

// Gives beans to another player and looks up that player's nickname while the id is typed.
// OnInitDialog asks for the limits, which arrive through WindowProc and are used by OnOk and the
// result texts. Two equal ids start a timer; when it fires a query goes out, and its answer is
// painted as a line if the boxes still hold that id. OnOk checks everything, sends m_request and
// disables OK until OnResultMessage receives a record, whose pid tells a lookup's answer from a
// transfer's.
constexpr int32_t kLimitsRequest = 24;
constexpr const char* kRecipientUnknown = "数字ID不匹配或者无效...";

DialogTemplate TransferTemplate()
{
    const DWORD label = SS_LEFT | WS_VISIBLE;
    const DWORD edit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
    // No control stands beside the nickname label: PaintFace draws the name into m_lineRect there.
    // Edit 1035 has no WS_VISIBLE and no size.
    return BankPageTemplate({
        {"Static", 1110, "数字账号：", label, 19, 19, 110, 15},
        {"Static", 1111, "确认账号：", label, 19, 51, 110, 15},
        {"Static", 1112, "赠送人昵称：", label, 19, 85, 110, 15},
        {"Static", 1113, "赠送数额：", label, 19, 116, 110, 15},
        {"Static", 1114, "银行密码：", label, 19, 148, 110, 15},
        {"Edit", CDlgBankPage5::kRecipient, "", edit | ES_NUMBER, 157, 14, 160, 21},
        {"Edit", CDlgBankPage5::kRepeat, "", edit | ES_NUMBER, 157, 44, 160, 21},
        {"Edit", CDlgBankPage5::kAmount, "", edit | ES_NUMBER, 157, 110, 160, 21},
        {"Edit", CDlgBankPage5::kPassword, "", edit | ES_PASSWORD, 157, 142, 160, 15},
        {"Static", CDlgBankPage5::kCapital, "豆数大写：", label, 30, 174, 300, 15},
        {"Edit", 1035, "", ES_AUTOHSCROLL, 0, 0, 0, 0},
    });
}

// Why a player may not give beans (ResultCode::GiftRestricted), by the reply's first value.
struct RestrictionText {
    int32_t code;
    const char* text;
};
constexpr RestrictionText kRestrictionReasons[] = {
    {1, "不雅发言"},     {2, "参与货币交易"},     {3, "作弊"},      {4, "被玩家举报"},
    {5, "涉嫌货币交易"}, {6, "盗取其他玩家账号"}, {7, "调查"},      {96, "长的太丑"},
    {97, "人品太差"},    {98, "长的太帅"},        {99, "人品爆发"}, {100, "GM心情不好"},
};

// Searches the table in order: 3 gives "作弊", while a code not listed, such as 8, gives an empty
// text. It never returns null, so the result can go straight to %s.
const char* RestrictionReason(int32_t code)
{
    for (const RestrictionText& reason : kRestrictionReasons) {
        if (reason.code == code)
            return reason.text;
    }
    return "";
}

}  // namespace

CDlgBankPage5::CDlgBankPage5(ITransferSink* transferSink, ILobbyRequestSink* requestSink)
    : CBankPage(IDD), m_transferSink(transferSink), m_requestSink(requestSink)
{
    // The record is a member reused for each gift; clearing it once gives the fields OnOk does not
    // fill a zero value.
    std::memset(&m_request, 0, sizeof m_request);
    RegisterDialogTemplate(IDD, TransferTemplate());
}

BOOL CDlgBankPage5::OnInitDialog()
{
    CBankPage::OnInitDialog();
    // Until the answer comes the three limits stay 0, so OnOk refuses any positive amount as above
    // the maximum.
    LobbyRequest25040 limits;
    std::memset(&limits, 0, sizeof limits);
    limits.areaid = CGlobalConfig::GetInt("config.areaid", 0);
    limits.numberid = g_localPlayer.GetSelf().numberid;
    limits.type = kLimitsRequest;
    if (m_requestSink)
        m_requestSink->SendLobbyRequest(&limits);
    m_font.CreateFont(12, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    // Runs the amount's change handler once, so that the capitals line matches the box from the
    // start.
    OnEditChanged(kAmount);
    return TRUE;
}

LRESULT CDlgBankPage5::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // lParam points at the sender's record, which is good only during this blocking call; the
    // setters copy what they need.
    case DialogMessage::kTransferLimits:
        SetTransferLimits(reinterpret_cast<const TransferLimits*>(lParam));
        return 1;
    case DialogMessage::kRecipientName:
        SetRecipientName(reinterpret_cast<const LobbyRequest25182*>(lParam));
        return 1;
    // Timers with other ids are left to the base.
    case WM_TIMER:
        if (wParam == kLookupTimer) {
            OnLookupTimer();
            return 0;
        }
        break;
    // The font is released while the window goes away, and the message still reaches the base
    // after the break.
    case WM_DESTROY:
        m_font.DeleteObject();
        break;
    default:
        break;
    }
    return CBankPage::WindowProc(message, wParam, lParam);
}

void CDlgBankPage5::OnPageShown()
{
    FocusEdit(kRecipient);
}

void CDlgBankPage5::SetTransferLimits(const TransferLimits* record)
{
    if (!record)
        return;
    m_reserve = record->reserve;
    m_maximum = record->maximum;
    m_minimum = record->minimum;
}

void CDlgBankPage5::SetRecipientName(const LobbyRequest25182* record)
{
    if (!record)
        return;
    std::string recipient, repeat;
    GetDlgItemText(kRecipient, recipient);
    GetDlgItemText(kRepeat, repeat);
    // The query sent the id as a number ("020002" as 20002): the answer is matched the same way.
    if (recipient != repeat || ReadAmount(kRecipient) != record->numberid)
        return;
    // The nickname may fill its array with no terminator, so the length is bounded by the array's
    // size.
    SetRecipientLine(std::string(record->nickname, strnlen(record->nickname, sizeof record->nickname)).c_str());
}

LRESULT CDlgBankPage5::SendResult(const ResultInfo* record)
{
    // SendMessage returns only after OnResultMessage is done, so the caller's record stays valid
    // throughout and needs no copy.
    return SendMessage(DialogMessage::kResult, 0, reinterpret_cast<LPARAM>(record));
}

void CDlgBankPage5::ClearFields()
{
    for (int id : {kRecipient, kRepeat, kAmount, kPassword})
        SetDlgItemText(id, "");
}

void CDlgBankPage5::OnMessageResult(int result, int userValue)
{
    CWhitePage::OnMessageResult(result, userValue);
}

void CDlgBankPage5::OnEditChanged(int id)
{
    if (id == kRecipient || id == kRepeat)
        OnRecipientChanged();
    else if (id == kAmount)
        ClampAmount(kAmount, kCapital, g_localPlayer.GetSelf().value.bankcoin3);
}

// Each change that leaves two equal ids of 2 to 7 digits starts the wait again; any other change
// only says so, and a wait already running goes on.
void CDlgBankPage5::OnRecipientChanged()
{
    std::string recipient, repeat;
    GetDlgItemText(kRecipient, recipient);
    GetDlgItemText(kRepeat, repeat);
    // The texts are compared, not the numbers: "020" and "20" differ here and start no lookup,
    // although OnOk takes them as the same id.
    if (recipient == repeat && recipient.size() >= 2 && recipient.size() <= 7) {
        // Restarts the full wait: equal ids at 0 s and again at 3 s lead to one query at 8 s, not
        // one for each change.
        KillTimer(kLookupTimer);
        SetRecipientLine("正在为您查询获赠人的昵称...");
        SetTimer(kLookupTimer, kLookupDelay);
        return;
    }
    SetRecipientLine(kRecipientUnknown);
}

void CDlgBankPage5::OnLookupTimer()
{
    // A window timer repeats until killed; this makes it fire once for each wait.
    KillTimer(kLookupTimer);
    LobbyRequest25182 query;
    std::memset(&query, 0, sizeof query);
    // The id is read when the timer fires, so the query carries what the box holds now, even if it
    // changed during the wait.
    query.numberid = ReadAmount(kRecipient);
    if (m_transferSink)
        m_transferSink->Send25182(&query);
}

void CDlgBankPage5::SetRecipientLine(const char* text)
{
    // The text is kept even without a window, and a later paint picks it up; only the repaint
    // needs a handle.
    m_recipientLine = text;
    if (GetSafeHwnd())
        InvalidateRect(&m_lineRect, FALSE);
}

void CDlgBankPage5::PaintFace(CDC* dc)
{
    // The former font is put back below, because a font still selected into a device context
    // cannot be deleted properly.
    CFont* old = dc->SelectObject(&m_font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(254, 90, 1));
    CRect line = m_lineRect;
    dc->DrawText(m_recipientLine, &line, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(old);
}

void CDlgBankPage5::OnOk()
{
    // One snapshot serves all checks and the request, so the id and the balance belong to the same
    // moment.
    const RoomPlayer self = g_localPlayer.GetSelf();
    std::string recipient, repeat, password;
    GetDlgItemText(kRecipient, recipient);
    GetDlgItemText(kRepeat, repeat);
    GetDlgItemText(kPassword, password);
    const int32_t recipientId = ReadAmount(kRecipient);
    const int32_t amount = ReadAmount(kAmount);
    char text[192];
    if (recipient.empty()) {
        ShowMessage("请填写赠送对象的数字账号", 0x40, kRecipient);
        return;
    }
    // Compared as numbers, so leading zeros make no difference: "020002" and "20002" are the same
    // account.
    if (recipientId != ReadAmount(kRepeat)) {
        ShowMessage("两次填写赠送对象数字账号不一致，请重新填写", 0x40, kRecipient);
        return;
    }
    if (recipientId == self.numberid) {
        ShowMessage("不允许给自己转账", 0x40, kRecipient);
        return;
    }
    // Both limits are inclusive: with 100 and 5000, an amount of 100 or 5000 passes and 99 or 5001
    // does not.
    if (amount < m_minimum || amount > m_maximum) {
        std::snprintf(text, sizeof text, "请正确填写赠送欢乐豆的数目，每次最少 %ld，最多 %ld",
                      static_cast<long>(m_minimum), static_cast<long>(m_maximum));
        ShowMessage(text, 0x40, kAmount);
        return;
    }
    // Looks at the balance before the gift: with a reserve of 1000 and 1500 in the bank, giving
    // 900 passes here, and the reply can still refuse it as BelowReserve.
    if (self.value.bankcoin3 < m_reserve) {
        std::snprintf(text, sizeof text, "要使用转账功能，请先在银行内存入至少%d欢乐豆，转账成功后直接从银行扣除",
                      m_reserve);
        ShowMessage(text, 0x40, kAmount);
        return;
    }
    if (password.size() < 6 || password.size() > 16) {
        ShowMessage("请输入正确的银行密码，由6-16个字符组成", 0x40, kPassword);
        return;
    }
    const int32_t areaid = CGlobalConfig::GetInt("config.areaid", 0);
    // The order is fixed: giver's area and id, recipient's area and id, then the amount. Both
    // sides get this client's area.
    m_request.values[0] = areaid;
    m_request.values[1] = self.numberid;
    m_request.values[2] = areaid;
    m_request.values[3] = recipientId;
    m_request.values[4] = amount;
    CopyField(m_request.bankdigest, PasswordDigestString(password), 32);
    if (!m_transferSink)
        return;
    // Disabled before the send, so an answer handled during the call would still have the last
    // word on the button.
    EnableOk(false);
    m_transferSink->Send25181(&m_request);
    // The password does not stay in the box after a send; another gift needs it typed again.
    SetDlgItemText(kPassword, "");
}

LRESULT CDlgBankPage5::OnResultMessage(WPARAM, LPARAM lParam)
{
    EnableOk(true);
    // Here the result travels as a record in lParam; wParam is not used, unlike on the bank's
    // other pages.
    const auto* record = reinterpret_cast<const ResultInfo*>(lParam);
    if (!record)
        return 0;
    // A record under this pid answers the nickname query, so it changes only the painted line and
    // opens no message box.
    if (record->pid == LobbyMsgId::Transfer25182) {
        SetRecipientLine("数字ID不匹配或者无效....");
        return 0;
    }
    if (record->pid == LobbyMsgId::Transfer)
        ShowTransferResult(*record);
    return 0;
}

void CDlgBankPage5::ShowTransferResult(const ResultInfo& result)
{
    char text[256];
    switch (result.reason) {
    case 0:
        // On success ext2 is the recipient's id and ext1 the amount: 20002 and 500 read as 500
        // beans given to 20002.
        std::snprintf(text, sizeof text, "给数字ID【%d】赠送%d欢乐豆成功", result.ext2, result.ext1);
        ShowMessage(text, 0x40, kNoFocus);
        SetDlgItemText(kPassword, "");
        return;
    case ResultCode::NoSuchPlayer:
        ShowMessage("不允许给自己转账", 0x10, kRecipient);
        return;
    case ResultCode::NoSuchRecipient:
        std::snprintf(text, sizeof text, "数字账号为【%d】的玩家不存在，请确认后再操作", result.ext2);
        ShowMessage(text, 0x40, kRecipient);
        SetDlgItemText(kPassword, "");
        return;
    case ResultCode::WrongBankPassword:
        ShowMessage("银行密码错误，请重新输入", 0x40, kPassword);
        SetDlgItemText(kPassword, "");
        return;
    case ResultCode::BalanceTooLow:
        std::snprintf(text, sizeof text, "为保证欢乐豆安全，赠送后银行金额不能小于%d欢乐豆，无法完成赠送。", m_reserve);
        ShowMessage(text, 0x10, kAmount);
        return;
    case ResultCode::AboveDailyLimit:
        std::snprintf(text, sizeof text, "每次赠送欢乐豆数目不能大于%d", m_maximum);
        ShowMessage(text, 0x40, kAmount);
        return;
    case ResultCode::BelowLeast:
        std::snprintf(text, sizeof text, "每次赠送欢乐豆数目不能小于%d", m_minimum);
        ShowMessage(text, 0x40, kAmount);
        return;
    case ResultCode::BelowReserve:
        std::snprintf(text, sizeof text, "为保证欢乐豆安全，赠送后银行金额不能小于%d欢乐豆，无法完成赠送。", m_reserve);
        // Goes straight to the message box with no window or control to return to, hence its own
        // null test.
        if (m_messageDlg)
            m_messageDlg->ShowMessage(text, 0x40, nullptr, 0, 0, 1);
        return;
    case ResultCode::GiftRestricted:
        // For this code ext1 is the reason's number, not an amount; an unlisted number leaves the
        // reason blank in the sentence.
        std::snprintf(text, sizeof text, "您因%s， 已被限制使用赠送功能，如有疑问，请咨询在线客服。",
                      RestrictionReason(result.ext1));
        ShowMessage(text, 0x10, kNoFocus);
        return;
    case ResultCode::DailyTotalReached:
        ShowMessage("转账总量已经达到今日上限。", 0x40, kPassword);
        SetDlgItemText(kPassword, "");
        return;
    case ResultCode::GiftInGame:
        ShowMessage("游戏过程中不允许转账", 0x10, kRecipient);
        return;
    // Codes without a text of their own are shown by number, with no box focused.
    default:
        std::snprintf(text, sizeof text, "系统繁忙，不能为您办理赠送，错误代码 = %ld，请稍后重试，更多信息，请联系客服",
                      static_cast<long>(result.reason));
        ShowMessage(text, 0x10, kNoFocus);
        return;
    }
}
