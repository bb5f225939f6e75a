// The welfare dialog ("领取欢乐豆"): free beans claimed a few times a day behind a verification code.
#pragma once

// Built once by the main window and kept; closing only hides it. UI thread only: the lobby core
// hands it the answer as WM_USER+4096 carrying the whole record (SendResultRecord).

#include <memory>

#include "common/protocol/ResultInfo.h"
#include "controls/ButtonBar.h"
#include "controls/MessageDlg.h"
#include "controls/SkinDialog.h"
#include "controls/VerifyCodeCtrl.h"
#include "platform/win/Image.h"

class IReliefCoinSink;

class CWelfareDlg : public CSkinDialog, public IButtonClickSink, public IMessageDlgSink {
public:
    enum { IDD = 110 };
    enum { kCloseButton = 1000, kClaimButton = 2000 };
    enum ControlId { kCode = 149, kCodePicture = 1023 };

    CWelfareDlg(CWnd* parent, IReliefCoinSink* sink);
    ~CWelfareDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    // 2 and 1 (the answer was shown): the code emptied and the dialog hidden; else the focus there.
    void OnMessageResult(int result, int userValue) override;
    void DrawContent(COffscreenDC* dc) override;

    CMessageDlg* GetMessageDlg() const { return m_messageDlg.get(); }
    CVerifyCodeCtrl& GetVerifyCode() { return m_verifyCode; }

private:
    void Claim();
    LRESULT OnResultMessage(const ResultInfo* record);
    void OnDestroy() override;

    IReliefCoinSink* m_sink;
    CVerifyCodeCtrl m_verifyCode;
    IButtonBar* m_closeBar = nullptr;
    IButtonBar* m_claimBar = nullptr;
    CImage m_banner;
    std::unique_ptr<CMessageDlg> m_messageDlg;
};
