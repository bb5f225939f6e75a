// What the bank's withdraw and deposit pages share: the balances, the amount with its "all" box and
// capital line, and the one bank record they fill (message 25090).
#include "BankAmountPage.h"

#include <algorithm>
#include <cstring>

#include "ServiceRecords.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/core/BankSink.h"
#include "platform/win/Button.h"

namespace {

// Drives a bank page's amount from the local player's balances and fills one request record that
// lives as long as the page. The constructor fixes the direction and coin kind, and Send adds the
// amount, player and digests just before the record goes to the sink. Available picks the balance
// that limits the amount for typing, the "all" box and refreshes alike.
constexpr int32_t kAmountStartCap = 100000;  // the most the amount starts at
constexpr int32_t kTakeOut = 1, kBeanCoinKind = 3;

}  // namespace

CBankAmountPage::CBankAmountPage(UINT templateId, IBankSink* sink, int32_t direction, int amountId, int capitalId)
    : CBankPage(templateId), m_sink(sink), m_amountId(amountId), m_capitalId(capitalId)
{
    // Must come before the two assignments below, which it would otherwise wipe out.
    std::memset(&m_request, 0, sizeof m_request);
    m_request.direction = direction;
    m_request.coinkind = kBeanCoinKind;
}

BOOL CBankAmountPage::OnInitDialog()
{
    CBankPage::OnInitDialog();
    ShowBalances();
    ResetFields();
    return TRUE;
}

int32_t CBankAmountPage::Available() const
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    return m_request.direction == kTakeOut ? self.value.bankcoin3 : self.value.coin3;
}

void CBankAmountPage::ShowBalances()
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    SetNumber(kBeans, self.value.coin3);
    SetNumber(kBankBeans, self.value.bankcoin3);
}

void CBankAmountPage::ResetFields()
{
    CheckDlgButton(kAll, BST_UNCHECKED);
    GetDlgItem(m_amountId)->EnableWindow(TRUE);
    // A balance of 250000 starts at 100000, one of 3000 at 3000. Setting the text also raises
    // EN_CHANGE, which brings the capital line up to date.
    SetNumber(m_amountId, std::min(Available(), kAmountStartCap));
}

void CBankAmountPage::OnPageShown()
{
    ShowBalances();
    ResetFields();
    FocusEdit(m_amountId);
}

void CBankAmountPage::OnValuesChanged()
{
    ShowBalances();
    if (IsDlgButtonChecked(kAll) == BST_CHECKED)
        SetNumber(m_amountId, Available());
    else
        ClampAmount(m_amountId, m_capitalId, Available());
}

LRESULT CBankAmountPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kAll && HIWORD(wParam) == BN_CLICKED) {
        OnAllClicked();
        return 0;
    }
    return CBankPage::WindowProc(message, wParam, lParam);
}

void CBankAmountPage::OnAllClicked()
{
    const bool all = IsDlgButtonChecked(kAll) == BST_CHECKED;
    SetNumber(m_amountId, all ? Available() : 0);
    // Locked while the box is ticked, so the amount stays the whole balance; unticking leaves 0 to
    // type over.
    GetDlgItem(m_amountId)->EnableWindow(all ? FALSE : TRUE);
}

void CBankAmountPage::OnEditChanged(int id)
{
    if (id == m_amountId)
        ClampAmount(m_amountId, m_capitalId, Available());
}

void CBankAmountPage::ShowDone(const char* text)
{
    ShowBalances();
    ShowMessage(text, 0x40, kNoFocus);
    CheckDlgButton(kAll, BST_UNCHECKED);
    GetDlgItem(m_amountId)->EnableWindow(TRUE);
    // The change to 0 also hides the capital line, through OnEditChanged.
    SetNumber(m_amountId, 0);
}

void CBankAmountPage::Send(int32_t amount, const std::string& bankDigest)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    CopyField(m_request.bankdigest, bankDigest, 32);
    m_request.amount = amount;
    m_request.numberid = self.numberid;
    m_request.areaid = self.areaid;
    CopyField(m_request.pwddigest, self.pwddigest, 32);
    // Without a sink no answer would come whose box could enable OK again, so the button is left
    // alone.
    if (!m_sink)
        return;
    m_sink->Send25090(&m_request);
    EnableOk(false);
}
