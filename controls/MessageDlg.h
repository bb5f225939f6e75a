// The lobby's own modeless message box: a face, a text, picture buttons and a count-down.
#pragma once

// Each owner keeps one and reuses it; the answer comes later through IMessageDlgSink with the
// owner's user value. A message shown while another is visible replaces it unanswered.
// UI thread only (other threads reach it through the window layer's blocking hand-off).

#include "ButtonBar.h"
#include "DlgBkgnd.h"
#include "MessageDlgSink.h"

#include <string>

class CMessageDlg : public CDlgBkgnd, public IButtonClickSink {
public:
    enum { kTemplateId = 106, kTimerId = 1824 };
    enum ButtonId { kClose = 1000, kOk = 2000, kCancel = 3000, kCharge = 4000 };

    explicit CMessageDlg(CWnd* parent);
    ~CMessageDlg() override;

    // The hidden modeless window, with the window text "系统提示".
    BOOL Create(CWnd* parent);
    BOOL OnInitDialog() override;
    // Flags: 0x40, 0x10, 0x20 choose face 0, 1, 2 (none keeps the face); 0x1 OK and Cancel,
    // else 0x2 Charge and Cancel, else OK alone. A count-down other than 0 presses the
    // count-down button when it ends. Always TRUE.
    BOOL ShowMessage(const char* text, int flags, IMessageDlgSink* sink, int userValue, int countDown,
                     int countDownButton);
    void OnButtonClick(int id) override;

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const std::string& GetText() const { return m_text; }
    int GetUserValue() const { return m_userValue; }
    int GetFace() const { return m_face; }
    int GetCountDown() const { return m_countDown; }
    bool IsCountDownRunning() const { return m_countDownRunning; }
    IButtonBar* GetButtonBar() const { return m_buttonBar; }
    IButtonBar* GetCloseBar() const { return m_closeBar; }
    const CRect& GetTextRect() const { return m_textRect; }

private:
    void ArrangeButtons(int flags);
    void StopCountDown();
    void OnTimer();
    void OnPaint();
    void OnDestroy();

    int32_t m_face = 0;
    CImage m_facePicture;
    std::string m_text;
    CRect m_textRect{122, 63, 350, 144};
    CFont m_textFont;
    IButtonBar* m_closeBar = nullptr;
    IButtonBar* m_buttonBar = nullptr;
    IMessageDlgSink* m_sink = nullptr;
    int32_t m_userValue = 0;
    int32_t m_countDown = 0;
    int32_t m_countDownButton = 1;
    bool m_countDownRunning = false;
    CRect m_countDownRect;
};
