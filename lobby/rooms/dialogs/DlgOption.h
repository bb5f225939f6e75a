// The system settings dialog: binds the account to this machine or unbinds it.
#pragma once

// UI thread only. The main window keeps one: it sets the lock state before the window is made,
// gives the request to the lobby server (message 25140) and forwards the server's answer as
// WM_USER+4096 with the result code while the dialog exists.

#include <memory>

#include "controls/ButtonBar.h"
#include "controls/ButtonClickSink.h"
#include "controls/MessageDlg.h"
#include "controls/MessageDlgSink.h"
#include "controls/SkinDialog.h"
#include "lobby/core/MachineLockSink.h"
#include "platform/win/Image.h"

class CDlgOption : public CSkinDialog, public IButtonClickSink, public IMessageDlgSink {
public:
    enum { IDD = 141 };
    static constexpr int kCloseButton = 1000, kLockButton = 2000, kUnlockButton = 3000;

    CDlgOption(CWnd* parent, IMachineLockSink* sink);
    ~CDlgOption() override;

    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    const MachineLockRequest& GetRequest() const { return m_request; }
    CMessageDlg* GetMessageDlg() const { return m_messageDlg.get(); }
    IButtonBar* GetLockBar() const { return m_lockBar.get(); }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnButtonClick(int id) override;
    void OnMessageResult(int result, int userValue) override;
    void DrawContent(COffscreenDC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SendRequest();
    // 1 after a success, 0 after a failure.
    LRESULT OnLockAnswer(int32_t code);
    void ShowButtonsForState();

    MachineLockRequest m_request{};
    bool m_locked = false;
    IMachineLockSink* m_sink;
    std::unique_ptr<IButtonBar> m_closeBar;
    std::unique_ptr<IButtonBar> m_lockBar;
    CImage m_bar;
    std::unique_ptr<CMessageDlg> m_messageDlg;
};
