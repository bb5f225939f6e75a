// The match sign-up page of the room page: a board of the match's facts, a progress bar of its
// sign-ups, the sign-up and withdraw buttons, and the match's introduction page below them.
#pragma once

// UI thread only. The main window refreshes it every second (UpdateSignupState); sign-up and
// withdrawal go to the match server through the match client.

#include <memory>
#include <string>

#include "controls/AnimProgressCtrl.h"
#include "controls/ButtonBar.h"
#include "controls/Explorer.h"
#include "controls/MessageDlg.h"
#include "controls/PanelDialog.h"
#include "lobby/rooms/MatchItem.h"
#include "platform/win/Font.h"
#include "platform/win/Image.h"

class CMatchClient;

class CDlgMatch : public CPanelDialog, public IButtonClickSink, public IMessageDlgSink {
public:
    enum { IDD = 111 };
    enum { kSignUpButton = 1000, kWithdrawButton = 2000, kBrowserId = 1001 };

    // What the two buttons show for a status and whether the player has signed up.
    struct ButtonStates {
        bool signUpShown;
        bool signUpEnabled;
        bool withdrawShown;
    };
    static ButtonStates ButtonsFor(int16_t status, bool signedUp);

    explicit CDlgMatch(CMatchClient* client, CWnd* parent = nullptr);
    ~CDlgMatch() override;

    // Binds the game list's entry (kept alive while shown) and shows it: icon, status line,
    // progress and introduction page. Another entry drops an open question: it was asked for
    // the entry shown before.
    void SetMatch(MatchItem* entry);
    MatchItem* GetMatch() const { return m_entry; }
    // The entry's status copied in; the status line and progress follow.
    void UpdateSignupState(const MatchStatus& status);

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonClick(int id) override;
    // The answer to the sign-up question (1000) or the withdrawal question (2000).
    void OnMessageResult(int result, int userValue) override;

    const std::string& GetStatusLine() const { return m_statusLine; }
    CMessageDlg* GetMessageDlg() const { return m_messageDlg.get(); }
    IButtonBar* GetButtonBar() const { return m_buttons; }
    CAnimProgressCtrl& GetProgress() { return m_progress; }
    CExplorer& GetBrowser() { return m_browser; }

private:
    void LayOut(int width, int height);
    void BuildStatusLine();
    void ShowButtons();
    void NavigateIntroduction();
    void LoadIcon();
    void Ask(const char* text, int question);
    void DropQuestion();
    void SignUp();
    void Withdraw();
    void DrawPanel(CDC* dc) override;

    CMatchClient* m_client;
    MatchItem* m_entry = nullptr;
    std::shared_ptr<MatchItem> m_share;  // the game list may drop the entry's node while it shows
    CExplorer m_browser;
    IButtonBar* m_buttons = nullptr;
    CAnimProgressCtrl m_progress;
    CImage m_board;
    CImage m_hand;
    CImage m_icon;
    CRect m_boardRect;
    CPoint m_handPos;
    CFont m_font;
    std::string m_statusLine;
    std::unique_ptr<CMessageDlg> m_messageDlg;
    int m_question = 0;  // the button whose question is open, 0 when none
};
