// The bank's deposit page: beans put from the hand into the bank (message 25090, direction 0).
#pragma once

// A child page of the bank dialog. UI thread only.

#include "BankAmountPage.h"

class CDlgBankPage2 : public CBankAmountPage {
public:
    enum { IDD = 180 };
    enum ControlId { kAmount = 1062, kCapital = 1121 };

    explicit CDlgBankPage2(IBankSink* sink);

private:
    void OnOk() override;
    LRESULT OnResultMessage(WPARAM wParam, LPARAM lParam) override;
};
