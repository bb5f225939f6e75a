// The user centre's password page: the login password changed, proved against the digest kept at login (message 25080).
#pragma once

// A child page of the user centre. UI thread only.

#include "ServiceRecords.h"
#include "controls/ButtonBar.h"
#include "controls/MessageDlg.h"
#include "platform/win/Dialog.h"
#include "platform/win/Edit.h"

class IPasswordSink;

class CDlgMePage3 : public CDialog, public IButtonClickSink, public IMessageDlgSink {
public:
    enum { IDD = 178 };
    enum { kSubmitButton = 2000 };

    CDlgMePage3();
    ~CDlgMePage3() override;

    BOOL Create(CWnd* parent, IPasswordSink* sink, CMessageDlg* messageDlg);
    // Empties the three password boxes and enables the button.
    void ResetFields();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    void OnMessageResult(int result, int userValue) override;

    const PasswordChangeRequest& GetRequest() const { return m_request; }
    IButtonBar* GetButtonBar() const { return m_buttonBar; }

private:
    void Submit();
    LRESULT OnResultMessage(int32_t code);

    IPasswordSink* m_sink = nullptr;
    CMessageDlg* m_messageDlg = nullptr;
    PasswordChangeRequest m_request;
    CEdit m_edits[3];
    IButtonBar* m_buttonBar = nullptr;
};
