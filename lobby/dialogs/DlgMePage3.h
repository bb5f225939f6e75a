// The user centre's password page: the login password changed, proved against the digest kept at login (message 25080).
#pragma once

// A child page of the user centre. UI thread only.

#include "MePage.h"
#include "ServiceRecords.h"
#include "platform/win/Edit.h"

class IPasswordSink;

class CDlgMePage3 : public CMePage {
public:
    enum { IDD = 178 };

    CDlgMePage3();

    BOOL Create(CWnd* parent, IPasswordSink* sink, CMessageDlg* messageDlg);
    // Empties the three password boxes and enables the button.
    void ResetFields();

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;

    const PasswordChangeRequest& GetRequest() const { return m_request; }

private:
    void Submit();
    LRESULT OnResultMessage(int32_t code);

    IPasswordSink* m_sink = nullptr;
    PasswordChangeRequest m_request;
    CEdit m_edits[3];
};
