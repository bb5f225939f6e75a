// The bank's withdraw page: beans taken from the bank into the hand (message 25090, direction 1).
#include "DlgBankPage1.h"

#include <cstdio>

#include "common/protocol/ResultCode.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/config/PasswordDigest.h"
#include "platform/win/Button.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"

namespace {

// Shows the player's beans and bank balance, checks an amount and a bank password on OK, and turns
// the reply into a message. OnOk stops at the first bad value and points the message at the box to
// correct; when both are good, the amount and the password's digest go to Send. The answer comes
// later through OnResultMessage as a plain code in wParam.
constexpr int32_t kWithdrawDirection = 1;
constexpr DWORD kWithdrawLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kWithdrawEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

}  // namespace

CDlgBankPage1::CDlgBankPage1(IBankSink* sink) : CBankAmountPage(IDD, sink, kWithdrawDirection, kAmount, kCapital)
{
    RegisterDialogTemplate(IDD,
                           BankPageTemplate({
                               {"Static", 1110, "当前欢乐豆：", kWithdrawLabel, 19, 22, 120, 15},
                               {"Static", 1111, "银行内欢乐豆：", kWithdrawLabel, 19, 50, 120, 15},
                               {"Static", 1112, "取出欢乐豆：", kWithdrawLabel, 19, 81, 120, 15},
                               {"Static", 1113, "游戏银行密码：", kWithdrawLabel, 19, 112, 120, 15},
                               {"Static", kBeans, "", kWithdrawLabel, 157, 22, 150, 15},
                               {"Static", kBankBeans, "", kWithdrawLabel, 157, 50, 150, 15},
                               {"Edit", kAmount, "", kWithdrawEdit | ES_NUMBER, 157, 78, 138, 21},
                               {"Edit", kPassword, "", kWithdrawEdit | ES_PASSWORD, 157, 106, 138, 21},
                               {"Button", kAll, "全部取出", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 305, 78, 70, 21},
                               {"Static", kCapital, "豆数大写：", kWithdrawLabel, 35, 144, 300, 15},
                               {"Static", 1114, "注意：游戏银行初始密码为580247", kWithdrawLabel, 35, 170, 300, 15},
                           }));
}

void CDlgBankPage1::ResetFields()
{
    // The base knows only the ids handed to its constructor, the amount and its capitals line, so
    // the password box is emptied here.
    CBankAmountPage::ResetFields();
    SetDlgItemText(kPassword, "");
}

void CDlgBankPage1::OnOk()
{
    const int32_t amount = ReadAmount(kAmount);
    std::string password;
    GetDlgItemText(kPassword, password);
    // Both ends are inclusive: with 500 available, 1 and 500 pass while 0 and 501 are refused.
    if (amount < 1 || amount > Available()) {
        ShowMessage("要取出的欢乐豆数额不正确，请重新输入", 0x10, kAmount);
        return;
    }
    // Tested before the length, or an empty box would get the length message instead of the hint
    // to set a password first.
    if (password.empty()) {
        ShowMessage("银行密码不能为空，如果首次使用，请修改银行密码后再操作", 0x10, kPassword);
        return;
    }
    // The length is in bytes, so a character stored in two bytes counts twice; 6 and 16 themselves
    // pass.
    if (password.size() < 6 || password.size() > 16) {
        ShowMessage("银行密码长度不正确，请重新输入", 0x10, kPassword);
        return;
    }
    // The digest is passed on, not the typed text.
    Send(amount, PasswordDigestString(password));
}

LRESULT CDlgBankPage1::OnResultMessage(WPARAM wParam, LPARAM)
{
    // wParam is unsigned and may be wider than the code; the cast restores a signed 32-bit value.
    const auto code = static_cast<int32_t>(wParam);
    switch (code) {
    case 0:
        SetDlgItemText(kPassword, "");
        ShowDone("取出成功");
        return 0;
    case ResultCode::BalanceTooLow:
        ShowMessage("银行欢乐豆余额不足，取出失败", 0x10, kAmount);
        break;
    case ResultCode::AboveDailyLimit:
        ShowMessage("您今天已经到达银行单日取出上限，取出失败", 0x10, kAmount);
        break;
    case ResultCode::BelowLeast:
        ShowMessage("取出额度小于最低取出额，取出失败", 0x10, kAmount);
        break;
    case ResultCode::WrongBankPassword:
        ShowMessage("银行密码不正确，请输入正确的银行密码", 0x10, kPassword);
        break;
    default: {
        char text[192];
        // The size bound cuts a long text instead of running past the buffer.
        std::snprintf(text, sizeof text,
                      "系统繁忙，不能为您取出欢乐豆，错误代码 = %ld，请稍后重试，更多信息，请联系客服",
                      static_cast<long>(code));
        ShowMessage(text, 0x10, kNoFocus);
        break;
    }
    }
    // Every refusal ends here with 1; only success returns 0.
    return 1;
}
