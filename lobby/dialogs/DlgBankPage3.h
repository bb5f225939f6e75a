// The bank's password page: the bank password set or changed (message 25080, kind 1).
#pragma once

// A child page of the bank dialog. UI thread only.

#include "BankPage.h"
#include "common/protocol/LobbyRecords.h"

class IPasswordSink;

class CDlgBankPage3 : public CBankPage {
public:
    enum { IDD = 179 };
    enum ControlId { kCurrent = 1059, kHint = 1062, kNew = 1060, kRepeat = 1061 };

    explicit CDlgBankPage3(IPasswordSink* sink);

    // 1: a bank password is set, the current one is asked; anything else: the first setting,
    // the current-password edit replaced by a hint.
    void SetHasBankPassword(int flag);
    int GetHasBankPassword() const { return m_hasBankPassword; }
    void ClearFields();
    void OnPageShown() override;

    BOOL OnInitDialog() override;

    const LobbyRequest25080& GetRequest() const { return m_request; }

private:
    void OnOk() override;
    LRESULT OnResultMessage(WPARAM wParam, LPARAM lParam) override;

    IPasswordSink* m_sink;
    LobbyRequest25080 m_request;
    int m_hasBankPassword = 1;
};
