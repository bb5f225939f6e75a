// The room's chat bar: the one-line chat input, its send button and the chat option buttons.
#pragma once

// UI thread only. The bar sends at most one line every 8 seconds (timer 1025): a line typed
// sooner goes to the room as a refused one (flag 1) and stays in the input. A line with a
// sensitive word is refused with a box, except from an administrator (identity 8 and up) whose
// membership runs. The option buttons go to the room's button sink; blocking chat is posted to
// the parent (WM_USER+124, wParam 1 or 0).

#include <memory>

#include "controls/EditEx.h"
#include "controls/OffscreenDC.h"
#include "controls/XpButtonEx.h"
#include "platform/win/Dialog.h"
#include "platform/win/Image.h"
#include "platform/win/Rect.h"

class CMessageDlg;
class IButtonClickSink;
class ISpeakerSink;

class CChatOption : public CDialog {
public:
    enum { IDD = 115 };
    static constexpr int kInputId = 1100;
    static constexpr int kSendButton = 1140;
    static constexpr int kColourButton = 1142, kClearButton = 1143, kBigSpeakerButton = 1144,
                         kSmallSpeakerButton = 1145, kBlockButton = 1146, kUnblockButton = 1147;
    static constexpr uintptr_t kSendLockTimer = 1025;
    static constexpr UINT kSendLockMs = 8000;
    static constexpr int kInputBytes = 140;

    CChatOption();
    ~CChatOption() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Sends the input as the room's chat line (the send button and Enter).
    void Send();

    void SetCommandSink(IButtonClickSink* sink) { m_commandSink = sink; }
    void SetChatSink(ISpeakerSink* sink) { m_chatSink = sink; }
    CEditEx& GetInput() { return m_input; }
    CXpButtonEx& GetButton(int id);
    CMessageDlg* GetMessageBox() const { return m_messageBox.get(); }
    bool IsSendLocked() const { return m_sendLocked; }

private:
    void CreateButtons();
    void OnCommand(int id);
    void ShowBlocked(bool blocked);
    // Whether the sensitive-word module finds a word in the text; never for an administrator
    // whose membership runs.
    static bool IsRefused(const std::string& text);

    CImage m_bkImage;
    std::unique_ptr<COffscreenDC> m_offscreen;
    CRect m_clientRect;
    CXpButtonEx m_buttons[7];  // 1140, then 1142 to 1147
    CEditEx m_input;
    IButtonClickSink* m_commandSink = nullptr;
    ISpeakerSink* m_chatSink = nullptr;
    std::unique_ptr<CMessageDlg> m_messageBox;
    bool m_sendLocked = false;
};
