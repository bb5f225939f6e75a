// The user centre's settings page: the security question reset (25200) and the personal signature (25201).
#pragma once

// A child page of the user centre. UI thread only: the lobby core hands the results over as
// DialogMessage::kPage4Result, only while the page is visible.

#include "MePage.h"
#include "ServiceRecords.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "lobby/core/LobbyMessages.h"

class IPersonalInfoSink;

class CDlgMePage4 : public CMePage {
public:
    enum { IDD = 184 };
    // The page's own button (GetButtonBar) sends the signature.
    enum { kResetButton = 1000, kSignatureButton = kSubmitButton, kConfirmSignature = 30, kConfirmReset = 31 };

    CDlgMePage4();

    BOOL Create(CWnd* parent, IPersonalInfoSink* sink, CMessageDlg* messageDlg);
    // The result of message 25200 or 25201.
    void OnResult(int32_t code);
    // Empties the two password boxes (the signature stays).
    void ClearPasswords();

    BOOL OnInitDialog() override;
    // Enter stays in the boxes (the signature takes several lines).
    BOOL PreTranslateMessage(MSG* msg) override { return CDialog::PreTranslateMessage(msg); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    void OnMessageResult(int result, int userValue) override;

    const SignatureRequest& GetSignatureRequest() const { return m_signature; }
    const SecurityResetRequest& GetResetRequest() const { return m_reset; }

private:
    void AskSignature();
    void AskReset();

    IPersonalInfoSink* m_sink = nullptr;
    SignatureRequest m_signature;
    SecurityResetRequest m_reset;
    CComboBox m_questions;
    CEdit m_edits[4];
    IButtonBar* m_resetBar = nullptr;
};
