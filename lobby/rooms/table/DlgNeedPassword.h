// The table password dialog: asks for the password of a locked table before the player sits down.
#pragma once

// UI thread only; lives for one modal run. The caller reads the password after IDOK.

#include "controls/ButtonClickSink.h"
#include "controls/SkinDialog.h"
#include "platform/win/Brush.h"
#include "platform/win/Button.h"
#include "platform/win/Edit.h"
#include "platform/win/Static.h"

#include <memory>
#include <string>

class IButtonBar;

class CDlgNeedPassword : public CSkinDialog, public IButtonClickSink {
public:
    enum { IDD = 174 };
    static constexpr UINT kPasswordEdit = 148;

    explicit CDlgNeedPassword(CWnd* parent);
    ~CDlgNeedPassword() override;

    const std::string& GetPassword() const { return m_password; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The close button (1000) cancels; other ids are ignored.
    void OnButtonClick(int id) override;
    void DrawContent(COffscreenDC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateControls();
    // Takes the edit's text as the password; OK is enabled exactly when it is not empty.
    void TakePassword();

    std::string m_password;
    std::unique_ptr<IButtonBar> m_closeBar;
    CStatic m_prompt;
    CEdit m_edit;
    CButton m_ok;
    CButton m_cancel;
    CBrush m_white;
};
