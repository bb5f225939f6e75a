// The user centre's identity page: legal name, card, mobile and QQ numbers, e-mail, each given once (message 25070).
#pragma once

// A child page of the user centre. What the server holds is shown masked and locked; only empty
// items can be filled in. UI thread only: the lobby core hands the server's record over as
// DialogMessage::kSetIdentityInfo.

#include "MePage.h"
#include "ServiceRecords.h"
#include "platform/win/Edit.h"
#include "lobby/core/LobbyMessages.h"

class IIdentitySink;

class CDlgMePage2 : public CMePage {
public:
    enum { IDD = 177 };
    enum { kConfirmBox = 1025 };

    CDlgMePage2();

    BOOL Create(CWnd* parent, IIdentitySink* sink, CMessageDlg* messageDlg);
    // The server's record (null is ignored): both records and the boxes start from it.
    void SetIdentityInfo(const IdentityRecord* record);
    // Empties the boxes of the items the server does not hold (the user centre closes).
    void ClearEmptyFields();

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    void OnMessageResult(int result, int userValue) override;

    const IdentityRecord& GetWorkingRecord() const { return m_working; }

private:
    void Submit();
    LRESULT OnResultMessage(int32_t code);
    // Only the labels: the boxes the server holds are locked and keep their own ground.
    bool IsOnFace(int id) const override { return id >= 1110; }

    IIdentitySink* m_sink = nullptr;
    IdentityRecord m_working;  // sent on submit
    IdentityRecord m_confirmed;  // what the server holds, as far as the page knows
    CEdit m_edits[5];
};
