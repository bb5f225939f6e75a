// The bank's withdraw page: beans taken from the bank into the hand (message 25090, direction 1).
#pragma once

// A child page of the bank dialog. UI thread only.

#include "BankAmountPage.h"

class CDlgBankPage1 : public CBankAmountPage {
public:
    enum { IDD = 181 };
    enum ControlId { kAmount = 1069, kPassword = 1103, kCapital = 1122 };

    explicit CDlgBankPage1(IBankSink* sink);

    // Also empties the bank password.
    void ResetFields() override;

private:
    void OnOk() override;
    LRESULT OnResultMessage(WPARAM wParam, LPARAM lParam) override;
};
