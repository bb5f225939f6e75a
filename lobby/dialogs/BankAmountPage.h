// What the bank's withdraw and deposit pages share: the balances, the amount with its "all" box and
// capital line, and the one bank record they fill (message 25090).
#pragma once

// A child page of the bank dialog. UI thread only.

#include "BankPage.h"
#include "common/protocol/LobbyRecords.h"

class IBankSink;

class CBankAmountPage : public CBankPage {
public:
    enum ControlId { kAll = 1120, kBeans = 1063, kBankBeans = 1064 };

    // direction 1 takes beans out of the bank, 0 puts them in; the amount is edit amountId.
    CBankAmountPage(UINT templateId, IBankSink* sink, int32_t direction, int amountId, int capitalId);

    // The amount back to what the page starts with, the "all" box cleared (the bank is closed).
    virtual void ResetFields();
    // The balances as they are now, and the amount starts from them again.
    void OnPageShown() override;
    // The balances as they are now; the amount follows the "all" box, or is cut to what is there.
    void OnValuesChanged() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const LobbyRequest25090& GetRequest() const { return m_request; }

protected:
    // The beans the amount may take: those in the bank to withdraw, those in hand to deposit.
    int32_t Available() const;
    void ShowBalances();
    // A result that went well: the balances read again, the "all" box cleared, the amount 0.
    void ShowDone(const char* text);
    // The record of the amount (and the bank password's digest, empty for a deposit) sent, OK
    // disabled until the answer's box is closed.
    void Send(int32_t amount, const std::string& bankDigest);

    IBankSink* m_sink;
    LobbyRequest25090 m_request;
    const int m_amountId;
    const int m_capitalId;

private:
    void OnEditChanged(int id) override;
    void OnAllClicked();
};
