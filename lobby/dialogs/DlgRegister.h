// The registration form: a new player's account checked field by field and sent as message 25050.
#pragma once

// The login object runs it modally before any login and reads the account name and the password
// after IDOK. UI thread only: the lobby core hands the server's answer over as WM_USER+4096.

#include <memory>
#include <string>

#include "AvatarChooser.h"
#include "AvatarPickSink.h"
#include "ServiceRecords.h"
#include "ServiceRules.h"
#include "controls/ButtonBar.h"
#include "controls/MessageDlg.h"
#include "controls/SkinDialog.h"
#include "controls/StaticLink.h"
#include "controls/VerifyCodeCtrl.h"
#include "lobby/script/objects/AccountDialogs.h"
#include "platform/win/ComboBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Image.h"
#include "platform/win/ToolTipCtrl.h"

class IRegisterSink;

class CDlgRegister : public CSkinDialog,
                     public IRegisterDialog,
                     public IButtonClickSink,
                     public IMessageDlgSink,
                     public IStaticLinkSink,
                     public IAvatarPickSink {
public:
    enum { IDD = 165 };
    enum ButtonId { kRegisterButton = 1, kCloseButton = 2 };
    enum Control {
        kAccount = 1008,
        kNickname = 1011,
        kPassword = 148,
        kConfirm = 1010,
        kQuestion = 1086,
        kAnswer = 1087,
        kFemale = 1030,
        kMale = 1029,
        kHeadFrame = 1025,
        kFigureFrame = 1024,
        kHeadLink = 162,
        kFigureLink = 163,
        kReferrer = 1088,
        kLegalName = 1089,
        kIdCard = 1090,
        kCode = 149,
        kCodeFrame = 1023,
        kCodeLink = 164,
        kAgreementLink = 161,
    };

    // The sink may be null: the form is checked and nothing is sent.
    CDlgRegister(CWnd* parent, IRegisterSink* sink);
    ~CDlgRegister() override;

    // IRegisterDialog: the account name and the password as typed, after IDOK.
    HWND GetWindow() const override { return m_hWnd; }
    intptr_t DoModal() override { return CSkinDialog::DoModal(); }
    std::string GetResultText(int index) const override;
    bool SendResultMessage(int32_t code, int32_t value) override;
    std::string GetAccountName() const override;
    // The head picture number of the pending request.
    int32_t GetVerifyIndex() const override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    void OnMessageResult(int result, int userValue) override;
    // Command links: 0 head picture, 1 figure (the avatar chooser), 3 a new verification code.
    void OnLinkId(int id) override;
    // Address links: kind 0 opens the address in the browser.
    void OnLinkAction(int kind, std::string address, std::string title) override;
    void OnAvatarPicked(int kind, int number) override;
    void DrawContent(COffscreenDC* dc) override;

    const RegisterRequest& GetRequest() const { return m_request; }
    CMessageDlg* GetMessageDlg() const { return m_messageDlg.get(); }
    CVerifyCodeCtrl& GetVerifyCodeCtrl() { return m_verifyCode; }
    IButtonBar* GetRegisterBar() const { return m_registerBar; }
    CAvatarChooser& GetAvatarChooser() { return m_avatars; }

private:
    LRESULT OnResultMessage(int32_t code, int32_t beans);
    void Submit();
    RegisterForm ReadForm() const;
    void FillRequest(const RegisterForm& form);
    void ShowFailure(const FieldFailure& failure);
    void InitTooltips();
    void WidenToShow(int id, const char* longest);
    bool SwallowInAccountBox(const MSG* msg) const;
    void RepaintFrame(int id);
    void OnDestroy() override;

    IRegisterSink* m_sink;
    RegisterRequest m_request;
    std::string m_accountName;  // handed back after IDOK
    std::string m_password;
    CEdit m_edits[9];
    CComboBox m_questions;
    CStaticLink m_links[4]{{0, false}, {0, false}, {0, false}, {0, false}};
    CVerifyCodeCtrl m_verifyCode;
    CToolTipCtrl m_tips;
    CImage m_background;
    std::unique_ptr<COffscreenDC> m_figure;  // the figure scene, made on the first paint
    IButtonBar* m_closeBar = nullptr;
    IButtonBar* m_registerBar = nullptr;
    std::unique_ptr<CMessageDlg> m_messageDlg;
    CAvatarChooser m_avatars{this};
};
