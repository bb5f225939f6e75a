// The bank's deposit page: beans put from the hand into the bank (message 25090, direction 0).
#include "DlgBankPage2.h"

#include <cstdio>

#include "common/protocol/ResultCode.h"
#include "platform/win/Button.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"

namespace {

// Shows the player's beans and bank balance, checks the amount on OK and reports the reply. OnOk
// passes a good amount to Send with direction 0 set in the constructor, and OnResultMessage later
// turns the code in wParam into a text. Unlike a withdrawal, it has no password box to read, check
// or empty.
constexpr int32_t kDepositDirection = 0;
constexpr DWORD kDepositLabel = SS_LEFT | WS_VISIBLE;

}  // namespace

CDlgBankPage2::CDlgBankPage2(IBankSink* sink) : CBankAmountPage(IDD, sink, kDepositDirection, kAmount, kCapital)
{
    // The capitals line starts empty, and control 1048 has neither WS_VISIBLE nor a size, so it
    // exists without being seen.
    RegisterDialogTemplate(
        IDD,
        BankPageTemplate({
            {"Static", 1110, "当前欢乐豆：", kDepositLabel, 19, 30, 120, 15},
            {"Static", 1111, "银行内欢乐豆：", kDepositLabel, 19, 66, 120, 15},
            {"Static", 1112, "存入欢乐豆：", kDepositLabel, 19, 100, 120, 15},
            {"Static", kBeans, "", kDepositLabel, 157, 30, 150, 15},
            {"Static", kBankBeans, "", kDepositLabel, 157, 66, 150, 15},
            {"Edit", kAmount, "", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 157, 97, 138, 21},
            {"Button", kAll, "全部存入", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 305, 97, 70, 21},
            {"Static", kCapital, "", kDepositLabel, 34, 136, 300, 15},
            {"Static", 1048, "帮助", SS_LEFT, 0, 0, 0, 0},
        }));
}

// No bank password is asked: the record keeps its empty one.
void CDlgBankPage2::OnOk()
{
    const int32_t amount = ReadAmount(kAmount);
    // With 300 available, 1 to 300 pass; an amount of 0 or 301 is refused before anything is sent.
    if (amount <= 0 || amount > Available()) {
        ShowMessage("存入的欢乐豆数额不正确，请重新输入", 0x10, kAmount);
        return;
    }
    Send(amount, std::string());
}

LRESULT CDlgBankPage2::OnResultMessage(WPARAM wParam, LPARAM)
{
    // The code travels in wParam and is brought back to a signed 32-bit value before the
    // comparison.
    const auto code = static_cast<int32_t>(wParam);
    switch (code) {
    case 0:
        ShowDone("存入成功");
        return 0;
    case ResultCode::BalanceTooLow:
        ShowMessage("您账户上余额不足，存入失败", 0x10, kAmount);
        break;
    case ResultCode::AboveDailyLimit:
        ShowMessage("您今天已经到达单日银行存入上限，存入失败", 0x10, kAmount);
        break;
    case ResultCode::BelowLeast:
        ShowMessage("存入额度小于最低存入额，存入失败", 0x10, kAmount);
        break;
    // No other amount would help while a game is on, so no box is focused.
    case ResultCode::DepositInGame:
        ShowMessage("游戏中不允许银行存入", 0x10, kNoFocus);
        break;
    // The unknown code is printed in the text for support, and the focus goes back to the amount.
    default: {
        char text[192];
        std::snprintf(text, sizeof text,
                      "系统繁忙，不能为您存入欢乐豆，错误代码 = %ld，请稍后重试，更多信息，请联系客服",
                      static_cast<long>(code));
        ShowMessage(text, 0x10, kAmount);
        break;
    }
    }
    // Returned for every code but 0.
    return 1;
}
