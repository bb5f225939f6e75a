// Password recovery in two steps: the account's security question (25040 kind 12), then the answer and a new password
// (25160).
#pragma once

// The login object runs it modally before any login and reads the account name (and the emptied
// password box) after IDOK. UI thread only: the lobby core hands the question record over as
// DialogMessage::kQuestionInfo and the result as WM_USER+4096.

#include <memory>
#include <string>

#include "ServiceRecords.h"
#include "ServiceRules.h"
#include "controls/ButtonBar.h"
#include "controls/MessageDlg.h"
#include "controls/SkinDialog.h"
#include "controls/StaticLink.h"
#include "controls/VerifyCodeCtrl.h"
#include "lobby/script/objects/AccountDialogs.h"
#include "platform/win/Edit.h"
#include "platform/win/Image.h"
#include "lobby/core/LobbyMessages.h"

class ILobbyRequestSink;
class IRecoverySink;

class CDlgForgetPassword : public CSkinDialog,
                           public IRecoveryDialog,
                           public IButtonClickSink,
                           public IMessageDlgSink,
                           public IStaticLinkSink {
public:
    enum { IDD = 109 };
    enum ButtonId { kCloseButton = 1000, kNextButton = 2000, kConfirmButton = 3000 };

    // Either bridge may be null: that step then sends nothing.
    CDlgForgetPassword(CWnd* parent, IRecoverySink* recoverySink, ILobbyRequestSink* requestSink);
    ~CDlgForgetPassword() override;

    // IRecoveryDialog: the account name of the server's record, then the password box's text.
    HWND GetWindow() const override { return m_hWnd; }
    intptr_t DoModal() override { return CSkinDialog::DoModal(); }
    std::string GetResultText(int index) const override;
    bool SendResultMessage(int32_t code, int32_t value) override;
    // The server's record with the account's question: the second step begins.
    void OnQuestionInfo(const void* record) override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    void OnMessageResult(int result, int userValue) override;
    // Command link 1: a new verification code.
    void OnLinkId(int id) override;
    void OnLinkAction(int, std::string, std::string) override {}
    void DrawContent(COffscreenDC* dc) override;

    int GetStep() const { return m_step; }
    const PasswordResetRecord& GetRecord() const { return m_record; }
    CMessageDlg* GetMessageDlg() const { return m_messageDlg.get(); }
    CVerifyCodeCtrl& GetVerifyCodeCtrl() { return m_verifyCode; }

private:
    LRESULT OnResultMessage(int32_t code);
    void AskQuestion();
    void SendReset();
    void Place(int id, int x, int y, int width, int height);
    void ShowFailure(const FieldFailure& failure);
    void OnDestroy() override;

    IRecoverySink* m_recoverySink;
    ILobbyRequestSink* m_requestSink;
    PasswordResetRecord m_record;
    int m_step = 1;
    std::string m_accountName;  // handed back after IDOK
    std::string m_password;
    CEdit m_edits[5];
    CStaticLink m_codeLink{0, false};
    CVerifyCodeCtrl m_verifyCode;
    CImage m_stepPicture;
    IButtonBar* m_closeBar = nullptr;
    IButtonBar* m_stepBar = nullptr;
    std::unique_ptr<CMessageDlg> m_messageDlg;
};
